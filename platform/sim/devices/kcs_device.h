#pragma once

#include "sim/bmc/bmc_model.h"
#include "sim/devices/port_bus.h"
#include "sim/devices/virtual_clock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

// The BMC side of the IPMI KCS system interface: data register at 0CA2h,
// status (read) / command (write) register at 0CA3h.
//
// Every host write sets IBF; the BMC takes the byte after a short virtual
// processing time and clears IBF. The state bits follow the IPMI KCS flow:
// WRITE_START enters the write state, WRITE_END announces the last byte,
// after which the request goes to the BMC endpoint and the interface turns
// to the read state with the first response byte in the output register
// (OBF). Each READ byte loads the next one; after the last the interface goes
// idle with a dummy byte. GET_STATUS/ABORT followed by a data byte returns the
// last error code as a one-byte read phase. Illegal control codes put the
// interface in the error state, which only GET_STATUS/ABORT leaves (a new
// WRITE_START does not, as on real interfaces and QEMU's).
//
// Register faults of the endpoint's reply (fault rules matched on the
// request once its last byte is in):
// - IbfStuck: IBF is never cleared again (the BMC stopped taking bytes), so
//   both the end of the write phase and every later exchange time out;
// - ErrorState: the interface enters the error state instead of answering;
// - no answer: the interface turns to the read state but OBF never comes, so
//   the write phase succeeds and the read phase times out waiting for OBF;
// - NoReadState: the BMC takes the last byte but the interface stays in the
//   write state, with nothing to read;
// - ObfStuck: answered, but reading the data register no longer clears OBF,
//   until the next transaction (WRITE_START, GET_STATUS/ABORT, error state):
//   a host that drains the output register until OBF clears never gets there;
// - ErrorOnRead: the first response byte is offered; the READ that
//   acknowledges it puts the interface in the error state (status code FFh)
//   with a dummy byte in the output register;
// - IbfBusy: IBF stays set for the reply's extra microseconds after the BMC's
//   usual response time, then the answer comes as usual.
// Faults at WRITE_START, before anything of the request is known (the
// machine's StaleByte and ErrorOnWriteStart rules, which match every request
// and count WRITE_STARTs; a WRITE_START ignored in the error state counts
// nothing):
// - StaleByte: the write state begins with 00h in the output register (OBF),
//   which the host must drain before it sends the first byte;
// - ErrorOnWriteStart: the error state (status code FFh) instead of the write
//   state.
// The SMBus faults have no meaning here: such a reply is delivered as it is.
class KcsDevice final : public PortDevice {
  public:
    static constexpr std::uint16_t kDataPort = 0xCA2;
    static constexpr std::uint16_t kStatusPort = 0xCA3;

    static constexpr std::uint8_t kObf = 0x01;
    static constexpr std::uint8_t kIbf = 0x02;
    static constexpr std::uint8_t kSmsAtn = 0x04;
    static constexpr std::uint8_t kCommandLast = 0x08; // C/D: last write went to 0CA3h

    enum class State : std::uint8_t { Idle = 0, Read = 1, Write = 2, Error = 3 };

    static constexpr std::uint8_t kGetStatusAbort = 0x60;
    static constexpr std::uint8_t kWriteStart = 0x61;
    static constexpr std::uint8_t kWriteEnd = 0x62;
    static constexpr std::uint8_t kRead = 0x68;

    // Status codes returned by GET_STATUS/ABORT.
    static constexpr std::uint8_t kNoError = 0x00;
    static constexpr std::uint8_t kAbortedByCommand = 0x01;
    static constexpr std::uint8_t kIllegalControlCode = 0x02;
    static constexpr std::uint8_t kLengthError = 0x06;
    static constexpr std::uint8_t kUnspecifiedError = 0xFF;

    // Virtual time the BMC needs to take one byte, and to produce a response.
    static constexpr std::uint64_t kByteNanos = 2'000;
    static constexpr std::uint64_t kResponseNanos = 15'000;
    static constexpr std::size_t kMaxRequest = 272;

    // `faults` are the machine's fault rules (the WRITE_START kinds are taken
    // here; the endpoint applies the others); they must outlive the device.
    KcsDevice(VirtualClock& clock, BmcEndpoint& bmc, std::vector<FaultRule>& faults)
        : clock_(clock), bmc_(bmc), faults_(faults) {}
    void attachTo(PortBus& bus);

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;

  private:
    void hostWrite(std::uint8_t value, bool command, std::uint64_t processingNanos);
    void settle();
    void takeCommand(std::uint8_t code);
    void writeStart();
    void answer(const BmcReply& reply);
    void takeData(std::uint8_t value);
    void takeRequestByte(std::uint8_t value);
    void dispatch();
    void loadNextByte();
    void enterError(std::uint8_t code);
    void beginTransaction();
    std::uint8_t status() const;

    VirtualClock& clock_;
    BmcEndpoint& bmc_;
    std::vector<FaultRule>& faults_;

    State state_ = State::Idle;
    bool ibf_ = false;
    bool obf_ = false;
    bool commandLast_ = false;
    std::uint8_t input_ = 0;
    std::uint8_t output_ = 0;
    std::uint64_t readyAt_ = 0;

    bool writeEnd_ = false;     // WRITE_END seen: the next data byte is the last
    bool abortPending_ = false; // GET_STATUS/ABORT seen: the next data byte asks for the code
    bool ibfStuck_ = false;
    bool silent_ = false;      // the BMC will never answer this request
    bool obfStuck_ = false;    // reading the data register leaves OBF set
    bool errorOnRead_ = false; // the next READ enters the error state
    bool holding_ = false;     // IBF held until readyAt_, then `held_` is answered
    BmcReply held_;
    std::uint8_t errorCode_ = kNoError;
    Bytes request_;
    Bytes response_;
    std::size_t next_ = 0;
};

} // namespace sim
