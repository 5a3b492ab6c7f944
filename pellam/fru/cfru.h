#pragma once

#include "fru/fru_target.h"
#include "sdr/sdr_file.h"

#include <array>
#include <cstdint>
#include <list>

namespace pellam {

// The FRU side of one programming run: the chain of FRU targets the script
// (or the command line) names, and the work areas of a field rebuild. It is
// an SDRFile too, so one object also reaches the SDR repository.
class CFRU : public SDRFile {
  public:
    explicit CFRU(RunContext& run) : SDRFile(run) {}
    ~CFRU() override = default;

    // Appends a target at its defaults and makes it current.
    FruTarget& appendTarget();
    // The current target; none before the first is appended.
    FruTarget* currentTarget() { return current_; }
    void setCurrentTarget(FruTarget& target) { current_ = &target; }
    FruTarget* firstTarget() { return targets_.empty() ? nullptr : &targets_.front(); }
    // The targets in the order they were made (a list: targets never move).
    std::list<FruTarget>& targets() { return targets_; }

    // The encoded bytes of the field value being placed.
    std::array<std::uint8_t, 256> encodedValue{};
    std::uint16_t encodedLength = 0;
    std::uint16_t areaLimit = 0;   // position of the area's checksum byte during a rebuild
    std::uint16_t fieldLength = 0; // length of the field being placed
    std::uint16_t areaCursor = 0;  // next free position of the area being rebuilt

  private:
    std::list<FruTarget> targets_;
    FruTarget* current_ = nullptr;
};

} // namespace pellam
