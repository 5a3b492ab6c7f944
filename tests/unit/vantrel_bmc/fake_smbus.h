#pragma once

#include "fake_machine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel::test {

// An ICH-style SMBus host controller in byte-by-byte block mode with the
// mini-BMC behind it (block write 84h command 02h, block read 85h command
// 03h). Each byte takes bus time: clearing "byte done" starts the next byte,
// which shows at the next status read, so the data register still holds the
// previous byte right after the clear.
class FakeSmbus {
  public:
    using Responder = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>;

    FakeSmbus(std::uint16_t base, Responder responder)
        : base_(base), responder_(std::move(responder)) {}
    void attachTo(FakePorts& ports);

    // Faults.
    int failingWrites = 0;                     // the next n block writes end with failStatus
    int failingReads = 0;                      // the next n block reads end with failStatus
    std::uint8_t failStatus = 0x04;            // device error
    bool statusStuck = false;                  // no status bit ever shows
    std::optional<std::uint8_t> countRegister; // byte count reported on reads

    // What the host did.
    std::vector<std::vector<std::uint8_t>> messages; // completed block writes
    int writeTransactions = 0;
    int readTransactions = 0;
    std::optional<std::size_t> lastByteMarkedAt; // bytes handed out when LAST_BYTE was set

  private:
    std::uint8_t in(std::uint16_t offset);
    void out(std::uint16_t offset, std::uint8_t value);
    void start();
    void clearStatus(std::uint8_t bits);

    enum class Phase { None, Writing, Reading };

    std::uint16_t base_;
    Responder responder_;
    std::uint8_t status_ = 0;
    std::uint8_t control_ = 0;
    std::uint8_t command_ = 0;
    std::uint8_t address_ = 0;
    std::uint8_t count_ = 0;
    std::uint8_t data_ = 0;
    Phase phase_ = Phase::None;
    bool byteInFlight_ = false;
    std::vector<std::uint8_t> sending_;
    std::vector<std::uint8_t> reply_;
    std::size_t index_ = 0;
};

} // namespace vantrel::test
