#pragma once

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "fru/fru_target.h"

#include <array>
#include <cstdint>
#include <list>

namespace pellam {

// The FRU side of one programming run: the chain of FRU targets the script
// (or the command line) names, and the work areas of a field rebuild. It
// speaks to the operator through the run's console services and reaches the
// devices through the transport object it is given.
class CFRU {
  public:
    CFRU(LibFunct& lib, CProto& proto) : lib_(lib), proto_(proto) {}
    CFRU(const CFRU&) = delete;
    CFRU& operator=(const CFRU&) = delete;

    RunContext& run() { return lib_.run(); }
    LibFunct& lib() { return lib_; }
    CProto& proto() { return proto_; }

    // Takes over the targets a script (or the command line) collected; the
    // first becomes current.
    void adoptTargets(std::list<FruTarget> targets);
    // The current target; none before the first is adopted.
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
    LibFunct& lib_;
    CProto& proto_;
    std::list<FruTarget> targets_;
    FruTarget* current_ = nullptr;
};

} // namespace pellam
