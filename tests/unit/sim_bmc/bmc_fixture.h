#pragma once

#include "sim/bmc/bmc_model.h"

#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <string>

namespace sim::test {

// A BMC over a machine the test fills first; requests and replies are wire
// bytes.
class BmcFixture : public ::testing::Test {
  protected:
    MachineState state;

    BmcModel& bmc() {
        if (!model_)
            model_ = std::make_unique<BmcModel>(state);
        return *model_;
    }
    Bytes send(const Bytes& request) { return bmc().handle(request).bytes; }
    // The completion code of a reply, or -1 when there is none.
    int ccOf(const Bytes& request) {
        const Bytes reply = send(request);
        return reply.size() < 3 ? -1 : reply[2];
    }
    // A reply's data after the completion code; fails the test unless it is 00h.
    Bytes dataOf(const Bytes& request) {
        const Bytes reply = send(request);
        EXPECT_GE(reply.size(), 3u);
        if (reply.size() < 3)
            return {};
        EXPECT_EQ(reply[2], 0x00) << "completion code";
        return Bytes(reply.begin() + 3, reply.end());
    }

  private:
    std::unique_ptr<BmcModel> model_;
};

inline Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::uint8_t checksumOf(const Bytes& bytes, std::size_t from, std::size_t to) {
    unsigned sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(-sum);
}

// A seconds source for BmcModel::setSecondsSource reading a test's variable.
inline std::uint32_t clockValue(void* context) {
    return *static_cast<std::uint32_t*>(context);
}

inline Bytes ramp(std::size_t size, std::uint8_t first = 0) {
    Bytes out(size);
    std::iota(out.begin(), out.end(), first);
    return out;
}

inline std::string hex(const Bytes& bytes) {
    std::string out;
    char text[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(text, sizeof text, "%02X ", b);
        out += text;
    }
    return out;
}

} // namespace sim::test
