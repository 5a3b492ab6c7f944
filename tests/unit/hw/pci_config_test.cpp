/*
 * Tests PCI configuration mechanism #1 over FakePciPorts, which maps config addresses to dwords.
 * It checks how bus, device, function and register are packed into an address, and how the BIOS
 * word read picks either half of a dword or returns a status code. The fixture preloads three
 * dwords of device 00:1F.3.
 */
#include "fakes.h"
#include "hw/hw_bios.h"
#include "hw/pci_config.h"

#include <gtest/gtest.h>

namespace {

// q35's SMBus controller at 00:1F.3 as SeaBIOS leaves it.
struct Q35 : ::testing::Test {
    hwtest::FakePciPorts ports;
    hwtest::FakeMemory memory;
    hw::HwBios bios{ports, memory, ""};
    void SetUp() override {
        // Each key is pciConfigAddress(0, 31, 3, reg) for registers 00h, 04h and 20h.
        ports.config[0x8000FB00] = 0x29308086;
        ports.config[0x8000FB04] = 0x02800103;
        ports.config[0x8000FB20] = 0x00000701;
    }
};

TEST_F(Q35, ConfigAddressLayout) {
    // 80000000h | bus<<16 | device<<11 | function<<8 | (reg & FCh). For 0,31,3,20h that is F800h +
    // 300h + 20h = FB20h. For 12h,1,2,47h it is 120000h + 800h + 200h + 44h.
    EXPECT_EQ(hw::pciConfigAddress(0, 31, 3, 0x20), 0x8000FB20u);
    EXPECT_EQ(hw::pciConfigAddress(0x12, 1, 2, 0x47), 0x80120A44u);
    // Register 22h is rounded down to the dword at 20h.
    EXPECT_EQ(hw::pciReadConfigDword(ports, 0, 31, 3, 0x22), 0x00000701u);
}

TEST_F(Q35, BiosWordReadsEitherHalfOfTheDword) {
    struct Case {
        std::uint8_t device, function, reg;
        std::uint8_t status;
        std::uint16_t value;
    };
    // An even register selects the low or high half of its dword. An absent device reads FFFFh
    // with status 0. An odd register, device 32 or function 8 returns 87h and value 0.
    const Case cases[] = {
        {31, 3, 0x00, 0x00, 0x8086}, {31, 3, 0x02, 0x00, 0x2930}, {31, 3, 0x04, 0x00, 0x0103},
        {31, 3, 0x20, 0x00, 0x0701}, {31, 3, 0x22, 0x00, 0x0000}, {30, 0, 0x00, 0x00, 0xFFFF},
        {31, 3, 0x21, 0x87, 0x0000}, {32, 0, 0x00, 0x87, 0x0000}, {31, 8, 0x00, 0x87, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.device) << "." << int(c.function) << " reg "
                                        << std::hex << int(c.reg));
        auto word = bios.pciReadConfigWord(0, c.device, c.function, c.reg);
        EXPECT_EQ(word.status, c.status);
        EXPECT_EQ(word.value, c.value);
    }
}

TEST_F(Q35, NoMechanismOneMeansFunctionNotSupported) {
    // With mechanism #1 not decoded, the read returns 81h and leaves the value at 0.
    ports.decodesMechanismOne = false;
    auto word = bios.pciReadConfigWord(0, 31, 3, 0x20);
    EXPECT_EQ(word.status, 0x81);
    EXPECT_EQ(word.value, 0);
}

} // namespace
