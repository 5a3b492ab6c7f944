/*
 * Drives the BMC model's application commands and its general request checks with raw request
 * bytes, comparing whole replies or single fields. Each test fills the fixture's machine state
 * before its first send, which is what builds the model. A reply's first byte is the request's
 * NetFn/LUN byte plus 4, and its second echoes the command. Several tests end on changed() to show
 * that a refused or read-only request left the machine alone.
 */
#include "bmc_fixture.h"

namespace sim::test {
namespace {

using SimBmcAppTest = BmcFixture;

TEST_F(SimBmcAppTest, GetDeviceIdAnswersElevenBytesFromTheIdentity) {
    // The 24-bit value 0A0157h comes back low byte first as 57 01 0A, and 1234h as 34 12; after
    // the 1C 01 00 header that makes eleven data bytes.
    state.bmc = {0x21, 0x03, 0x02, 0x45, 0x51, 0x8F, 0x0A0157, 0x1234, false};
    EXPECT_EQ(send({0x18, 0x01}), (Bytes{0x1C, 0x01, 0x00, 0x21, 0x03, 0x02, 0x45, 0x51, 0x8F, 0x57,
                                         0x01, 0x0A, 0x34, 0x12}));
}

TEST_F(SimBmcAppTest, GetDeviceIdShowsTransferModeInFirmwareRevisionBit7) {
    state.bmc.firmwareMajor = 0x81; // bit 7 of the stored value is not the flag
    state.bmc.firmwareTransfer = false;
    // Data byte 2 is the firmware revision. With transfer off, the stored 81h loses bit 7 and
    // reads 01h; with transfer on, bit 7 comes from the flag and gives 81h.
    EXPECT_EQ(dataOf({0x18, 0x01}).at(2), 0x01);
    state.bmc.firmwareTransfer = true;
    EXPECT_EQ(dataOf({0x18, 0x01}).at(2), 0x81);
}

TEST_F(SimBmcAppTest, ReplyKeepsTheRequestLun) {
    // 1Bh is the App request byte 18h with LUN 3, so the expected 1Fh is the response byte 1Ch
    // with the same LUN.
    const Bytes reply = send({0x1B, 0x01});
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply[0], 0x1F);
}

TEST_F(SimBmcAppTest, UnknownCommandsAndNetFnsAnswerC1) {
    // The three requests are an unknown App command, an unknown NetFn (3Ch) and an unknown Storage
    // command. Adding 4 sets the response bit of an even NetFn, so for example 28h becomes 2Ch.
    for (const Bytes& request : {Bytes{0x18, 0x99}, Bytes{0x3C, 0x01}, Bytes{0x28, 0x13}}) {
        SCOPED_TRACE(hex(request));
        const Bytes reply = send(request);
        EXPECT_EQ(reply, (Bytes{static_cast<std::uint8_t>(request[0] + 4), request[1], 0xC1}));
    }
}

TEST_F(SimBmcAppTest, RequestWithoutCommandByteAnswersC7) {
    // With no command byte the reply still has its command slot, filled with 00h.
    EXPECT_EQ(send({0x18}), (Bytes{0x1C, 0x00, 0xC7}));
}

// Requests shorter or longer than their command takes are refused before
// anything happens.
TEST_F(SimBmcAppTest, LengthIsCheckedBeforeTheHandler) {
    const Bytes cases[] = {
        {0x18, 0x01, 0x00},                         // Get Device ID takes no data
        {0x28, 0x11, 0x00, 0x00},                   // Read FRU Data
        {0x28, 0x23, 0x00, 0x00, 0x00, 0x00, 0x00}, // Get SDR: 5 of 6 bytes
        {0x28, 0x27, 0x00, 0x00, 'C', 'L', 'R', 0xAA, 0x00},
        {0x28, 0x44, 0x00},                   // Add SEL Entry needs 16 bytes
        {0x18, 0x52, 0x03, 0xA0},             // Master Write-Read
        {0x18, 0x34, 0x00, 0x28, 0x18, 0xC0}, // Send Message: frame too short
        {0x20, 0x00, 'P', 'E', 'L', 'U'},     // firmware signature is 5 bytes
        {0x10, 0x13, 0x01, 0x00},             // Get PEF parameter
        {0x30, 0x02, 0x03, 0xC3, 0x00},       // Get LAN parameter
        {0x18, 0x47, 0x01},                   // Set User Password
    };
    for (const Bytes& request : cases) {
        SCOPED_TRACE(hex(request));
        EXPECT_EQ(send(request),
                  (Bytes{static_cast<std::uint8_t>(request[0] + 4), request[1], 0xC7}));
    }
    // None of the refused requests may have marked the machine changed, the one-byte Set User
    // Password included.
    EXPECT_FALSE(bmc().changed());
}

TEST_F(SimBmcAppTest, PasswordTestOnFullBmcComparesUserOnePassword) {
    state.userPassword = Bytes(16, 0);
    const Bytes secret{'s', 'e', 'c', 'r', 'e', 't'};
    // The stored password is 16 bytes: 'secret' and then zeros. The request below is padded the
    // same way so that it matches byte for byte.
    std::copy(secret.begin(), secret.end(), state.userPassword.begin());
    // Operation 03h on user 1 compares the 16 bytes that follow with the stored password.
    Bytes good{0x18, 0x47, 0x01, 0x03};
    Bytes password = secret;
    password.resize(16, 0);
    EXPECT_EQ(send(concat(good, password)), (Bytes{0x1C, 0x47, 0x00}));
    password[0] = 'S';
    // A change of case in one letter is enough for a mismatch, which is answered with 80h.
    EXPECT_EQ(send(concat(good, password)), (Bytes{0x1C, 0x47, 0x80}));
    EXPECT_EQ(ccOf(concat({0x18, 0x47, 0x02, 0x03}, password)), 0xCC); // only user 1
    // Fifteen password bytes are refused as a length error, before any compare.
    EXPECT_EQ(ccOf(concat({0x18, 0x47, 0x01, 0x03}, Bytes(15, 0))), 0xC7);
    EXPECT_FALSE(bmc().changed());
}

TEST_F(SimBmcAppTest, SetPasswordStoresItAndMarksChange) {
    Bytes password(16, 0);
    password[0] = 'x';
    // Operation 02h stores the 16 bytes, so the later 03h compare with the same bytes succeeds.
    EXPECT_EQ(ccOf(concat({0x18, 0x47, 0x01, 0x02}, password)), 0x00);
    EXPECT_EQ(state.userPassword, password);
    EXPECT_TRUE(bmc().changed());
    EXPECT_EQ(ccOf(concat({0x18, 0x47, 0x01, 0x03}, password)), 0x00);
}

TEST_F(SimBmcAppTest, GetMessageFlagsShowsNoMessageOnIdleBmc) {
    EXPECT_EQ(dataOf({0x18, 0x31}), (Bytes{0x00}));
    EXPECT_FALSE(bmc().messageWaiting());
}

} // namespace
} // namespace sim::test
