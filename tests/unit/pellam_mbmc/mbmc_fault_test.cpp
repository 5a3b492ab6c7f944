// Faults of the mBMC that must not end as success: answers cut short, and
// configuration reads refused just when protection is to be put back.
#include "mbmc_rig.h"

namespace pellam {
namespace {

using test::Bytes;
using test::kConfigByte;
using test::MbmcRig;
using test::passwordField;

constexpr std::uint8_t kProtected = 0x02;
constexpr std::uint8_t kOption = 0x04;
constexpr std::uint8_t kNetFnApp = 0x06;
constexpr std::uint8_t kMasterWriteRead = 0x52;
// Master Write-Read data of a one-byte read at 003Ah (bus 12h, slave 00h).
const Bytes kConfigRead = {0x12, 0x00, 0x01, 0x3A, 0x00};

sim::FaultRule rule(sim::FaultKind kind, const Bytes& prefix, std::optional<std::uint32_t> times,
                    std::uint32_t length = 0) {
    sim::FaultRule r = test::fault(kind, kNetFnApp, kMasterWriteRead, prefix, times);
    r.cc = 0xC5;
    r.length = length;
    return r;
}

// A read answered without its completion code, or without all its data, is
// a failed read whatever bytes the answer held; the buffer keeps its bytes.
TEST(MbmcFaultTest, AReadAnswerCutShortIsAFailedRead) {
    const Bytes at0201 = {0x12, 0x00, 0x01, 0x01, 0x02};
    for (const std::uint32_t length : {1u, 2u, 3u}) {
        SCOPED_TRACE(length);
        MbmcRig rig("mbmc", {rule(sim::FaultKind::ShortReply, at0201, 1, length)});
        rig.state.mbmc.memory[0x0201] = 0x5A;
        rig.start();
        std::array<std::uint8_t, 1> byte{0xEE};
        std::uint8_t cc = 0xFF;
        EXPECT_NE(
            mbmcMemoryAccess(rig.proto(), 0x0201, byte, MemoryAccess::Read, 1, cc, ReadBack::Whole),
            ErrorCode::kSuccess);
        EXPECT_EQ(byte[0], 0xEE);
        // The next read gets the whole answer.
        EXPECT_EQ(
            mbmcMemoryAccess(rig.proto(), 0x0201, byte, MemoryAccess::Read, 1, cc, ReadBack::Whole),
            ErrorCode::kSuccess);
        EXPECT_EQ(cc, 0);
        EXPECT_EQ(byte[0], 0x5A);
    }
}

// Putting protection back (relock, option bit on) reads the configuration
// byte first: a refusal or a short answer there is tried again, and one
// that lasts ends with 135, never with success and the board left open.
TEST(MbmcFaultTest, AConfigurationReadThatFailsBeforeProtectingIsRetriedThenFails) {
    struct Case {
        const char* name;
        bool relock; // else the option bit on
        sim::FaultKind kind;
        std::optional<std::uint32_t> times; // forever when absent
        ErrorCode result;
        std::uint8_t after; // the configuration byte afterwards
    };
    // Relock: protection off. Option on: unlocked, bit 2 clear.
    const std::uint8_t open = kOption;
    const std::uint8_t noOption = 0x00;
    const Case cases[] = {
        {"relock, busy once", true, sim::FaultKind::CompletionCode, 1, ErrorCode::kSuccess,
         kOption | kProtected},
        {"relock, cut short once", true, sim::FaultKind::ShortReply, 1, ErrorCode::kSuccess,
         kOption | kProtected},
        {"relock, always busy", true, sim::FaultKind::CompletionCode, std::nullopt,
         ErrorCode::kBmcFlashFailed, open},
        {"relock, never answered", true, sim::FaultKind::NoAnswer, std::nullopt,
         ErrorCode::kBmcFlashFailed, open},
        {"option on, busy once", false, sim::FaultKind::CompletionCode, 1, ErrorCode::kSuccess,
         kOption},
        {"option on, always busy", false, sim::FaultKind::CompletionCode, std::nullopt,
         ErrorCode::kBmcFlashFailed, noOption},
        {"option on, always cut short", false, sim::FaultKind::ShortReply, std::nullopt,
         ErrorCode::kBmcFlashFailed, noOption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("mbmc");
        rig.state.mbmc.memory[kConfigByte] = c.relock ? open : noOption;
        rig.start();
        rig.run().password.given = true;
        const Bytes kwb = passwordField("KWB");
        std::copy(kwb.begin(), kwb.end(), rig.run().password.bytes.begin());
        rig.arm({rule(c.kind, kConfigRead, c.times, 2)});
        const ErrorCode result =
            c.relock ? relockMbmc(rig.proto()) : setMbmcOption(rig.proto(), true);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rig.state.mbmc.memory[kConfigByte], c.after);
    }
}

} // namespace
} // namespace pellam
