/*
 * Tests BmcTransport when it is given an IpmiDevice. FakeDevice records each request's bytes,
 * whether an IPMB address came with it and the time-out, then answers through a replaceable reply
 * function and returns a preset status. CountingPorts counts every port access, so each test can
 * end by asserting there were none. The first test checks the request layout and the decoded
 * response; the second maps driver statuses and malformed answers to their BmcResult.
 */
#include "bmc/bmc_transport.h"
#include "fake_machine.h"
#include "messages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The viewer's transport through the operating system's IPMI driver: the
// request bytes go to the driver, its answer fills the response, its
// failures map onto the KCS results, and no port is read or written.
namespace vantrel {
namespace {

using test::answerTo;
using test::Bytes;
using test::makeRequest;

class FakeDevice final : public platform::IpmiDevice {
  public:
    Status exchange(std::span<const std::uint8_t> request, std::optional<IpmbAddress> ipmb,
                    std::vector<std::uint8_t>& answer, std::uint32_t timeoutMs) override {
        requests.emplace_back(request.begin(), request.end());
        bridged = ipmb.has_value();
        timeout = timeoutMs;
        // The answer is filled even when the status is a failure, so a test can pair any answer
        // bytes with any status.
        answer = reply(Bytes(request.begin(), request.end()));
        return status;
    }
    std::function<Bytes(const Bytes&)> reply = [](const Bytes& r) { return answerTo(r, 0, {}); };
    Status status = Status::Ok;
    std::vector<Bytes> requests;
    bool bridged = false;
    std::uint32_t timeout = 0;
};

// Ports that count every access: the driver owns the interface.
class CountingPorts final : public platform::Ports {
  public:
    // The comma expression counts the access, then yields FFh.
    std::uint8_t in8(std::uint16_t) override { return ++accesses, 0xFF; }
    void out8(std::uint16_t, std::uint8_t) override { ++accesses; }
    std::uint32_t in32(std::uint16_t) override { return ++accesses, 0xFFFFFFFF; }
    void out32(std::uint16_t, std::uint32_t) override { ++accesses; }
    int accesses = 0;
};

struct DeviceTransportTest : ::testing::Test {
    test::FakeClock clock;
    CountingPorts ports;
    FakeDevice device;
    std::string console;
    // Declared last so the clock, ports, device and console it refers to are built first. Passing
    // &device hands the exchanges to the driver, which the zero port-access checks confirm.
    BmcTransport transport{ports, clock, [this](std::string_view s) { console += s; }, &device};
};

TEST_F(DeviceTransportTest, OpensOnTheDriverAndExchangesThroughIt) {
    device.reply = [](const Bytes& r) {
        return answerTo(r, 0, {0x20, 0x01, 0x01, 0x10, 0x51, 0xBF});
    };
    std::uint8_t state = 0;
    std::uint8_t version = 0;
    ASSERT_EQ(transport.bmcOpen(state, version), BmcResult::Ok);
    EXPECT_EQ(state, kInterfaceKcs);
    EXPECT_EQ(version, kIpmiVersion15);

    device.reply = [](const Bytes& r) { return answerTo(r, 0xC5, {0x07}); };
    BmcRequest request = makeRequest(0x0A, 0x43, {0x00, 0x00, 0x01, 0x00, 0x00, 0xFF});
    request.lun = 2;
    BmcResponse response;
    ASSERT_EQ(transport.bmcExchange(request, response), BmcResult::Ok);
    // The first byte packs NetFn and LUN: 0x0A << 2 | 2 = 0x2A, followed by the command and the
    // six data bytes.
    EXPECT_EQ(device.requests.back(), (Bytes{0x2A, 0x43, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF}));
    EXPECT_FALSE(device.bridged);
    EXPECT_GE(device.timeout, 5000u);
    // answerTo adds 4 to that first byte, giving 0x2A + 4 = 0x2E, which unpacks to NetFn 0x0B and
    // LUN 2.
    EXPECT_EQ(response.netFn, 0x0B);
    EXPECT_EQ(response.lun, 2);
    EXPECT_EQ(response.completionCode, 0xC5);
    ASSERT_EQ(response.dataLength, 1u);
    EXPECT_EQ(response.data[0], 0x07);
    EXPECT_EQ(ports.accesses, 0);
}

TEST_F(DeviceTransportTest, DriverFailuresMapOntoTheKcsResults) {
    // There is no bmcOpen here, so the open interface state the exchange needs is set directly.
    transport.state().interfaceState = kInterfaceKcs;
    struct Case {
        const char* name;
        platform::IpmiDevice::Status status;
        Bytes answer;
        BmcResult result;
    };
    // makeRequest(0x06, 0x01) sends command 0x01. An answer of two bytes lacks the completion
    // code, and a command byte of 0x02 does not match the request.
    const Case cases[] = {
        {"refused by the driver",
         platform::IpmiDevice::Status::SendFailed,
         {},
         BmcResult::KcsBadState},
        {"no answer in time", platform::IpmiDevice::Status::NoAnswer, {}, BmcResult::KcsTimeout},
        {"answer without completion code",
         platform::IpmiDevice::Status::Ok,
         {0x07, 0x01},
         BmcResult::KcsTooShort},
        {"answer of another command",
         platform::IpmiDevice::Status::Ok,
         {0x07, 0x02, 0x00},
         BmcResult::CommandMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.status = c.status;
        device.reply = [&c](const Bytes&) { return c.answer; };
        BmcResponse response;
        EXPECT_EQ(transport.bmcExchange(makeRequest(0x06, 0x01), response), c.result);
    }
    EXPECT_EQ(ports.accesses, 0);
}

} // namespace
} // namespace vantrel
