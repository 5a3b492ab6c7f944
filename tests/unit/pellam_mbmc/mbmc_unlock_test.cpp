/*
 * Exercises unlocking, relocking, the option bit and the password test of the mBMC on the
 * simulated board. The mBMC keeps a configuration byte at 3Ah, with bit 1 for protection and bit 2
 * for the option, followed by a 16-byte zero-padded password; the rig starts with both bits set,
 * 06h. Password tests go to the controller as Set User Password requests, the device password is
 * read with an OEM request, and changes are made as memory writes. The run context holds the last
 * password tried or given, while the keyboard and output stand in for the operator.
 */
#include "mbmc_rig.h"

namespace pellam {
namespace {

using test::Bytes;
using test::kConfigByte;
using test::kPasswordStart;
using test::MbmcRig;
using test::passwordField;

constexpr std::uint8_t kProtected = 0x02;
constexpr std::uint8_t kOption = 0x04;
// Recorded requests carry the LUN under the NetFn, so 18h is App 06h and C0h is OEM 30h. Fault
// rules use the bare 06h and 30h.
constexpr std::uint8_t kNetFnApp = 0x18;
constexpr std::uint8_t kMasterWriteRead = 0x52;
constexpr std::uint8_t kSetUserPassword = 0x47;
constexpr std::uint8_t kNetFnOem = 0xC0;
constexpr std::uint8_t kReadPassword = 0x20;

// The mBMC's own password, in its memory.
void setMbmcPassword(MbmcRig& rig, std::string_view text) {
    const Bytes field = passwordField(text);
    std::copy(field.begin(), field.end(), rig.state.mbmc.memory.begin() + kPasswordStart);
}

// Sets the run's copy as if a password had been given earlier; relock and the option bit need it
// before they write.
void storePassword(RunContext& run, std::string_view text) {
    const Bytes field = passwordField(text);
    std::copy(field.begin(), field.end(), run.password.bytes.begin());
    run.password.given = true;
}

Bytes storedPassword(const RunContext& run) {
    return Bytes(run.password.bytes.begin(), run.password.bytes.end());
}

// Master Write-Read writes to the mBMC memory (read count 0).
std::size_t memoryWrites(const test::RecordingBmc& bmc) {
    std::size_t n = 0;
    for (const Bytes& r : bmc.requests)
        n += r.size() > 4 && r[0] == kNetFnApp && r[1] == kMasterWriteRead && r[4] == 0;
    return n;
}

// With bit 1 clear (04h), unlock reads the device password through one OEM request and keeps it in
// the run. It makes no Set User Password test, no write and no prompt.
TEST(MbmcUnlockTest, AnUnprotectedMbmcGivesItsPasswordWithoutAnyPasswordTest) {
    MbmcRig rig("mbmc");
    rig.state.mbmc.memory[kConfigByte] = kOption;
    setMbmcPassword(rig, "OPEN42");
    rig.start();
    EXPECT_EQ(unlockMbmc(rig.proto(), rig.lib()), ErrorCode::kSuccess);
    EXPECT_EQ(rig.bmc().count(kNetFnApp, kSetUserPassword), 0u);
    EXPECT_EQ(rig.bmc().count(kNetFnOem, kReadPassword), 1u);
    EXPECT_EQ(memoryWrites(rig.bmc()), 0u);
    EXPECT_TRUE(rig.run().password.given);
    EXPECT_EQ(storedPassword(rig.run()), passwordField("OPEN42"));
    EXPECT_EQ(rig.out.text(), "");
}

TEST(MbmcUnlockTest, AKnownPasswordOpensTheMbmcWithoutAsking) {
    struct Case {
        const char* name;
        const char* mbmcPassword;
        const char* variable; // PELLAM_MBMC_PASSWORD, unset when null
        int tests;            // password tests sent
    };
    // The first password tried is the environment variable when it is set, otherwise the built-in
    // one, which matches KWB. When that first one is rejected, a second test follows before
    // success, and no prompt is printed in either case.
    for (const Case c : {Case{"built-in default", "KWB", nullptr, 1},
                         Case{"default from the environment", "ZED7", "ZED7", 1},
                         Case{"environment replaces the built-in", "", "KWB2", 2},
                         Case{"empty password", "", nullptr, 2}}) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("mbmc");
        setMbmcPassword(rig, c.mbmcPassword);
        if (c.variable != nullptr)
            rig.env.set("PELLAM_MBMC_PASSWORD", c.variable);
        rig.start();
        EXPECT_EQ(unlockMbmc(rig.proto(), rig.lib()), ErrorCode::kSuccess);
        EXPECT_EQ(rig.out.text(), "");
        EXPECT_EQ(rig.bmc().count(kNetFnApp, kSetUserPassword), static_cast<std::size_t>(c.tests));
        // Bit 1 cleared, the other bits kept, the accepted password behind it.
        EXPECT_EQ(rig.state.mbmc.memory[kConfigByte], kOption);
        // The rig's 06h has dropped to 04h, and the 16 bytes after it, like the run's copy, hold
        // the accepted password.
        EXPECT_EQ(rig.memory(kPasswordStart, 16), passwordField(c.mbmcPassword));
        EXPECT_EQ(storedPassword(rig.run()), passwordField(c.mbmcPassword));
    }
}

// STALE is tried first and its rejection leads to the prompt. There WRONG yields the one mismatch
// message and kwb passes, making three tests in all.
TEST(MbmcUnlockTest, AWrongStoredPasswordLeadsToTheOperatorUntilTheRightOne) {
    MbmcRig rig("mbmc");
    rig.start();
    storePassword(rig.run(), "STALE");
    rig.keyboard.type("WRONG\r");
    rig.keyboard.type("kwb\r");
    setMbmcPassword(rig, "kwb");
    EXPECT_EQ(unlockMbmc(rig.proto(), rig.lib()), ErrorCode::kSuccess);
    const std::string shown = rig.out.text();
    EXPECT_NE(shown.find("Password (Q to quit)"), std::string::npos);
    // find equal to rfind means the message appears at most once; the next check makes it exactly
    // once.
    EXPECT_EQ(shown.find("Password Mismatch!\n"), shown.rfind("Password Mismatch!\n"));
    EXPECT_NE(shown.find("Password Mismatch!\n"), std::string::npos);
    // The answers are echoed as stars, never in the clear.
    EXPECT_EQ(shown.find("WRONG"), std::string::npos);
    EXPECT_NE(shown.find("*****"), std::string::npos);
    // The stored one, the two answers; not the default once one was stored.
    EXPECT_EQ(rig.bmc().count(kNetFnApp, kSetUserPassword), 3u);
    EXPECT_EQ(rig.state.mbmc.memory[kConfigByte] & kProtected, 0);
    EXPECT_EQ(storedPassword(rig.run()), passwordField("kwb"));
}

// Every case ends with kBmcFlashFailed, no memory write, and the byte still 06h. An answer cut off
// before its carriage return, such as SECRE, is never tested, so it adds no mismatch.
TEST(MbmcUnlockTest, QuittingOrRunningOutOfInputLeavesTheMbmcProtected) {
    struct Case {
        const char* name;
        const char* typed;
        int mismatches;
    };
    for (const Case c :
         {Case{"Q", "Q\r", 0}, Case{"q", "q\r", 0}, Case{"wrong answer then Q", "NOPE\rQ\r", 1},
          Case{"end of input", "", 0}, Case{"wrong answer then end of input", "NOPE\r", 1},
          Case{"answer cut by the end of input", "SECRE", 0}}) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("mbmc");
        setMbmcPassword(rig, "SECRET");
        rig.start();
        rig.keyboard.type(c.typed);
        EXPECT_EQ(unlockMbmc(rig.proto(), rig.lib()), ErrorCode::kBmcFlashFailed);
        EXPECT_EQ(rig.state.mbmc.memory[kConfigByte], kOption | kProtected);
        EXPECT_EQ(memoryWrites(rig.bmc()), 0u);
        std::size_t mismatches = 0;
        const std::string shown = rig.out.text();
        for (auto at = shown.find("Password Mismatch!"); at != std::string::npos;
             at = shown.find("Password Mismatch!", at + 1))
            ++mismatches;
        EXPECT_EQ(mismatches, static_cast<std::size_t>(c.mismatches));
    }
}

// Unlocking takes the byte from 06h to 04h, and relocking sets bit 1 again, back to 06h, with KWB
// still stored. A second relock finds bit 1 set and writes nothing.
TEST(MbmcUnlockTest, RelockSetsTheProtectionBitAgainAndKeepsThePassword) {
    MbmcRig rig("mbmc");
    rig.start();
    ASSERT_EQ(unlockMbmc(rig.proto(), rig.lib()), ErrorCode::kSuccess);
    ASSERT_EQ(rig.state.mbmc.memory[kConfigByte], kOption);
    EXPECT_EQ(relockMbmc(rig.proto()), ErrorCode::kSuccess);
    EXPECT_EQ(rig.state.mbmc.memory[kConfigByte], kOption | kProtected);
    EXPECT_EQ(rig.memory(kPasswordStart, 16), passwordField("KWB"));
    // Already protected: nothing more is written.
    rig.bmc().requests.clear();
    EXPECT_EQ(relockMbmc(rig.proto()), ErrorCode::kSuccess);
    EXPECT_EQ(memoryWrites(rig.bmc()), 0u);
}

// When the password cannot be read back, the relock writes only a password
// it knows (one given in the run) and otherwise the configuration byte
// alone: the device keeps its own password, never 16 zeros.
TEST(MbmcUnlockTest, ARelockAfterAFailedPasswordReadKeepsTheDevicesPassword) {
    struct Case {
        const char* name;
        const char* given; // the run's stored password, if any
        const char* after; // the device's password afterwards
    };
    for (const Case& c : {Case{"none given", nullptr, "Sesame"}, Case{"given", "KWB", "KWB"}}) {
        SCOPED_TRACE(c.name);
        // The rule refuses the OEM password read, NetFn 30h command 20h, on every attempt.
        sim::FaultRule refuse;
        refuse.kind = sim::FaultKind::CompletionCode;
        refuse.netfn = 0x30;
        refuse.cmd = kReadPassword;
        MbmcRig rig("mbmc", {refuse});
        rig.state.mbmc.memory[kConfigByte] = kOption;
        setMbmcPassword(rig, "Sesame");
        rig.start();
        if (c.given != nullptr)
            storePassword(rig.run(), c.given);
        EXPECT_EQ(relockMbmc(rig.proto()), ErrorCode::kSuccess);
        EXPECT_EQ(rig.state.mbmc.memory[kConfigByte], kOption | kProtected);
        EXPECT_EQ(rig.memory(kPasswordStart, 16), passwordField(c.after));
    }
}

// Changing bit 2 needs a password in the run. Without one, clearing fails and nothing is written,
// while asking for the value the byte already holds succeeds. Once KWB is stored, clearing gives
// 00h and setting gives 04h, with the password field unchanged each time.
TEST(MbmcUnlockTest, TheOptionBitNeedsAStoredPassword) {
    MbmcRig rig("mbmc");
    rig.state.mbmc.memory[kConfigByte] = kOption;
    rig.start();
    EXPECT_EQ(setMbmcOption(rig.proto(), false), ErrorCode::kBmcFlashFailed);
    EXPECT_EQ(memoryWrites(rig.bmc()), 0u);
    EXPECT_EQ(rig.state.mbmc.memory[kConfigByte], kOption);
    // Already at the wanted value: no password needed, nothing written.
    EXPECT_EQ(setMbmcOption(rig.proto(), true), ErrorCode::kSuccess);
    EXPECT_EQ(memoryWrites(rig.bmc()), 0u);

    storePassword(rig.run(), "KWB");
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        EXPECT_EQ(setMbmcOption(rig.proto(), on), ErrorCode::kSuccess);
        EXPECT_EQ(rig.state.mbmc.memory[kConfigByte], on ? kOption : 0);
        EXPECT_EQ(rig.memory(kPasswordStart, 16), passwordField("KWB"));
    }
}

// The prefix 12h, 00h, 00h matches memory writes only, so the unlock's reads still answer but each
// write is refused. After 50 write attempts it fails, with bit 1 still set (06h).
TEST(MbmcUnlockTest, AConfigurationWriteThatNeverHoldsFailsAfterFiftyAttempts) {
    // Every memory write (read count 0) comes back with a completion code.
    sim::FaultRule rule;
    rule.kind = sim::FaultKind::CompletionCode;
    rule.netfn = 0x06;
    rule.cmd = kMasterWriteRead;
    rule.dataPrefix = {0x12, 0x00, 0x00};
    MbmcRig rig("mbmc", {rule});
    rig.start();
    EXPECT_EQ(unlockMbmc(rig.proto(), rig.lib()), ErrorCode::kBmcFlashFailed);
    EXPECT_EQ(memoryWrites(rig.bmc()), 50u);
    EXPECT_EQ(rig.state.mbmc.memory[kConfigByte], kOption | kProtected);
}

// testAccessPassword sends one Set User Password request with data 01h, 03h and the 16-byte field,
// and stores the field in the run whatever the answer. A rejection maps to kPasswordRejected: KWB
// passes on this rig, while KWC and the empty field do not.
TEST(MbmcUnlockTest, APasswordTestStoresThePasswordAndJudgesIt) {
    struct Case {
        const char* password;
        ErrorCode result;
    };
    for (const Case c :
         {Case{"KWB", ErrorCode::kSuccess}, Case{"KWC", ErrorCode::kPasswordRejected},
          Case{"", ErrorCode::kPasswordRejected}}) {
        SCOPED_TRACE(c.password);
        MbmcRig rig("mbmc");
        rig.start();
        const Bytes field = passwordField(c.password);
        std::array<std::uint8_t, 16> password{};
        std::copy(field.begin(), field.end(), password.begin());
        EXPECT_EQ(testAccessPassword(rig.proto(), password), c.result);
        EXPECT_TRUE(rig.run().password.given);
        EXPECT_EQ(storedPassword(rig.run()), field);
        ASSERT_EQ(rig.bmc().requests.size(), 1u);
        Bytes expected = {kNetFnApp, kSetUserPassword, 0x01, 0x03};
        expected.insert(expected.end(), field.begin(), field.end());
        EXPECT_EQ(rig.bmc().requests[0], expected);
        // A rejection is an answer, not a transport error to report.
        EXPECT_EQ(rig.out.text(), "");
    }
}

} // namespace
} // namespace pellam
