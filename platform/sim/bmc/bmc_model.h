#pragma once

#include "sim/machine/machine_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace sim {

// A register-level fault that the interface device must act out instead of
// (or besides) delivering the reply bytes.
enum class RegisterFault {
    None,
    IbfStuck,
    ErrorState,
    SmbusDeviceError,
    SmbusBusError,
    NoReadState, // KCS: the write state stays after the last byte; nothing answered
    ObfStuck,    // KCS: answered; reading the data register does not clear OBF
    ErrorOnRead, // KCS: answered; the error state at the READ after the first byte
    IbfBusy,     // KCS: answered once IBF was held `holdMicros` longer
};

struct BmcReply {
    Bytes bytes;          // NetFn/LUN, command, completion code, data; empty with NoAnswer
    bool answered = true; // false: the BMC never answers this request (also with a fault)
    RegisterFault fault = RegisterFault::None;
    std::uint32_t holdMicros = 0; // with IbfBusy
};

// What the KCS and SMBus devices talk to. Requests are message bytes as on
// the wire: NetFn << 2 | LUN, command, data.
class BmcEndpoint {
  public:
    virtual ~BmcEndpoint() = default;
    virtual BmcReply handle(std::span<const std::uint8_t> request) = 0;
    // The mBMC's firmware-transfer commands on the SMBus (host command 30h
    // enter with the key, 33h exit); they have no response.
    virtual void firmwareTransferCommand(std::uint8_t hostCommand,
                                         std::span<const std::uint8_t> data) = 0;
    // True while a bridged response waits in the receive message queue (SMS_ATN).
    virtual bool messageWaiting() const = 0;
};

// The BMC: one handler per request in a command table, the fault rules of the
// machine file applied on top.
class BmcModel final : public BmcEndpoint {
  public:
    explicit BmcModel(MachineState& state);
    ~BmcModel();
    BmcModel(const BmcModel&) = delete;
    BmcModel& operator=(const BmcModel&) = delete;

    BmcReply handle(std::span<const std::uint8_t> request) override;
    void firmwareTransferCommand(std::uint8_t hostCommand,
                                 std::span<const std::uint8_t> data) override;
    bool messageWaiting() const override;
    // Virtual time source for time stamps (seconds), set by the machine.
    void setSecondsSource(std::uint32_t (*source)(void*), void* context);
    // True once any request changed the non-volatile state.
    bool changed() const { return changed_; }

  private:
    struct Impl;
    MachineState& state_;
    bool changed_ = false;
    std::unique_ptr<Impl> impl_;
};

} // namespace sim
