/*
 * Sends single requests through the transport on the simulated machine. Some tests call the raw
 * KCS exchange, which gives a status, bytes and virtual time. Others call sendRequest, which gives
 * an error code and printed text. Faults attach to a network function and command pair, and a
 * times count makes a fault spent after that many hits. masterWriteRead is exercised over KCS and
 * over the mini-BMC SMBus, including its 16-byte limit. kcsExchange and expectDeviceId are the
 * shared helpers: one measures and trims an exchange, the other checks a Get Device ID reply.
 */
#include "ipmi/detect_bmc.h"
#include "ipmi/master_write_read.h"
#include "sim_rig.h"

namespace pellam {
namespace {

using test::Bytes;
using test::kGetDeviceId;
using test::SimRig;

// Network function 06h with command 01h is Get Device ID, the request kGetDeviceId carries as
// {18h, 01h}.
sim::FaultRule onGetDeviceId(sim::FaultKind kind) {
    return test::fault(kind, 0x06, 0x01);
}

// The raw result of one KCS exchange, holding its status, the trimmed reply and the virtual time
// it took.
struct Raw {
    ExchangeStatus status;
    Bytes response;
    double ms; // virtual time the exchange took
};

Raw kcsExchange(SimRig& rig, const Bytes& request) {
    CProto& proto = rig.proto();
    // The buffer is sized to the full message buffer for the exchange, then cut to the length the
    // exchange reports.
    Bytes buffer(kMessageBufferSize, 0);
    std::uint16_t length = 0;
    // elapsedMs is the rig's virtual clock, so the difference measures the waits and pauses inside
    // the exchange.
    const double start = rig.elapsedMs();
    const ExchangeStatus status = proto.kcsExchange(request, buffer, length);
    buffer.resize(length);
    return {status, buffer, rig.elapsedMs() - start};
}

void expectDeviceId(const Bytes& response, const sim::BmcIdentity& bmc) {
    // Reply layout: netFn/LUN, command, completion code, then the Get Device ID data, where data
    // byte 0 is the device ID and data byte 5 is the IPMI version.
    ASSERT_GE(response.size(), 8u);
    EXPECT_EQ(response[0], 0x1C); // Application response, LUN 0
    EXPECT_EQ(response[1], 0x01);
    EXPECT_EQ(response[2], 0x00);
    EXPECT_EQ(response[3], bmc.deviceId);
    EXPECT_EQ(response[7], bmc.ipmiVersion);
}

TEST(RequestOnSimTest, GetDeviceIdOverKcs) {
    SimRig rig("server2");
    // There is no detectBmc here: the rig starts on KCS, which reaches the server2 BMC directly.
    const auto got = test::send(rig.proto(), kGetDeviceId);
    EXPECT_EQ(got.result, ErrorCode::kSuccess);
    expectDeviceId(got.response, rig.state.bmc);
    EXPECT_EQ(rig.out.text(), "");
}

TEST(RequestOnSimTest, GetDeviceIdOverTheMbmcSmbus) {
    SimRig rig("mbmc");
    // The mini-BMC is reached over SMBus, whose base address only detection fills in.
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    const auto got = test::send(rig.proto(), kGetDeviceId);
    EXPECT_EQ(got.result, ErrorCode::kSuccess);
    expectDeviceId(got.response, rig.state.bmc);
    EXPECT_EQ(rig.out.text(), "");
}

TEST(RequestOnSimTest, AResponseOfThirtyThreeBytesOverflowsKeepingThirtyTwo) {
    SimRig plain("server");
    const Raw normal = kcsExchange(plain, kGetDeviceId);
    ASSERT_EQ(normal.status, 0);
    ASSERT_LT(normal.response.size(), 33u);

    sim::FaultRule longer = onGetDeviceId(sim::FaultKind::LongReply);
    // If the normal reply has n bytes, the fault adds 33 - n, making the reply exactly one byte
    // too long.
    longer.length = static_cast<std::uint32_t>(33 - normal.response.size());
    SimRig rig("server", {longer});
    const Raw got = kcsExchange(rig, kGetDeviceId);
    // An overflow shows as the read phase with code 8, and the 32 bytes kept match the normal
    // reply byte for byte.
    EXPECT_EQ(got.status, kReadPhase | 8);
    ASSERT_EQ(got.response.size(), 32u);
    EXPECT_TRUE(std::equal(normal.response.begin(), normal.response.end(), got.response.begin()));
}

TEST(RequestOnSimTest, AFailedExchangePausesTwoHundredMilliseconds) {
    SimRig plain("server");
    const Raw normal = kcsExchange(plain, kGetDeviceId);
    ASSERT_EQ(normal.status, 0);

    sim::FaultRule longer = onGetDeviceId(sim::FaultKind::LongReply);
    // Forty extra bytes go far past the buffer, yet the overflow status and the timing are the
    // same.
    longer.length = 40;
    SimRig rig("server", {longer});
    const Raw failed = kcsExchange(rig, kGetDeviceId);
    ASSERT_EQ(failed.status, kReadPhase | 8);
    // 200 ms (and the extra millisecond of a delay that is not whole seconds);
    // the bytes read before the overflow cost next to nothing.
    EXPECT_GE(failed.ms - normal.ms, 201.0);
    EXPECT_LT(failed.ms - normal.ms, 203.0);
}

TEST(RequestOnSimTest, ABadCompletionCodeIsReportedOnlyOnceEnabled) {
    struct Case {
        CompletionCodeReporting::State state;
        bool quiet;
        ErrorCode result;
        const char* printed;
    };
    // Only Enabled reporting outside quiet mode prints and returns kBadCompletionCode; every other
    // case returns kAlreadyReported silently. In all four cases the reply still holds the C1h
    // completion code.
    const Case cases[] = {
        {CompletionCodeReporting::State::NotYetEnabled, false, ErrorCode::kAlreadyReported, ""},
        {CompletionCodeReporting::State::RepositoryEmpty, false, ErrorCode::kAlreadyReported, ""},
        {CompletionCodeReporting::State::Enabled, true, ErrorCode::kAlreadyReported, ""},
        {CompletionCodeReporting::State::Enabled, false, ErrorCode::kBadCompletionCode,
         "\nError, failed to receive BMC response, bad completion code\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " quiet " << c.quiet);
        sim::FaultRule rule = onGetDeviceId(sim::FaultKind::CompletionCode);
        rule.cc = 0xC1;
        SimRig rig("server", {rule});
        rig.proto().state().ccReporting.set(c.state);
        // The quieting object lives only for this iteration, and it is created only in the quiet
        // case.
        std::optional<QuietTransport> silence;
        if (c.quiet)
            silence.emplace(rig.proto().state());
        const auto got = test::send(rig.proto(), kGetDeviceId);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.response, Bytes({0x1C, 0x01, 0xC1}));
        EXPECT_EQ(rig.out.text(), c.printed);
    }
}

TEST(RequestOnSimTest, KcsFaultsEndInTheirCodesWithoutHanging) {
    struct Case {
        sim::FaultKind kind;
        ExchangeStatus status;
        ErrorCode reported;
        const char* printed;
    };
    // A missing answer fails in the read phase, while a stuck input buffer fails in the write
    // phase; sendRequest turns each into its own error code and message.
    const Case cases[] = {
        {sim::FaultKind::NoAnswer, kReadPhase | 2, ErrorCode::kBmcResponseFailed,
         "Error, failed to receive BMC response\n"},
        {sim::FaultKind::IbfStuck, kWritePhase | 2, ErrorCode::kBmcSendFailed,
         "Error, failed to send BMC command\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SimRig raw("server", {onGetDeviceId(c.kind)});
        const Raw got = kcsExchange(raw, kGetDeviceId);
        EXPECT_EQ(got.status, c.status);
        EXPECT_TRUE(got.response.empty());
        // The status waits are bounded: 608 or 9216 cycles of about 1 ms,
        // at most twice that if the timer stopped.
        EXPECT_LT(got.ms, 2 * 9216.0 + 500.0);

        // A second rig runs the sendRequest path, so the printed text comes from that path alone.
        SimRig rig("server", {onGetDeviceId(c.kind)});
        EXPECT_EQ(test::send(rig.proto(), kGetDeviceId).result, c.reported);
        EXPECT_EQ(rig.out.text(), c.printed);
    }
}

TEST(RequestOnSimTest, TheKcsRecoversAfterAFaultIsSpent) {
    sim::FaultRule once = onGetDeviceId(sim::FaultKind::NoAnswer);
    // With times = 1 the fault is spent after the first exchange, and the second exchange meets a
    // healthy interface.
    once.times = 1;
    SimRig rig("server", {once});
    EXPECT_EQ(kcsExchange(rig, kGetDeviceId).status, kReadPhase | 2);
    const Raw next = kcsExchange(rig, kGetDeviceId);
    EXPECT_EQ(next.status, 0);
    expectDeviceId(next.response, rig.state.bmc);
}

TEST(RequestOnSimTest, AnUnansweredMbmcRequestIsASilentSmbusFailure) {
    SimRig rig("mbmc");
    ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
    // The faults are installed after detection, because detection's own Get Device ID must
    // succeed.
    rig.state.faults = {onGetDeviceId(sim::FaultKind::NoAnswer)};
    const auto got = test::send(rig.proto(), kGetDeviceId);
    // The request goes out; no response is ever there to read.
    EXPECT_EQ(got.result, ErrorCode::kSmbusReadFailed);
    EXPECT_EQ(rig.out.text(), "");
}

TEST(RequestOnSimTest, MasterWriteReadReadsTheBoardEeprom) {
    for (const char* preset : {"server", "mbmc"}) {
        SCOPED_TRACE(preset);
        SimRig rig(preset);
        ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
        const sim::I2cDevice& eeprom = rig.state.i2c.at(0);
        ASSERT_EQ(eeprom.type, "AT24C02");
        CProto& proto = rig.proto();
        const std::uint8_t offset = 0x10;
        Bytes data(16, 0);
        // The same buffer carries the write bytes in and the read bytes out: one byte (the offset)
        // is written, then 8 bytes are read back into data[0..7].
        data[0] = offset;
        std::uint8_t cc = 0xFF;
        EXPECT_EQ(ipmi::masterWriteRead(proto, eeprom.address, eeprom.bus, 8, data, 1, cc), 0);
        EXPECT_EQ(cc, 0x00);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + 8, eeprom.data.begin() + offset));
    }
}

TEST(RequestOnSimTest, MasterWriteReadRefusesMoreThanSixteenBytes) {
    SimRig rig("server");
    CProto& proto = rig.proto();
    Bytes data(32, 0);
    std::uint8_t cc = 0xAB;
    const double before = rig.elapsedMs();
    // A count of 17 is refused before any I/O: the return is 1, cc keeps its 0xAB sentinel, and no
    // virtual time passes.
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0xA0, 0x03, 17, data, 1, cc), 1);
    EXPECT_EQ(cc, 0xAB);
    // No port was touched.
    EXPECT_EQ(rig.elapsedMs(), before);
}

TEST(RequestOnSimTest, MasterWriteReadReadsTheThermometerEeprom) {
    SimRig rig("server");
    const sim::I2cDevice& ds1624 = rig.state.i2c.at(1);
    ASSERT_EQ(ds1624.type, "DS1624S");
    CProto& proto = rig.proto();
    const std::uint8_t offset = 0x04;
    Bytes data = {0x17, offset}; // access memory, then the offset
    data.resize(16, 0);
    std::uint8_t cc = 0xFF;
    // Two bytes are written (the command and the offset) and six are read, which must equal the
    // device bytes from offset 4.
    EXPECT_EQ(ipmi::masterWriteRead(proto, ds1624.address, ds1624.bus, 6, data, 2, cc), 0);
    EXPECT_EQ(cc, 0x00);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 6, ds1624.data.begin() + offset));
}

TEST(RequestOnSimTest, AnSmbusErrorOnTheRequestFailsTheRead) {
    struct Case {
        sim::FaultKind kind;
        std::optional<std::uint32_t> times;
        ErrorCode result;
    };
    // The error comes at the end of the block write, which the write does not
    // wait for; the block read after it fails, and its retries do not send
    // the request again, so even a fault that acts once is not outlived.
    const Case cases[] = {
        {sim::FaultKind::SmbusBusError, 1, ErrorCode::kSmbusReadFailed},
        {sim::FaultKind::SmbusDeviceError, std::nullopt, ErrorCode::kSmbusReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.kind) << " times " << c.times.value_or(0));
        SimRig rig("mbmc");
        ASSERT_EQ(detectBmc(rig.proto()), ErrorCode::kSuccess);
        sim::FaultRule rule = onGetDeviceId(c.kind);
        // A count of 1 makes the fault act once; nullopt leaves it active until the faults are
        // cleared.
        rule.times = c.times;
        rig.state.faults = {rule};
        const auto got = test::send(rig.proto(), kGetDeviceId);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(rig.out.text(), "");
        // The next request goes through.
        rig.state.faults.clear();
        const auto next = test::send(rig.proto(), kGetDeviceId);
        EXPECT_EQ(next.result, ErrorCode::kSuccess);
        expectDeviceId(next.response, rig.state.bmc);
    }
}

// The simulated interface keeps its error state until the error exit, as
// real ones do: the failed request stays failed, the next one goes through.
TEST(RequestOnSimTest, AnInterfaceLeftInItsErrorStateServesTheNextRequest) {
    sim::FaultRule once = onGetDeviceId(sim::FaultKind::ErrorState);
    once.times = 1;
    SimRig rig("server", {once});
    const Raw failed = kcsExchange(rig, kGetDeviceId);
    // Masking with 0xFF00 keeps only the phase part of the status, so any code within the write
    // phase passes.
    EXPECT_EQ(failed.status & 0xFF00, kWritePhase) << "no read state after the last byte";
    const Raw next = kcsExchange(rig, kGetDeviceId);
    ASSERT_EQ(next.status, 0);
    expectDeviceId(next.response, rig.state.bmc);
}

} // namespace
} // namespace pellam
