#pragma once

// A BMC whose answers are the fuzz input: each request takes the next reply
// from it (one length byte, then that many reply bytes: NetFn/LUN, command,
// completion code, data). A length byte of FFh is a request that is never
// answered; when the input has run out no request is answered any more.

#include "sim/bmc/bmc_model.h"

#include <cstdint>
#include <span>

namespace fuzz {

class ReplyEndpoint final : public sim::BmcEndpoint {
  public:
    explicit ReplyEndpoint(std::span<const std::uint8_t> replies) : replies_(replies) {}

    sim::BmcReply handle(std::span<const std::uint8_t>) override {
        if (replies_.empty())
            return {{}, false, sim::RegisterFault::None};
        const std::uint8_t length = replies_.front();
        replies_ = replies_.subspan(1);
        if (length == kNoAnswer)
            return {{}, false, sim::RegisterFault::None};
        const std::size_t taken = length < replies_.size() ? length : replies_.size();
        sim::BmcReply reply{sim::Bytes(replies_.begin(), replies_.begin() + taken), true,
                            sim::RegisterFault::None};
        replies_ = replies_.subspan(taken);
        return reply;
    }
    void firmwareTransferCommand(std::uint8_t, std::span<const std::uint8_t>) override {}
    bool messageWaiting() const override { return false; }

  private:
    static constexpr std::uint8_t kNoAnswer = 0xFF;
    std::span<const std::uint8_t> replies_;
};

} // namespace fuzz
