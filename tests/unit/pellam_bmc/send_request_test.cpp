/*
 * Drives CProto::sendRequest, and in the last test ipmi::exchange, against the simulated machine
 * in BmcRig. Each test checks the returned ErrorCode, the response bytes and what is printed to
 * rig.out. The KCS tests script the fake BMC through rig.bmc.respond or inject a fault with
 * rig.restart. The SMBus tests first call rig.useMbmc, then script and count on rig.smbus. A
 * QuietTransport built on proto.state() makes failures silent for as long as it lives, and tests
 * clear rig.out with take() before the call they inspect.
 */
#include "fake_machine.h"
#include "ipmi/app_commands.h"

#include <gtest/gtest.h>
#include <optional>

namespace pellam {
namespace {

using sim::FaultKind;
using test::BmcRig;
using test::Bytes;
using test::kcsFault;

class SendRequestTest : public ::testing::Test {
  protected:
    // Refills the buffer with kMessageBufferSize zeros and resets length before every call, so
    // bytes or a length left by an earlier loop case cannot pass for this answer.
    ErrorCode send(const Bytes& request) {
        received.assign(kMessageBufferSize, 0);
        length = 0;
        return proto.sendRequest(request, received, length);
    }
    // Only the first length bytes are the answer; the rest of the buffer stays zero.
    Bytes got() const { return Bytes(received.begin(), received.begin() + length); }

    BmcRig rig;
    CProto proto{rig.run};
    Bytes received;
    std::uint16_t length = 0;
};

TEST_F(SendRequestTest, ASuccessfulKcsRequestReturnsTheResponse) {
    // The answer takes the request's NetFn/LUN byte plus 4, repeats its command byte and puts
    // completion code 00 before the given data: 28 20 becomes 2C 20 00 01 02.
    rig.bmc.respond = test::answerWith({0x01, 0x02});
    EXPECT_EQ(send({0x28, 0x20, 0x00, 0x00}), ErrorCode::kSuccess);
    EXPECT_EQ(got(), Bytes({0x2C, 0x20, 0x00, 0x01, 0x02}));
    EXPECT_EQ(rig.out.text(), "");
}

TEST_F(SendRequestTest, ExchangeFailuresAreReportedUnlessQuiet) {
    struct Case {
        const char* name;
        FaultKind fault;
        ErrorCode code;
        const char* text;
    };
    const Case cases[] = {
        {"write phase", FaultKind::NoReadState, ErrorCode::kBmcSendFailed,
         "Error, failed to send BMC command\n"},
        {"read phase", FaultKind::ErrorOnRead, ErrorCode::kBmcResponseFailed,
         "Error, failed to receive BMC response\n"},
    };
    for (const Case& c : cases) {
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? " quiet" : ""));
            // Each case restarts the machine with one KCS fault, so the previous case's fault does
            // not carry over.
            rig.restart({kcsFault(c.fault)});
            // Held in an optional so the quiet object exists only on the quiet pass; it is
            // destroyed at the end of the iteration, which lets the next case report again.
            std::optional<QuietTransport> silence;
            if (quiet)
                silence.emplace(proto.state());
            // Discards output from the restart and earlier cases, so only what this send prints is
            // compared.
            rig.out.take();
            EXPECT_EQ(send({0x18, 0x01}), quiet ? ErrorCode::kAlreadyReported : c.code);
            EXPECT_EQ(rig.out.text(), quiet ? "" : c.text);
        }
    }
}

TEST_F(SendRequestTest, ABadCompletionCodeIsReportedOnlyOnceReportingIsEnabled) {
    // Answers with completion code CB and no data, built from the request the same way as a normal
    // answer.
    rig.bmc.respond = [](const Bytes& request) {
        return Bytes{static_cast<std::uint8_t>(request[0] + 4), request[1], 0xCB};
    };
    struct Case {
        CompletionCodeReporting::State state;
        bool quiet;
        ErrorCode code;
        const char* text;
    };
    // Only Enabled without quiet prints and returns kBadCompletionCode; the other two states and
    // the quiet case return kAlreadyReported without printing.
    const Case cases[] = {
        {CompletionCodeReporting::State::NotYetEnabled, false, ErrorCode::kAlreadyReported, ""},
        {CompletionCodeReporting::State::RepositoryEmpty, false, ErrorCode::kAlreadyReported, ""},
        {CompletionCodeReporting::State::Enabled, true, ErrorCode::kAlreadyReported, ""},
        {CompletionCodeReporting::State::Enabled, false, ErrorCode::kBadCompletionCode,
         "\nError, failed to receive BMC response, bad completion code\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // The reporting state lives in proto.state() and stays as set, so every case sets its own
        // before sending.
        proto.state().ccReporting.set(c.state);
        std::optional<QuietTransport> silence;
        if (c.quiet)
            silence.emplace(proto.state());
        rig.out.take();
        EXPECT_EQ(send({0x28, 0x23, 0x00, 0x00}), c.code);
        EXPECT_EQ(rig.out.text(), c.text);
        EXPECT_EQ(got(), Bytes({0x2C, 0x23, 0xCB})); // the caller still sees the answer
    }
}

TEST_F(SendRequestTest, OverTheSmbusTheMbmcAnswersWithoutCompletionCodeChecks) {
    rig.useMbmc(proto.state());
    // Reporting is switched on, so the C1 in the answer would be reported if the SMBus path
    // checked completion codes; success and empty output show that it does not.
    proto.state().ccReporting.set(CompletionCodeReporting::State::Enabled);
    rig.smbus.respond = [](const Bytes& request) {
        return Bytes{static_cast<std::uint8_t>(request[0] + 4), request[1], 0xC1, 0x42};
    };
    EXPECT_EQ(send({0x18, 0x52, 0x12, 0x00, 0x01, 0x3A, 0x00}), ErrorCode::kSuccess);
    EXPECT_EQ(rig.smbus.requests,
              std::vector<Bytes>{Bytes({0x18, 0x52, 0x12, 0x00, 0x01, 0x3A, 0x00})});
    // One host command 02 for the request, and a single block read to collect the answer.
    EXPECT_EQ(rig.smbus.hostCommands, std::vector<std::uint8_t>{0x02});
    EXPECT_EQ(rig.smbus.readStarts, 1);
    EXPECT_EQ(got(), Bytes({0x1C, 0x52, 0xC1, 0x42}));
    EXPECT_EQ(rig.out.text(), "");
    // Nothing reached the KCS BMC, so the request went over the SMBus only.
    EXPECT_TRUE(rig.bmc.requests.empty());
}

TEST_F(SendRequestTest, WithoutAnSmbusBaseNothingIsSent) {
    rig.useMbmc(proto.state());
    // With a zero SMBus base, sendRequest stops before any block write and prints nothing, yet
    // still returns kAlreadyReported.
    proto.state().smbusBase = 0;
    EXPECT_EQ(send({0x18, 0x01}), ErrorCode::kAlreadyReported);
    EXPECT_EQ(rig.smbus.writeStarts, 0);
    EXPECT_EQ(rig.out.text(), "");
}

TEST_F(SendRequestTest, FirmwareTransferCommandModesSendWithoutReading) {
    rig.useMbmc(proto.state());
    struct Case {
        SmbusCommandMode mode;
        std::uint8_t hostCommand;
        int reads;
    };
    // Request mode writes with host command 02 and then reads the answer once; EnterTransfer and
    // ExitTransfer send host commands 30 and 33 and do no read, yet still return kSuccess.
    for (const Case c :
         {Case{SmbusCommandMode::Request, 0x02, 1}, Case{SmbusCommandMode::EnterTransfer, 0x30, 0},
          Case{SmbusCommandMode::ExitTransfer, 0x33, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // A fresh device per case zeroes the recorded host commands, requests and start counts.
        rig.smbus = test::SmbusDevice{};
        proto.state().smbusCommandMode = c.mode;
        EXPECT_EQ(send({0x31, 0x07, 0x00}), ErrorCode::kSuccess);
        EXPECT_EQ(rig.smbus.hostCommands, std::vector<std::uint8_t>{c.hostCommand});
        EXPECT_EQ(rig.smbus.requests, std::vector<Bytes>{Bytes({0x31, 0x07, 0x00})});
        EXPECT_EQ(rig.smbus.readStarts, c.reads);
    }
}

TEST_F(SendRequestTest, SmbusBlockWritesAreRetriedUpToFiftyTimes) {
    rig.useMbmc(proto.state());
    struct Case {
        int failures;
        int attempts;
        ErrorCode code;
    };
    // A device that fails its first n block writes needs n + 1 attempts while n is at most 48;
    // from 49 failures on, sendRequest stops after 50 attempts with kSmbusSendFailed.
    for (const Case c :
         {Case{0, 1, ErrorCode::kSuccess}, Case{1, 2, ErrorCode::kSuccess},
          Case{48, 49, ErrorCode::kSuccess},
          // the fiftieth attempt counts as a failure even when it goes through
          Case{49, 50, ErrorCode::kSmbusSendFailed}, Case{80, 50, ErrorCode::kSmbusSendFailed}}) {
        SCOPED_TRACE(c.failures);
        rig.smbus = test::SmbusDevice{};
        rig.smbus.failWrites = c.failures;
        EXPECT_EQ(send({0x18, 0x01}), c.code);
        EXPECT_EQ(rig.smbus.writeStarts, c.attempts);
        // A failed send never goes on to a read.
        EXPECT_EQ(rig.smbus.readStarts, c.code == ErrorCode::kSuccess ? 1 : 0);
        EXPECT_EQ(rig.out.text(), "");
    }
}

TEST_F(SendRequestTest, SmbusBlockReadsAreRetriedUpToFiftyTimes) {
    rig.useMbmc(proto.state());
    struct Case {
        int failures;
        int attempts;
        ErrorCode code;
    };
    // After one good write, reads are retried the same way: three failures take four reads, while
    // 49 failures use all 50 reads and end in kSmbusReadFailed.
    for (const Case c :
         {Case{0, 1, ErrorCode::kSuccess}, Case{3, 4, ErrorCode::kSuccess},
          Case{49, 50, ErrorCode::kSmbusReadFailed}, Case{70, 50, ErrorCode::kSmbusReadFailed}}) {
        SCOPED_TRACE(c.failures);
        rig.smbus = test::SmbusDevice{};
        rig.smbus.failReads = c.failures;
        rig.smbus.respond = test::answerWith({0x07});
        EXPECT_EQ(send({0x18, 0x01}), c.code);
        EXPECT_EQ(rig.smbus.writeStarts, 1);
        EXPECT_EQ(rig.smbus.readStarts, c.attempts);
        if (c.code == ErrorCode::kSuccess) {
            // The SMBus answer has the KCS shape: 18 01 is answered with 1C 01 00 and the data
            // byte 07.
            EXPECT_EQ(got(), Bytes({0x1C, 0x01, 0x00, 0x07}));
        }
        EXPECT_EQ(rig.out.text(), "");
    }
}

TEST_F(SendRequestTest, ASmbusBlockCountAboveThirtyFiveIsClamped) {
    rig.useMbmc(proto.state());
    Bytes data(37);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);
    // Three header bytes and 37 data bytes make 40, which sendRequest cuts to 35: the header and
    // the first 32 data bytes, 01 to 20 in hex.
    rig.smbus.respond = test::answerWith(data); // 40 bytes
    EXPECT_EQ(send({0x18, 0x01}), ErrorCode::kSuccess);
    ASSERT_EQ(length, 35);
    Bytes expected = {0x1C, 0x01, 0x00};
    expected.insert(expected.end(), data.begin(), data.begin() + 32);
    EXPECT_EQ(got(), expected);
}

// The typed exchange takes only an answer to the request it sent.
TEST_F(SendRequestTest, AnAnswerToAnotherCommandIsAFailure) {
    struct Case {
        const char* name;
        std::uint8_t netFnStep; // added to the request's NetFn/LUN byte
        std::uint8_t commandStep;
        bool quiet;
        ErrorCode result;
        const char* printed;
    };
    const Case cases[] = {
        {"the right answer", 4, 0, false, ErrorCode::kSuccess, ""},
        {"another command", 4, 1, false, ErrorCode::kBmcResponseUnknown,
         "Error, unknown failure while trying to receive BMC response\n"},
        {"another NetFn", 8, 0, false, ErrorCode::kBmcResponseUnknown,
         "Error, unknown failure while trying to receive BMC response\n"},
        {"another command, quiet", 4, 1, true, ErrorCode::kAlreadyReported, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.out.take();
        // Builds a normal answer with 15 data bytes, then shifts its NetFn/LUN and command bytes
        // by the case's steps; steps of 4 and 0 give the matching answer.
        rig.bmc.respond = [&c](const Bytes& request) {
            Bytes reply = test::answerWith(Bytes(15, 0x51))(request);
            reply[0] = static_cast<std::uint8_t>(request[0] + c.netFnStep);
            reply[1] = static_cast<std::uint8_t>(request[1] + c.commandStep);
            return reply;
        };
        std::optional<QuietTransport> quiet;
        if (c.quiet)
            quiet.emplace(proto.state());
        // Unlike sendRequest, which hands back any answer, exchange compares the answer's NetFn
        // and command with its request and fails on a mismatch with kBmcResponseUnknown, or
        // kAlreadyReported when quiet.
        const ipmi::Response response = ipmi::exchange(proto, ipmi::getDeviceId());
        EXPECT_EQ(response.result, c.result);
        // An empty expected text is found in any output, so for the silent cases the next check
        // makes sure no Error line was printed.
        EXPECT_NE(rig.out.text().find(c.printed), std::string::npos) << rig.out.text();
        if (c.printed[0] == '\0') {
            EXPECT_EQ(rig.out.text().find("Error"), std::string::npos) << rig.out.text();
        }
    }
}

} // namespace
} // namespace pellam
