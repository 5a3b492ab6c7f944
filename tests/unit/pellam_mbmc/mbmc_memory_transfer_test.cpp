/*
 * Checks the mBMC memory access and the firmware-transfer and SMBus-access switches on the
 * simulated board. Each test compares the requests the recording controller received, the SMBus
 * block writes or the simulated time against what is expected. Memory reads and writes go as
 * Master Write-Read requests whose data are bus 12h, slave 00h, a read count, the address low byte
 * first, and then any bytes written. A write is followed by a read-back. Each test builds a fresh
 * rig, sets `state` before start() where it matters, and calls through proto().
 */
#include "mbmc_rig.h"

namespace pellam {
namespace {

using test::Bytes;
using test::kConfigByte;
using test::MbmcRig;

// Recorded requests begin with the NetFn shifted left two bits with the LUN below, so App NetFn
// 06h shows as 18h here. Fault rules match the bare NetFn and use 06h.
constexpr std::uint8_t kNetFnApp = 0x18;
constexpr std::uint8_t kMasterWriteRead = 0x52;
constexpr std::uint8_t kNetFnFirmware = 0x20; // NetFn 08h, LUN 0

// The write tests count and compare only these requests, taking the write as the first and its
// read-back as the second.
std::vector<Bytes> masterWriteReads(const test::RecordingBmc& bmc) {
    return bmc.matching(kNetFnApp, kMasterWriteRead);
}

TEST(MbmcMemoryTest, ReadsComeFromTheMbmcMemory) {
    MbmcRig rig("mbmc");
    rig.start();
    Bytes buffer(8, 0);
    std::uint8_t cc = 0xFF;
    ASSERT_EQ(
        mbmcMemoryAccess(rig.proto(), 0x0001, buffer, MemoryAccess::Read, 4, cc, ReadBack::Whole),
        ErrorCode::kSuccess);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), rig.memory(0x0001, 4));
    ASSERT_EQ(rig.bmc().requests.size(), 1u);
    // A 4-byte read at 0001h is a single request: read count 04h, then the address as 01h, 00h,
    // with no data written.
    EXPECT_EQ(rig.bmc().requests[0],
              (Bytes{kNetFnApp, kMasterWriteRead, 0x12, 0x00, 0x04, 0x01, 0x00}));
}

// Address 0000h is the first byte of the memory like any other.
TEST(MbmcMemoryTest, AddressZeroIsReadable) {
    MbmcRig rig("mbmc");
    rig.start();
    Bytes buffer(4, 0xEE);
    std::uint8_t cc = 0xFF;
    ASSERT_EQ(
        mbmcMemoryAccess(rig.proto(), 0x0000, buffer, MemoryAccess::Read, 4, cc, ReadBack::Whole),
        ErrorCode::kSuccess);
    EXPECT_EQ(cc, 0);
    EXPECT_EQ(buffer, rig.memory(0x0000, 4));
}

// Each case breaks one argument rule: the buffer must not be empty, the count must be from 1 to
// 17, and the buffer must be at least as long as the count. Both directions must fail with
// kBmcFlashFailed before any request reaches the controller.
TEST(MbmcMemoryTest, BadArgumentsFailAtOnce) {
    struct Case {
        const char* name;
        std::uint16_t address;
        std::size_t bufferSize;
        std::size_t count;
    };
    // Buffer sizes are picked so that only the named rule is broken, e.g. an 18-byte buffer for a
    // count of 18.
    for (const Case c :
         {Case{"no buffer", 0x3A, 0, 1}, Case{"no count", 0x3A, 17, 0},
          Case{"count above 17", 0x3A, 18, 18}, Case{"buffer shorter than count", 0x3A, 2, 3}}) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("mbmc");
        rig.start();
        Bytes buffer(c.bufferSize, 0);
        std::uint8_t cc = 0;
        for (const MemoryAccess access : {MemoryAccess::Read, MemoryAccess::Write})
            EXPECT_EQ(mbmcMemoryAccess(rig.proto(), c.address, buffer, access, c.count, cc,
                                       ReadBack::Whole),
                      ErrorCode::kBmcFlashFailed);
        EXPECT_TRUE(rig.bmc().requests.empty());
    }
}

// The write request always has read count 0 followed by the bytes themselves. SkipPassword then
// reads back one byte even after 17 bytes at 3Ah, while Whole reads back the full count.
TEST(MbmcMemoryTest, AWriteIsReadBackAndShortVerifyReadsOnlyTheFirstByte) {
    struct Case {
        const char* name;
        std::uint16_t address;
        std::size_t count;
        ReadBack how;
        std::uint8_t readBack;
    };
    for (const Case c : {Case{"17 bytes, short verify", 0x3A, 17, ReadBack::SkipPassword, 1},
                         Case{"4 bytes, full verify", 0x0100, 4, ReadBack::Whole, 4}}) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("mbmc");
        rig.state.mbmc.memory[kConfigByte] = 0x00; // unprotected
        rig.start();
        Bytes buffer(c.count);
        // Bytes 41h, 42h, ... make a byte that lands at the wrong address show up in the
        // comparison.
        for (std::size_t i = 0; i < c.count; ++i)
            buffer[i] = static_cast<std::uint8_t>(0x41 + i);
        std::uint8_t cc = 0xFF;
        ASSERT_EQ(mbmcMemoryAccess(rig.proto(), c.address, buffer, MemoryAccess::Write, c.count, cc,
                                   c.how),
                  ErrorCode::kSuccess);
        EXPECT_EQ(rig.memory(c.address, c.count), buffer);
        const std::vector<Bytes> sent = masterWriteReads(rig.bmc());
        ASSERT_EQ(sent.size(), 2u);
        Bytes write = {kNetFnApp,
                       kMasterWriteRead,
                       0x12,
                       0x00,
                       0x00,
                       static_cast<std::uint8_t>(c.address & 0xFF),
                       static_cast<std::uint8_t>(c.address >> 8)};
        write.insert(write.end(), buffer.begin(), buffer.end());
        EXPECT_EQ(sent[0], write);
        EXPECT_EQ(sent[1], (Bytes{kNetFnApp, kMasterWriteRead, 0x12, 0x00, c.readBack,
                                  static_cast<std::uint8_t>(c.address & 0xFF),
                                  static_cast<std::uint8_t>(c.address >> 8)}));
    }
}

TEST(MbmcMemoryTest, AMismatchingReadBackRestartsTheWrite) {
    // The first two read-backs answer with a completion code: the write is
    // sent three times in all.
    sim::FaultRule rule;
    rule.kind = sim::FaultKind::CompletionCode;
    rule.netfn = 0x06;
    rule.cmd = kMasterWriteRead;
    rule.dataPrefix = {0x12, 0x00, 0x01};
    rule.times = 2;
    MbmcRig rig("mbmc", {rule});
    rig.state.mbmc.memory[kConfigByte] = 0x00;
    rig.start();
    Bytes buffer = {0x5A};
    std::uint8_t cc = 0;
    EXPECT_EQ(
        mbmcMemoryAccess(rig.proto(), 0x0200, buffer, MemoryAccess::Write, 1, cc, ReadBack::Whole),
        ErrorCode::kSuccess);
    // Three attempts of a write plus its read-back make 6 requests. The rule's 01h read count
    // matches the read-backs only, because the write carries read count 0.
    EXPECT_EQ(masterWriteReads(rig.bmc()).size(), 6u);
    EXPECT_EQ(rig.memory(0x0200, 1), buffer);
}

// Each call first sends the device-ID request. When the controller is already in the wanted mode,
// no enter or exit command follows and the mode flag keeps its value.
TEST(FirmwareTransferTest, AControllerAlreadyInTheWantedModeGetsNothing) {
    struct Case {
        const char* name;
        bool inTransfer;
        bool enter;
    };
    for (const Case c : {Case{"enter while in transfer mode", true, true},
                         Case{"exit while not in transfer mode", false, false}}) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("server");
        rig.state.bmc.firmwareTransfer = c.inTransfer;
        rig.start();
        const ErrorCode result = c.enter ? enterFirmwareTransferMode(rig.proto())
                                         : exitFirmwareTransferMode(rig.proto());
        EXPECT_EQ(result, ErrorCode::kSuccess);
        // Only the Get Device ID test.
        ASSERT_EQ(rig.bmc().requests.size(), 1u);
        EXPECT_EQ(rig.bmc().requests[0], (Bytes{0x18, 0x01}));
        EXPECT_EQ(rig.state.bmc.firmwareTransfer, c.inTransfer);
    }
}

// Over the server rig a cycle is an enter and then an exit, each preceded by the device-ID
// request. The enter is command 00h of NetFn 08h carrying the five-character signature; the exit
// is command 04h.
TEST(FirmwareTransferTest, ACycleOverKcsEntersWithTheSignatureAndLeaves) {
    MbmcRig rig("server");
    rig.start();
    const double before = rig.elapsedMs();
    EXPECT_EQ(cycleFirmwareTransferMode(rig.proto()), ErrorCode::kSuccess);
    EXPECT_FALSE(rig.state.bmc.firmwareTransfer);
    const std::vector<Bytes> expected = {{0x18, 0x01},
                                         {kNetFnFirmware, 0x00, 'P', 'E', 'L', 'U', 'P'},
                                         {0x18, 0x01},
                                         {kNetFnFirmware, 0x04}};
    EXPECT_EQ(rig.bmc().requests, expected);
    // 50 ms after each command, 500 ms between, 1000 ms after.
    EXPECT_GE(rig.elapsedMs() - before, 1600.0);
}

// On the mBMC rig the same cycle goes out as SMBus block writes of host commands, and the 7700 ms
// floor is 6000 + 200 + 500 + 1000 from the delays listed below.
TEST(FirmwareTransferTest, ACycleOnTheMbmcUsesTheSmbusCommands) {
    MbmcRig rig("mbmc");
    rig.start();
    const double before = rig.elapsedMs();
    EXPECT_EQ(cycleFirmwareTransferMode(rig.proto()), ErrorCode::kSuccess);
    // Host command 30h with the key, then 33h with the exit bytes; nothing
    // goes to the controller as a request.
    const std::vector<Bytes> expected = {{0x30, 0x46, 0x57, 0x55, 0x50}, {0x33, 0x31, 0x07, 0x00}};
    EXPECT_EQ(rig.ports().smbusWrites, expected);
    EXPECT_TRUE(rig.bmc().requests.empty());
    // The command mode is back at Request once the cycle is over.
    EXPECT_EQ(rig.proto().state().smbusCommandMode, SmbusCommandMode::Request);
    // Two 3000-tick settles, 100 ms after each command, 500 + 1000 ms.
    EXPECT_GE(rig.elapsedMs() - before, 7700.0);
}

// The commands have no reply after them: each must reach the mBMC whole
// when it is sent, not when some later transfer starts.
TEST(FirmwareTransferTest, TheMbmcGetsEachCommandAtOnce) {
    // transferCommands holds what has reached the mBMC so far, so checking it right after each
    // call shows that the command arrived during that call.
    MbmcRig rig("mbmc");
    rig.start();
    ASSERT_EQ(enterFirmwareTransferMode(rig.proto()), ErrorCode::kSuccess);
    EXPECT_EQ(rig.bmc().transferCommands, (std::vector<Bytes>{{0x30, 0x46, 0x57, 0x55, 0x50}}));
    EXPECT_TRUE(rig.state.bmc.firmwareTransfer);
    ASSERT_EQ(exitFirmwareTransferMode(rig.proto()), ErrorCode::kSuccess);
    EXPECT_EQ(rig.bmc().transferCommands,
              (std::vector<Bytes>{{0x30, 0x46, 0x57, 0x55, 0x50}, {0x33, 0x31, 0x07, 0x00}}));
    EXPECT_FALSE(rig.state.bmc.firmwareTransfer);
}

// The rule leaves the enter, command 00h of NetFn 08h, unanswered every time, so the enter gives
// up after three sends. The cycle that follows then never sends the exit command 04h.
TEST(FirmwareTransferTest, AnEnterThatNeverGetsThroughIsTriedThreeTimes) {
    sim::FaultRule rule;
    rule.kind = sim::FaultKind::NoAnswer;
    rule.netfn = 0x08;
    rule.cmd = 0x00;
    MbmcRig rig("server", {rule});
    rig.start();
    const QuietTransport quiet(rig.proto().state());
    EXPECT_NE(enterFirmwareTransferMode(rig.proto()), ErrorCode::kSuccess);
    EXPECT_EQ(rig.bmc().count(kNetFnFirmware, 0x00), 3u);
    // The cycle stops at a failed enter.
    rig.bmc().requests.clear();
    EXPECT_NE(cycleFirmwareTransferMode(rig.proto()), ErrorCode::kSuccess);
    EXPECT_EQ(rig.bmc().count(kNetFnFirmware, 0x04), 0u);
}

// The OEM request is NetFn 30h (C0h once shifted), command 25h, with one data byte: 01h to enable,
// 00h to disable. A completion code becomes kBmcFlashFailed, and the single recorded request shows
// that no retry is made.
TEST(SmbusAccessTest, TheSwitchesSendTheirOemRequest) {
    struct Case {
        const char* name;
        bool enable;
        bool fault;
        ErrorCode result;
    };
    for (const Case c : {Case{"enable", true, false, ErrorCode::kSuccess},
                         Case{"disable", false, false, ErrorCode::kSuccess},
                         Case{"enable refused", true, true, ErrorCode::kBmcFlashFailed},
                         Case{"disable refused", false, true, ErrorCode::kBmcFlashFailed}}) {
        SCOPED_TRACE(c.name);
        std::vector<sim::FaultRule> faults;
        if (c.fault) {
            sim::FaultRule rule;
            rule.kind = sim::FaultKind::CompletionCode;
            rule.netfn = 0x30;
            rule.cmd = 0x25;
            faults.push_back(rule);
        }
        MbmcRig rig("server", faults);
        rig.start();
        EXPECT_EQ(c.enable ? enableSmbusAccess(rig.proto()) : disableSmbusAccess(rig.proto()),
                  c.result);
        ASSERT_EQ(rig.bmc().requests.size(), 1u);
        EXPECT_EQ(rig.bmc().requests[0],
                  (Bytes{0xC0, 0x25, static_cast<std::uint8_t>(c.enable ? 0x01 : 0x00)}));
    }
}

} // namespace
} // namespace pellam
