/*
 * Stands in for the BMC behind the simulated interfaces. Each request and each firmware-transfer
 * command is copied into the public vectors for tests to inspect. Every answer is the `reply`
 * field and the message-waiting flag is `waiting`, both of which tests set beforehand.
 */
#pragma once

#include "sim/bmc/bmc_model.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace sim::test {

// A BMC that records what reaches it and answers every request with `reply`.
class FakeEndpoint final : public BmcEndpoint {
  public:
    BmcReply reply{{0x1C, 0x01, 0x00, 0x20, 0x01, 0x10, 0x01, 0x51}, true, RegisterFault::None};
    bool waiting = false;
    std::vector<Bytes> requests;
    std::vector<std::pair<std::uint8_t, Bytes>> firmwareCommands;

    BmcReply handle(std::span<const std::uint8_t> request) override {
        requests.emplace_back(request.begin(), request.end());
        return reply;
    }
    void firmwareTransferCommand(std::uint8_t hostCommand,
                                 std::span<const std::uint8_t> data) override {
        firmwareCommands.emplace_back(hostCommand, Bytes(data.begin(), data.end()));
    }
    bool messageWaiting() const override { return waiting; }
};

} // namespace sim::test
