/*
 * Tests the simulated controller in Mbmc interface mode, where a 800h-byte memory holds a
 * configuration byte at 3Ah and a 16-byte password at 3Bh-4Ah. SetUp writes 07h there, and its bit
 * 1 keeps the memory protected: writes, reads that touch the password and the C0h 20h 01h password
 * read are all refused. Protection lasts until the 18h 47h password test passes and bit 1 is
 * cleared. The memory helper wraps each access in a Master Write-Read to bus 12h, slave 00h.
 */
#include "bmc_fixture.h"
#include "sim/bmc/firmware_transfer.h"

namespace sim::test {
namespace {

const Bytes kPassword = [] {
    Bytes password(16, 0);
    password[0] = 'K';
    password[1] = 'W';
    password[2] = 'B';
    return password;
}();

class SimBmcMbmcTest : public BmcFixture {
  protected:
    void SetUp() override {
        state.interface = InterfaceKind::Mbmc;
        state.mbmc.memory = Bytes(0x800, 0x00);
        state.mbmc.memory[0x3A] = 0x07; // option, protection and read-back bits
        std::copy(kPassword.begin(), kPassword.end(), state.mbmc.memory.begin() + 0x3B);
    }
    // Master Write-Read to bus 12h slave 00h: read count, address LS byte
    // first, data to write.
    static Bytes memory(std::uint8_t readCount, std::uint16_t address, const Bytes& data = {}) {
        // Address 0100h goes out as 00h 01h. A read count of 0 with data is a write, and a count
        // with no data is a read.
        return concat({0x18, 0x52, 0x12, 0x00, readCount, static_cast<std::uint8_t>(address),
                       static_cast<std::uint8_t>(address >> 8)},
                      data);
    }
    static Bytes testPassword(const Bytes& password) {
        return concat({0x18, 0x47, 0x01, 0x03}, password);
    }
};

TEST_F(SimBmcMbmcTest, ConfigurationByteReadsThroughMasterWriteRead) {
    EXPECT_EQ(send({0x18, 0x52, 0x12, 0x00, 0x01, 0x3A, 0x00}), (Bytes{0x1C, 0x52, 0x00, 0x07}));
}

// While bit 1 of 3Ah is set, any read whose range reaches 3Bh-4Ah is refused. So 4 bytes from 38h
// fail, but 3 bytes from 38h return 00h 00h 07h, and nothing is marked changed.
TEST_F(SimBmcMbmcTest, ProtectedMemoryRefusesWritesAndPasswordReads) {
    EXPECT_EQ(send(memory(0, 0x0100, {0x11})), (Bytes{0x1C, 0x52, 0xD4}));
    EXPECT_EQ(ccOf(memory(0, 0x003A, {0x05})), 0xD4);
    EXPECT_EQ(ccOf(memory(4, 0x0038)), 0xD4);            // runs into 3Bh
    EXPECT_EQ(ccOf(memory(1, 0x004A)), 0xD4);            // last password byte
    EXPECT_EQ(ccOf({0xC0, 0x20, 0x01}), 0xD4);           // OEM password read
    EXPECT_EQ(dataOf(memory(1, 0x004B)), (Bytes{0x00})); // just past it
    EXPECT_EQ(dataOf(memory(3, 0x0038)), (Bytes{0x00, 0x00, 0x07}));
    EXPECT_EQ(state.mbmc.memory[0x100], 0x00);
    EXPECT_FALSE(bmc().changed());
}

TEST_F(SimBmcMbmcTest, WrongPasswordFailsTestWith80) {
    Bytes wrong = kPassword;
    wrong[2] = 'C';
    EXPECT_EQ(send(testPassword(wrong)), (Bytes{0x1C, 0x47, 0x80}));
    EXPECT_EQ(send(testPassword(Bytes(16, 0))), (Bytes{0x1C, 0x47, 0x80}));
    EXPECT_EQ(ccOf(memory(0, 0x0100, {0x11})), 0xD4);
}

// The unlock sequence: test the password, then write the configuration byte
// with bit 1 cleared and the password after it; the relock sets bit 1 again.
TEST_F(SimBmcMbmcTest, UnlockWriteAndRelock) {
    // Once the test passes, writing 05h (bit 1 clear) with the password after it is accepted and
    // unlocks the memory.
    EXPECT_EQ(send(testPassword(kPassword)), (Bytes{0x1C, 0x47, 0x00}));
    EXPECT_EQ(ccOf(memory(0, 0x003A, concat({0x05}, kPassword))), 0x00);
    EXPECT_EQ(dataOf(memory(1, 0x003A)), (Bytes{0x05}));
    EXPECT_EQ(dataOf({0xC0, 0x20, 0x01}), kPassword);
    EXPECT_EQ(ccOf(memory(0, 0x01FC, {1, 2, 3, 4, 5, 6, 7, 8})), 0x00);
    EXPECT_EQ(dataOf(memory(8, 0x01FC)), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // Writing 07h with the password sets bit 1 again, so the write and the password read are
    // refused once more.
    EXPECT_EQ(ccOf(memory(0, 0x003A, concat({0x07}, kPassword))), 0x00);
    EXPECT_EQ(ccOf(memory(0, 0x0100, {0x11})), 0xD4);
    EXPECT_EQ(ccOf({0xC0, 0x20, 0x01}), 0xD4);
    EXPECT_TRUE(bmc().changed());
}

TEST_F(SimBmcMbmcTest, UnprotectedMemoryNeedsNoPassword) {
    state.mbmc.memory[0x3A] = 0x05;
    // With bit 1 clear, the password read returns all 16 bytes and needs no prior test.
    EXPECT_EQ(send({0xC0, 0x20, 0x01}), concat({0xC4, 0x20, 0x00}, kPassword));
    EXPECT_EQ(ccOf(memory(0, 0x0200, {0xEE})), 0x00);
    EXPECT_EQ(state.mbmc.memory[0x200], 0xEE);
}

// Two bytes from 7FFh would pass the end of the 800h-byte memory. A one-byte address lacks its
// high byte.
TEST_F(SimBmcMbmcTest, MemoryRejections) {
    state.mbmc.memory[0x3A] = 0x05;
    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t cc;
    } const cases[] = {
        {"read past the end", memory(2, 0x07FF), 0xC9},
        {"write past the end", memory(0, 0x07FF, {1, 2}), 0xC9},
        {"address of one byte", {0x18, 0x52, 0x12, 0x00, 0x01, 0x3A}, 0xC7},
        {"OEM password read selector", {0xC0, 0x20, 0x02}, 0xCC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ccOf(c.request), c.cc);
    }
    // A read count of 0 with no address and no data is still answered with success.
    EXPECT_EQ(send({0x18, 0x52, 0x12, 0x00, 0x00}), (Bytes{0x1C, 0x52, 0x00}));
}

// 18h 47h 01h 02h sets the password. It is refused while locked, and after a successful test it is
// stored at 3Bh-4Ah.
TEST_F(SimBmcMbmcTest, SetPasswordOnProtectedMbmcIsRefused) {
    Bytes other(16, 0x31);
    EXPECT_EQ(ccOf(concat({0x18, 0x47, 0x01, 0x02}, other)), 0xD4);
    ASSERT_EQ(ccOf(testPassword(kPassword)), 0x00);
    EXPECT_EQ(ccOf(concat({0x18, 0x47, 0x01, 0x02}, other)), 0x00);
    EXPECT_EQ(Bytes(state.mbmc.memory.begin() + 0x3B, state.mbmc.memory.begin() + 0x4B), other);
}

TEST_F(SimBmcMbmcTest, SmbusAccessSwitches) {
    EXPECT_EQ(send({0xC0, 0x25, 0x01}), (Bytes{0xC4, 0x25, 0x00}));
    EXPECT_EQ(send({0xC0, 0x25, 0x00}), (Bytes{0xC4, 0x25, 0x00}));
    EXPECT_EQ(send({0xC0, 0x25, 0x02}), (Bytes{0xC4, 0x25, 0xCC}));
    EXPECT_EQ(send({0xC0, 0x25}), (Bytes{0xC4, 0x25, 0xC7}));
}

// These calls go straight to the controller, not through send. A wrong key leaves transfer mode
// off, and only kMbmcTransferExit, not 31h 07h, leaves it.
TEST_F(SimBmcMbmcTest, FirmwareTransferOverSmbusHostCommands) {
    bmc().firmwareTransferCommand(bmc::kTransferEnterHostCommand,
                                  std::array<std::uint8_t, 4>{0, 0, 0, 0});
    EXPECT_FALSE(state.bmc.firmwareTransfer);
    bmc().firmwareTransferCommand(bmc::kTransferEnterHostCommand, bmc::kMbmcTransferKey);
    EXPECT_TRUE(state.bmc.firmwareTransfer);
    EXPECT_EQ(dataOf({0x18, 0x01}).at(2) & 0x80, 0x80);
    bmc().firmwareTransferCommand(bmc::kTransferExitHostCommand,
                                  std::array<std::uint8_t, 2>{0x31, 0x07});
    EXPECT_TRUE(state.bmc.firmwareTransfer);
    bmc().firmwareTransferCommand(bmc::kTransferExitHostCommand, bmc::kMbmcTransferExit);
    EXPECT_FALSE(state.bmc.firmwareTransfer);
    EXPECT_EQ(dataOf({0x18, 0x01}).at(2) & 0x80, 0x00);
}

} // namespace
} // namespace sim::test
