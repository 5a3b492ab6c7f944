#pragma once

#include "sim/bmc/bmc_reply.h"
#include "sim/machine/machine_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace sim {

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
