#pragma once

// The simulated BMC with a recorder in front of it: every request and every
// firmware transfer command passes to the model and a copy is kept; a test
// may bend the model's replies.

#include "sim/bmc/bmc_model.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace sim_test {

using Bytes = std::vector<std::uint8_t>;

class RecordingBmc final : public sim::BmcEndpoint {
  public:
    // Changes the model's reply to `request` before the interface sees it.
    using ReplyAdjuster = std::function<void(std::span<const std::uint8_t>, sim::BmcReply&)>;

    explicit RecordingBmc(sim::MachineState& state) : model_(state) {}

    sim::BmcReply handle(std::span<const std::uint8_t> request) override {
        requests.emplace_back(request.begin(), request.end());
        sim::BmcReply reply = model_.handle(request);
        if (adjust)
            adjust(request, reply);
        return reply;
    }
    void firmwareTransferCommand(std::uint8_t hostCommand,
                                 std::span<const std::uint8_t> data) override {
        Bytes command{hostCommand};
        command.insert(command.end(), data.begin(), data.end());
        transferCommands.push_back(command);
        model_.firmwareTransferCommand(hostCommand, data);
    }
    bool messageWaiting() const override { return model_.messageWaiting(); }

    // The recorded requests with this NetFn/LUN byte and command, in order.
    std::vector<Bytes> matching(std::uint8_t netFnLun, std::uint8_t command) const {
        std::vector<Bytes> found;
        for (const Bytes& request : requests)
            if (request.size() >= 2 && request[0] == netFnLun && request[1] == command)
                found.push_back(request);
        return found;
    }
    std::size_t count(std::uint8_t netFnLun, std::uint8_t command) const {
        return matching(netFnLun, command).size();
    }
    // The model itself: what reaches it this way is not recorded.
    sim::BmcModel& model() { return model_; }
    void forget() {
        requests.clear();
        transferCommands.clear();
    }

    std::vector<Bytes> requests;
    std::vector<Bytes> transferCommands; // host command, then the data bytes
    ReplyAdjuster adjust;

  private:
    sim::BmcModel model_;
};

} // namespace sim_test
