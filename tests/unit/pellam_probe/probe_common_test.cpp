// The steps around every probe, the trace lines, the identity check's
// waits and requests, and failing requests.
#include "probe_rig.h"

namespace pellam::test {
namespace {

using sim::FaultKind;

// Network function 06h (App) shifted into the top six bits with LUN 0, which is the first byte of
// every App request below.
constexpr std::uint8_t kApp = 0x18;

TEST(ProbeCommonSteps, ArgumentLimitsComeFirst) {
    ProbeRig rig("server");
    // An empty argument list fails, 64 characters is too long, and 63 passes the length check only
    // to fail as an unknown form; none of these sends a request.
    EXPECT_EQ(rig.probe({}).code, ErrorCode::kNoValidArgument);
    EXPECT_EQ(rig.probe({std::string(64, 'A')}).code, ErrorCode::kArgumentTooLong);
    EXPECT_EQ(rig.probe({std::string(63, 'A')}).code, ErrorCode::kBadScriptArgument);
    EXPECT_TRUE(rig.bmc().requests.empty());
}

// After a probe that returned 0 the line is wiped and transport failures
// are reported again; a failing probe leaves both alone.
TEST(ProbeCommonSteps, WipeAndTransportQuietFlagAfterSuccessOnly) {
    struct Case {
        std::vector<std::string> args;
        ErrorCode code;
        std::string out;
        bool quietAfter;
    };
    // Success prints the wipe and clears the quiet flag even while the quieting object is still
    // alive. Failure prints nothing and leaves the flag on. probeQuiet is off after every probe.
    const std::vector<Case> cases = {
        {{"GPIO_STATE", "01"}, ErrorCode::kSuccess, kWipe, false},
        {{"PROCESSOR", "1"}, ErrorCode::kSuccess, kWipe, false},
        {{"PROCESSOR", "9"}, ErrorCode::kInvalidProcessorNumber, "", true},
        {{"SYSTEM", "ABC"}, ErrorCode::kBaseboardIdLength, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ProbeRig rig("server");
        std::optional<QuietTransport> silenced(rig.proto().state());
        const ProbeOutcome outcome = rig.probe(c.args);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(rig.proto().state().quiet(), c.quietAfter);
        EXPECT_FALSE(rig.run().probeQuiet.on());
    }
}

// While the probe runs, FRU reads show no progress and report no read
// failure; the same read outside a probe reports it.
TEST(ProbeCommonSteps, HeaderReadFailsQuietly) {
    // The lambda cuts every Read FRU Data (0Ah/11h) reply to 6 bytes; it is called once per rig,
    // so each rig gets its own fault list.
    const auto shortRead = [] {
        sim::FaultRule rule = faultRule(FaultKind::ShortReply, 0x0A, 0x11);
        rule.length = 6;
        return std::vector<sim::FaultRule>{rule};
    };
    ProbeRig rig("server", shortRead());
    const ProbeOutcome outcome = rig.probe({"IMBDEVICE", "00"});
    EXPECT_EQ(outcome.code, ErrorCode::kSuccess);
    EXPECT_EQ(outcome.result, ProbeResult::NotFound);
    // The short read makes the header not found, and no failure text is printed during the probe.
    EXPECT_EQ(outcome.out.find("failed to read FRU string"), std::string::npos) << outcome.out;

    FruSimRig plain(shortRead());
    std::array<std::uint8_t, 9> header{};
    // The same cut reply, read as the 8-byte common header outside a probe, fails and prints its
    // error.
    EXPECT_NE(plain.access().ReadFruBytes(bmcFruTarget(), 0, header, 8), ErrorCode::kSuccess);
    EXPECT_NE(plain.out.text().find("Error, failed to read FRU string\n"), std::string::npos);
}

TEST(ProbeCommonSteps, TraceShowsBiosStringAndProcessorTags) {
    ProbeRig rig("server");
    rig.run().bmc.trace = true;
    // The trace prints the BIOS string as compared, cut to CS24, whatever the argument is.
    EXPECT_EQ(rig.probe({"SYSTEM", "CS25"}).out, "\nBIOS String = CS24\n" + kWipe);
    EXPECT_EQ(rig.probe({"PROCESSOR", "1"}).out,
              "\n\nProcessor type tag = P1_6F\nProcessor speed tag = P1_117507840\n" + kWipe);
    EXPECT_EQ(rig.probe({"PROCESSOR", "3"}).out, kWipe); // nothing found, no tags
    rig.run().bmc.trace = false;
    // With tracing off, the five-argument form prints only the wipe.
    EXPECT_EQ(rig.probe({"PROCESSOR", "2", "B3", "06", "F7"}).out, kWipe);
}

TEST(ProbeCommonSteps, BmcConfigTexts) {
    ProbeRig rig("server");
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::size_t requests;
    };
    // Empty keys or values print their messages and send nothing. The key that is too long is
    // still sent once, and its message has no newline before the wipe.
    const std::vector<Case> cases = {
        {{"BMCCONFIG", "PLATFORMNAMEX", "CALDER"}, "Key length is too large." + kWipe, 1},
        {{"BMCCONFIG", "", "CALDER"}, "Key Length is 0.\n" + kWipe, 0},
        {{"BMCCONFIG", "BOARD", ""}, "Value Length is 0.\n" + kWipe, 0},
        {{"BMCCONFIG", "", ""}, "Key Length is 0.\nValue Length is 0.\n" + kWipe, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        rig.bmc().requests.clear();
        EXPECT_EQ(rig.probe(c.args).out, c.out);
        EXPECT_EQ(rig.bmc().requests.size(), c.requests);
    }
    rig.bmc().requests.clear();
    rig.probe({"BMCCONFIG", "PLATFORMNAMEX", "CALDER"});
    ASSERT_EQ(rig.bmc().requests.size(), 1U);
    // C8h is network function 32h shifted by two and 10h is the command; the key is cut to its
    // first 12 characters, and the value is not sent.
    EXPECT_EQ(rig.bmc().requests[0],
              (Bytes{0xC8, 0x10, 'P', 'L', 'A', 'T', 'F', 'O', 'R', 'M', 'N', 'A', 'M', 'E'}));
}

// Get Message clears the queue, Get Device ID asks the BMC itself; 60 ms
// before and after the clearing request.
TEST(ProbeIdentityCheck, BmcAddressAsksTheBmc) {
    ProbeRig rig("server");
    const double start = rig.elapsedMs();
    EXPECT_EQ(rig.probe({"DEVICE_ID", "00", "20", "0021"}).result, ProbeResult::Found);
    EXPECT_GE(rig.elapsedMs() - start, 120.0);
    EXPECT_EQ(rig.bmc().requests, (std::vector<Bytes>{{kApp, 0x33}, {kApp, 0x01}}));
}

TEST(ProbeIdentityCheck, OtherAddressIsAskedThroughSendMessage) {
    ProbeRig rig("server");
    const double start = rig.elapsedMs();
    EXPECT_EQ(rig.probe({"DEVICE_ID", "00", "C0", "0021"}).result, ProbeResult::Found);
    EXPECT_GE(rig.elapsedMs() - start, 180.0);
    EXPECT_EQ(rig.bmc().requests,
              (std::vector<Bytes>{{kApp, 0x33},
                                  {kApp, 0x34, 0x00, 0xC0, 0x18, 0x28, 0x20, 0x06, 0x01, 0xD9},
                                  {kApp, 0x33}}));
}

// Under the older messaging the presence query is command 50h.
TEST(ProbeIdentityCheck, PresenceQueryFollowsTheMessagingFlag) {
    for (const bool ipmi10 : {true, false}) {
        SCOPED_TRACE(ipmi10);
        ProbeRig rig("server");
        rig.run().bmc.ipmi10Messaging = ipmi10;
        EXPECT_EQ(rig.probe({"DEVICE_ID", "00", "C0"}).result, ProbeResult::Found);
        // Without a fourth argument only the presence query is sent, with no Get Message clearing
        // around it.
        const Bytes expected =
            ipmi10 ? Bytes{kApp, 0x34, 0x00, 0xC0, 0x00} : Bytes{kApp, 0x50, 0x00, 0xC0};
        EXPECT_EQ(rig.bmc().requests, std::vector<Bytes>{expected});
    }
}

TEST(ProbePing, MbmcSendsMasterWriteReadOverTheSmbus) {
    ProbeRig rig("mbmc");
    EXPECT_EQ(rig.probe({"PING", "03", "A0"}).result, ProbeResult::Found);
    // Master Write-Read carries the bus (03h), the address (A0h) and a read count of 0; nothing
    // answers at A2h, so that address is not found.
    EXPECT_EQ(rig.bmc().requests, (std::vector<Bytes>{{kApp, 0x52, 0x03, 0xA0, 0x00}}));
    EXPECT_EQ(rig.probe({"PING", "03", "A2"}).result, ProbeResult::NotFound);
}

// A request that fails makes the probe not found; the script goes on.
TEST(ProbeFaults, FailingRequestIsNotFound) {
    struct Case {
        std::string preset;
        std::vector<std::string> args;
        sim::FaultRule fault;
    };
    const std::vector<Case> cases = {
        {"server2", {"ZEPH_TYPE"}, faultRule(FaultKind::NoAnswer, 0x0C, 0x02)},
        {"server2", {"ZEPH_TYPE"}, faultRule(FaultKind::CompletionCode, 0x0C, 0x02)},
        {"server", {"Q210B_SYS"}, faultRule(FaultKind::CompletionCode, 0x06, 0x52)},
        {"server", {"PING", "15", "D0"}, faultRule(FaultKind::NoAnswer, 0x06, 0x52)},
        {"server",
         {"BMCCONFIG", "BOARD", "CS2400"},
         faultRule(FaultKind::CompletionCode, 0x32, 0x10)},
        {"server", {"DEVICE_ID", "00", "C0"}, faultRule(FaultKind::CompletionCode, 0x06, 0x34)},
        {"server",
         {"DEVICE_ID", "00", "C0", "0021"},
         faultRule(FaultKind::CompletionCode, 0x06, 0x34)},
        {"server", {"DEVICE_ID", "00", "20", "0021"}, faultRule(FaultKind::NoAnswer, 0x06, 0x01)},
        {"server", {"IMBDEVICE", "00"}, faultRule(FaultKind::CompletionCode, 0x0A, 0x11)},
        {"server", {"IMBDEVICE", "00", "C0"}, faultRule(FaultKind::CompletionCode, 0x06, 0x34)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset + " " + c.args[0]);
        sim::FaultRule fault = c.fault;
        // Every completion-code fault answers CCh, and every case must end as NotFound with
        // kSuccess, so the script continues.
        fault.cc = 0xCC;
        ProbeRig rig(c.preset, {fault});
        const ProbeOutcome outcome = rig.probe(c.args);
        EXPECT_EQ(outcome.code, ErrorCode::kSuccess);
        EXPECT_EQ(outcome.result, ProbeResult::NotFound);
    }
}

// Only "invalid field" tells the platform's LAN parameter is not there.
TEST(ProbeFaults, ZephTypeLooksAtTheCompletionCode) {
    // Each of these codes still counts as found, while CCh above does not.
    for (const std::uint8_t cc : {0x80, 0xC1, 0xCB}) {
        SCOPED_TRACE(cc);
        sim::FaultRule fault = faultRule(FaultKind::CompletionCode, 0x0C, 0x02);
        fault.cc = cc;
        ProbeRig rig("server", {fault});
        EXPECT_EQ(rig.probe({"ZEPH_TYPE"}).result, ProbeResult::Found);
    }
}

} // namespace
} // namespace pellam::test
