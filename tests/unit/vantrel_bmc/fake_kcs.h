#pragma once

#include "fake_machine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel::test {

// The BMC side of a KCS interface at 0CA2h/0CA3h: takes a request between
// WRITE_START and WRITE_END, hands out the scripted answer byte by byte on
// READ, and ends with a dummy byte in the idle state. Faults are set on the
// public fields.
class FakeKcs {
  public:
    using Responder = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>;

    static constexpr std::uint8_t kIdle = 0x00;
    static constexpr std::uint8_t kRead = 0x40;
    static constexpr std::uint8_t kWrite = 0x80;
    static constexpr std::uint8_t kError = 0xC0;

    explicit FakeKcs(Responder responder) : responder_(std::move(responder)) {}
    void attachTo(FakePorts& ports);

    // Faults.
    bool ibfStuck = false;                      // IBF never clears
    std::optional<std::uint8_t> stickIbfAfter;  // IBF stays set after this control code
    bool writeStartGoesIdle = false;            // WRITE_START leaves the state idle
    bool withholdAnswer = false;                // read state, but OBF never set
    std::optional<std::size_t> errorAfterBytes; // error state once the host took n bytes
    bool abortIgnored = false;                  // GET_STATUS/ABORT leaves the error state
    std::function<bool()> busyWhile;            // IBF shows set while this says so (a slow BMC)

    // What the host did.
    std::vector<std::vector<std::uint8_t>> requests;
    std::vector<std::uint8_t> controlCodes;
    int aborts = 0;
    int statusReads = 0;

    std::uint8_t state() const { return state_; }

  private:
    std::uint8_t readStatus();
    std::uint8_t readData();
    void writeCommand(std::uint8_t code);
    void writeData(std::uint8_t value);
    void offer(std::uint8_t value);
    void answer();
    void nextByte();

    Responder responder_;
    std::uint8_t state_ = kIdle;
    bool ibf_ = false;
    bool obf_ = false;
    std::uint8_t out_ = 0;
    bool lastByteNext_ = false;
    bool abortWrite_ = false; // after GET_STATUS/ABORT, waiting for its 00h
    bool abortRead_ = false;  // status code handed out, waiting for READ
    std::vector<std::uint8_t> request_;
    std::vector<std::uint8_t> response_;
    std::size_t taken_ = 0;
};

} // namespace vantrel::test
