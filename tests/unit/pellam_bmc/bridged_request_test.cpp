/*
 * Tests ipmi::sendBridgedRequest, which forwards a request through the BMC to a controller behind
 * it, and checkForwardedFrame, which checks a returned IPMB frame. The fixture routes every
 * request that reaches the scripted BMC to Satellite::handle. handle records the forwarded frame
 * and builds the answer from it, so the sequence number and command echo the request unless a
 * spoil function changes them. The tests cover both command pairs selected by ipmi10Messaging, the
 * pause and attention wait, sequence wrap-around, and each failure code, none of which prints
 * anything.
 */
#include "bmc/ipmb_frame.h"
#include "fake_machine.h"
#include "ipmi/bridged_request.h"

#include <gtest/gtest.h>
#include <numeric>

namespace pellam {
namespace {

using test::BmcRig;
using test::Bytes;

// Returns the two's complement of the byte sum over [from, to), so the covered bytes plus the
// checksum add to zero modulo 256. Example: 0x20 + 0x2E = 0x4E gives 0xB2.
std::uint8_t checksum(const Bytes& bytes, std::size_t from, std::size_t to) {
    const unsigned sum = std::accumulate(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(to), 0U);
    return static_cast<std::uint8_t>(-sum);
}

// A satellite controller behind the BMC: takes Send Message, raises SMS_ATN
// and hands its answer out with Get Message.
struct Satellite {
    // Selects the other command pair and adds a channel byte ahead of the returned frame.
    bool ipmi10 = false;
    std::uint8_t address = 0x28;
    Bytes data = {0x11, 0x22, 0x33};
    // completion travels inside the returned IPMB frame; sendCompletion is the code returned for
    // the send command itself.
    std::uint8_t completion = 0x00;
    std::uint8_t sendCompletion = 0x00;
    // Changes to the answer frame after it is built (faults).
    std::function<void(Bytes&)> spoil = [](Bytes&) {};
    // When false, sms stays clear after a send, so the caller must wait out its timeout before
    // fetching.
    bool raiseAttention = true;
    std::vector<Bytes> sent; // the IPMB frames received

    Bytes handle(test::ScriptedBmc& bmc, const Bytes& request) {
        const std::uint8_t sendCmd = ipmi10 ? 0x34 : 0x50;
        const std::uint8_t getCmd = ipmi10 ? 0x33 : 0x37;
        if (request[1] == sendCmd) {
            // Dropping the first three request bytes leaves the IPMB frame, starting at the
            // responder address.
            sent.emplace_back(request.begin() + 3, request.end());
            bmc.sms = raiseAttention;
            return {0x1C, sendCmd, sendCompletion};
        }
        // Any other command gets completion code 0xC1.
        if (request[1] != getCmd)
            return {0x1C, request[1], 0xC1};
        bmc.sms = false;
        const Bytes& frame = sent.back();
        // NetFn/LUN, checksum, responder, sequence/LUN, command, code, data, checksum
        Bytes ipmb = {static_cast<std::uint8_t>(((frame[1] | 0x04) & 0xFC) | 0x02)};
        // The header checksum counts 0x20 as the requester address, although this frame carries no
        // requester byte.
        ipmb.push_back(static_cast<std::uint8_t>(-(0x20 + ipmb[0])));
        ipmb.push_back(address);
        // The sequence/LUN byte and the command are echoed from the forwarded frame, which is how
        // the caller matches the answer.
        ipmb.push_back(frame[4]);
        ipmb.push_back(frame[5]);
        ipmb.push_back(completion);
        ipmb.insert(ipmb.end(), data.begin(), data.end());
        // The data checksum runs from the responder address to the end and is computed before
        // spoil. Faults meant to change only one field must therefore correct it.
        ipmb.push_back(checksum(ipmb, 2, ipmb.size()));
        spoil(ipmb);
        Bytes reply = {0x1C, getCmd, 0x00};
        if (ipmi10)
            reply.push_back(0x00); // channel
        reply.insert(reply.end(), ipmb.begin(), ipmb.end());
        return reply;
    }
};

class BridgedRequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig.bmc.respond = [this](const Bytes& request) {
            return satellite.handle(rig.bmc, request);
        };
    }
    // The result is returned and the whole answer is kept in the fixture for later checks.
    ErrorCode forward(std::uint8_t netFn = 0x28, std::uint8_t command = 0x11,
                      const Bytes& data = {0x00, 0x08, 0x00, 0x08}) {
        answer = ipmi::sendBridgedRequest(proto, satellite.address, {netFn, command, data});
        return answer.result;
    }
    // The sequence number is the upper six bits of the sequence/LUN byte at index 4 of the latest
    // forwarded frame.
    std::uint8_t lastSequence() const { return satellite.sent.back()[4] >> 2; }

    BmcRig rig;
    Satellite satellite;
    CProto proto{rig.run};
    ipmi::BridgedAnswer answer;
};

TEST_F(BridgedRequestTest, ARoundTripWithEitherCommandPair) {
    for (const bool ipmi10 : {false, true}) {
        SCOPED_TRACE(ipmi10 ? "IPMI 1.0 messaging" : "newer messaging");
        // Clearing the requests means each pass sees only its own send and get.
        rig.bmc.requests.clear();
        rig.run.bmc.ipmi10Messaging = ipmi10;
        satellite.ipmi10 = ipmi10;
        EXPECT_EQ(forward(0x28, 0x11, {0x00, 0x08, 0x00, 0x08}), ErrorCode::kSuccess);
        ASSERT_EQ(rig.bmc.requests.size(), 2U);
        // The sequence number is read back from the protocol state because it advances with each
        // forward.
        const std::uint8_t seq = proto.state().bridgeSequence;
        // Expected send: a leading byte, the send command, 0x00, then the IPMB frame. The frame
        // holds responder 0x28, NetFn/LUN 0x28, a header checksum, requester 0x20, the sequence
        // shifted left 2 with LUN 2, command 0x11, four data bytes and a checksum.
        Bytes send = {0x18, static_cast<std::uint8_t>(ipmi10 ? 0x34 : 0x50),
                      0x00, 0x28,
                      0x28, 0x00,
                      0x20, static_cast<std::uint8_t>(seq << 2 | 2),
                      0x11, 0x00,
                      0x08, 0x00,
                      0x08, 0x00};
        // 0x28 + 0x28 = 0x50, so the header checksum is 0xB0.
        send[5] = checksum(send, 3, 5);
        send[13] = checksum(send, 6, 13);
        EXPECT_EQ(rig.bmc.requests[0], send);
        EXPECT_EQ(rig.bmc.requests[1],
                  Bytes({0x18, static_cast<std::uint8_t>(ipmi10 ? 0x33 : 0x37)}));
        EXPECT_EQ(answer.length, 3U);
        // Three data bytes come back, and the byte after them reads as zero.
        EXPECT_EQ(Bytes(answer.data.begin(), answer.data.begin() + 4),
                  Bytes({0x11, 0x22, 0x33, 0x00}));
        EXPECT_EQ(answer.completionCode, 0);
    }
    EXPECT_EQ(rig.out.text(), "");
}

TEST_F(BridgedRequestTest, PausesTenMillisecondsBeforeSendingAndWaitsForAttention) {
    EXPECT_EQ(forward(), ErrorCode::kSuccess);
    EXPECT_EQ(rig.clock.delays, std::vector<std::uint32_t>{11});

    satellite.raiseAttention = false; // the answer is fetched after 5 s anyway
    const std::uint64_t start = rig.now();
    EXPECT_EQ(forward(), ErrorCode::kSuccess);
    // The 5 s run from a millisecond clock reading, which may be up to 1 ms
    // old: the wait itself can be a little short of 5 s.
    EXPECT_GE(rig.elapsedSince(start), 5'010'000U);
    EXPECT_LT(rig.elapsedSince(start), 5'200'000U);
}

TEST_F(BridgedRequestTest, SequenceNumbersRunOneToSixtyThreeThenTwoOnward) {
    std::vector<int> seen;
    for (int i = 0; i < 66; ++i) {
        EXPECT_EQ(forward(), ErrorCode::kSuccess);
        seen.push_back(lastSequence());
    }
    // Numbers 1 to 63 are used, and the 64th request wraps to 2 rather than to 0 or 1.
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[62], 63);
    EXPECT_EQ(seen[63], 2); // the 64th request
    EXPECT_EQ(seen[64], 3);
    EXPECT_EQ(seen[65], 4);
}

TEST_F(BridgedRequestTest, FailuresComeBackUnreported) {
    struct Case {
        const char* name;
        std::function<void(Satellite&)> fault;
        ErrorCode code;
    };
    // A refused send gives kMessageSendFailed, and a completion code inside the forwarded frame
    // gives kMessageReceiveFailed. Frame faults give kMessageParseFailed. A different sequence
    // number gives kAlreadyReported, although nothing is printed.
    const Case cases[] = {
        {"Send Message refused", [](Satellite& s) { s.sendCompletion = 0xC0; },
         ErrorCode::kMessageSendFailed},
        {"forwarded completion code", [](Satellite& s) { s.completion = 0xC3; },
         ErrorCode::kMessageReceiveFailed},
        {"NetFn/LUN 1Ah",
         [](Satellite& s) {
             // The header checksum is recomputed with requester 0x20, so only the NetFn is wrong.
             s.spoil = [](Bytes& f) {
                 f[0] = 0x1A;
                 f[1] = static_cast<std::uint8_t>(-(0x20 + 0x1A));
             };
         },
         ErrorCode::kMessageParseFailed},
        {"data checksum", [](Satellite& s) { s.spoil = [](Bytes& f) { ++f.back(); }; },
         ErrorCode::kMessageParseFailed},
        {"another responder",
         [](Satellite& s) {
             s.spoil = [](Bytes& f) {
                 // Raising the responder from 0x28 to 0x2A adds 2, so the data checksum drops by 2
                 // to stay valid.
                 f[2] = 0x2A;
                 f.back() = static_cast<std::uint8_t>(f.back() - 2);
             };
         },
         ErrorCode::kMessageParseFailed},
        {"another sequence",
         [](Satellite& s) {
             s.spoil = [](Bytes& f) {
                 // The sequence sits in the top six bits, so adding 4 raises it by one; the
                 // checksum drops by 4 to match.
                 f[3] = static_cast<std::uint8_t>(f[3] + 4);
                 f.back() = static_cast<std::uint8_t>(f.back() - 4);
             };
         },
         ErrorCode::kAlreadyReported},
    };
    for (const bool ipmi10 : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ipmi10 ? " 1.0" : ""));
            // A fresh Satellite for every case keeps a spoil function or completion code from
            // carrying into the next case.
            satellite = Satellite{};
            satellite.ipmi10 = ipmi10;
            rig.run.bmc.ipmi10Messaging = ipmi10;
            c.fault(satellite);
            EXPECT_EQ(forward(), c.code);
            EXPECT_EQ(rig.out.text(), "");
        }
    }
    // answer still holds the last case, whose completion was 0x00. The check that follows shows
    // that a forwarded 0xC3 is kept in answer even though the call fails.
    EXPECT_EQ(answer.completionCode, 0x00);
    satellite = Satellite{};
    satellite.completion = 0xC3;
    rig.run.bmc.ipmi10Messaging = false;
    EXPECT_EQ(forward(), ErrorCode::kMessageReceiveFailed);
    EXPECT_EQ(answer.completionCode, 0xC3);
}

TEST_F(BridgedRequestTest, AGetMessageTransportFailureIsReceiveFailed) {
    // A read error injected on the get command 0x37 is reported as a receive failure, with no
    // printed output.
    rig.faults = {test::kcsFault(sim::FaultKind::ErrorOnRead, std::nullopt, 0x06, 0x37)};
    EXPECT_EQ(forward(), ErrorCode::kMessageReceiveFailed);
    EXPECT_EQ(rig.out.text(), "");
}

TEST(IpmbFrameTest, CheckStatuses) {
    // Without channel byte: requester, NetFn/LUN, checksum, responder,
    // sequence, command, completion code, data, checksum.
    const Bytes good = {0x20, 0x2E, 0xB2, 0x28, 0x08, 0x11, 0x00, 0x11, 0x22, 0x8C};
    // The data checksum covers bytes 3 to 8: 0x28 + 0x08 + 0x11 + 0x00 + 0x11 + 0x22 = 0x74,
    // giving 0x8C.
    ASSERT_EQ(checksum(good, 3, 9), 0x8C);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::size_t last;
        MsgStatus status;
    };
    // last is the index of the frame's final byte: 9 for this 10-byte frame, while 5 and 0 are too
    // short. Changing 0x2E to 0x2F also breaks the header checksum, yet BadNetFn is reported, so
    // the NetFn is checked first.
    const Case cases[] = {
        {"good", [](Bytes&) {}, 9, MsgStatus::Good},
        {"too short", [](Bytes&) {}, 5, MsgStatus::TooShort},
        {"empty", [](Bytes&) {}, 0, MsgStatus::TooShort},
        {"Storage LUN 3", [](Bytes& f) { f[1] = 0x2F; }, 9, MsgStatus::BadNetFn},
        {"header checksum", [](Bytes& f) { f[2] = 0xB3; }, 9, MsgStatus::Mismatch},
        {"responder", [](Bytes& f) { f[3] = 0x2A; }, 9, MsgStatus::Mismatch},
        {"command", [](Bytes& f) { f[5] = 0x12; }, 9, MsgStatus::Mismatch},
        {"completion code", [](Bytes& f) { f[6] = 0xC9; }, 9, MsgStatus::Mismatch},
        {"data checksum", [](Bytes& f) { f[9] = 0x8D; }, 9, MsgStatus::DataChecksum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes frame = good;
        c.change(frame);
        std::array<std::uint8_t, ipmi::BridgedAnswer::kMaxData> data{};
        // length starts at 99 so the check sees it overwritten with 2.
        std::size_t length = 99;
        const MsgInfo info = checkForwardedFrame(frame, 0, c.last, 0x28, 0x11, data, length);
        EXPECT_EQ(info.status, c.status);
        // Even with a bad data checksum, the data, length, sequence and requester are filled in.
        if (c.status == MsgStatus::Good || c.status == MsgStatus::DataChecksum) {
            EXPECT_EQ(length, 2U);
            EXPECT_EQ(data[0], 0x11);
            EXPECT_EQ(data[1], 0x22);
            // sequenceAndCommand packs the command 0x11 in the high byte and the sequence/LUN byte
            // 0x08 in the low byte.
            EXPECT_EQ(info.sequenceAndCommand, 0x1108);
            EXPECT_EQ(info.requesterAddress, 0x20);
        }
    }
    // The same frame behind a channel byte.
    Bytes withChannel = good;
    // With a channel byte in front, start index 1 and last index 10 point at the same frame.
    withChannel.insert(withChannel.begin() + 1, 0x00);
    std::array<std::uint8_t, ipmi::BridgedAnswer::kMaxData> data{};
    std::size_t length = 0;
    EXPECT_EQ(checkForwardedFrame(withChannel, 1, 10, 0x28, 0x11, data, length).status,
              MsgStatus::Good);
}

} // namespace
} // namespace pellam
