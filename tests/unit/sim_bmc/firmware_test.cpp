/*
 * Checks the simulated controller's firmware transfer mode. enterRequest builds 20h 00h followed
 * by the signature. Entering sets state.bmc.firmwareTransfer and the 80h bit in byte 2 of the 18h
 * 01h data, and other requests are refused until exit. A bad signature, or an exit without an
 * entry, is refused.
 */
#include "bmc_fixture.h"
#include "sim/bmc/firmware_transfer.h"

namespace sim::test {
namespace {

using SimBmcFirmwareTest = BmcFixture;

Bytes enterRequest() {
    return concat({0x20, 0x00},
                  Bytes(bmc::kFirmwareSignature.begin(), bmc::kFirmwareSignature.end()));
}

TEST_F(SimBmcFirmwareTest, SignatureIsFiveUpperCaseLetters) {
    for (const std::uint8_t c : bmc::kFirmwareSignature)
        EXPECT_TRUE(c >= 'A' && c <= 'Z') << c;
}

TEST_F(SimBmcFirmwareTest, EnterAndExitRoundTrip) {
    EXPECT_EQ(send(enterRequest()), (Bytes{0x24, 0x00, 0x00}));
    EXPECT_TRUE(state.bmc.firmwareTransfer);
    EXPECT_EQ(dataOf({0x18, 0x01}).at(2), 0x81);
    // Other requests wait until the controller leaves transfer mode.
    EXPECT_EQ(send({0x28, 0x40}), (Bytes{0x2C, 0x40, 0xD5}));
    EXPECT_EQ(send({0x20, 0x04}), (Bytes{0x24, 0x04, 0x00}));
    EXPECT_FALSE(state.bmc.firmwareTransfer);
    EXPECT_EQ(dataOf({0x18, 0x01}).at(2), 0x01);
    EXPECT_EQ(ccOf({0x28, 0x40}), 0x00);
}

TEST_F(SimBmcFirmwareTest, WrongSignatureStaysInNormalMode) {
    Bytes request = enterRequest();
    // Index 6 is the last of the five signature letters after the two command bytes, and flipping
    // 20h turns that upper-case letter into lower case.
    request[6] ^= 0x20; // lower case
    EXPECT_EQ(send(request), (Bytes{0x24, 0x00, 0xCC}));
    EXPECT_FALSE(state.bmc.firmwareTransfer);
}

TEST_F(SimBmcFirmwareTest, ExitOutsideTransferModeIsRefused) {
    EXPECT_EQ(send({0x20, 0x04}), (Bytes{0x24, 0x04, 0xD5}));
}

} // namespace
} // namespace sim::test
