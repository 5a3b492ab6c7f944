#include "bmc_fixture.h"

namespace sim::test {
namespace {

class SimBmcI2cTest : public BmcFixture {
  protected:
    void SetUp() override {
        state.i2c.push_back({0x03, 0xA0, "AT24C02", ramp(256)});
        state.i2c.push_back({0x05, 0x9E, "DS1624S", Bytes(256, 0xFF)});
    }
    const Bytes& at24() { return state.i2c[0].data; }
    const Bytes& ds1624() { return state.i2c[1].data; }
};

TEST_F(SimBmcI2cTest, At24c02ReadTakesTheOffsetAlone) {
    EXPECT_EQ(send({0x18, 0x52, 0x03, 0xA0, 0x04, 0x10}),
              (Bytes{0x1C, 0x52, 0x00, 0x10, 0x11, 0x12, 0x13}));
}

TEST_F(SimBmcI2cTest, Ds1624sTakesAccessMemoryCommandBeforeTheOffset) {
    EXPECT_EQ(dataOf({0x18, 0x52, 0x05, 0x9E, 0x00, 0x17, 0x20, 1, 2, 3}), Bytes{});
    EXPECT_EQ(dataOf({0x18, 0x52, 0x05, 0x9E, 0x04, 0x17, 0x1F}), (Bytes{0xFF, 1, 2, 3}));
    EXPECT_EQ(ccOf({0x18, 0x52, 0x05, 0x9E, 0x02, 0xAA}), 0xCC);
    EXPECT_TRUE(bmc().changed());
}

// A write that crosses an 8-byte boundary wraps to the start of its page,
// as the parts do; the loader therefore never sends one.
TEST_F(SimBmcI2cTest, PageWriteWrapsAtEightByteBoundary) {
    EXPECT_EQ(ccOf({0x18, 0x52, 0x03, 0xA0, 0x00, 0x16, 0xA1, 0xA2, 0xA3, 0xA4}), 0x00);
    EXPECT_EQ(Bytes(at24().begin() + 0x10, at24().begin() + 0x18),
              (Bytes{0xA3, 0xA4, 0x12, 0x13, 0x14, 0x15, 0xA1, 0xA2}));
    EXPECT_EQ(at24()[0x18], 0x18);
}

TEST_F(SimBmcI2cTest, PageAlignedWritesLandWhereAsked) {
    // An EEPROM write of 10 bytes from 12h goes out as 12h-17h and 18h-1Bh.
    EXPECT_EQ(ccOf({0x18, 0x52, 0x03, 0xA0, 0x00, 0x12, 1, 2, 3, 4, 5, 6}), 0x00);
    EXPECT_EQ(ccOf({0x18, 0x52, 0x03, 0xA0, 0x00, 0x18, 7, 8, 9, 10}), 0x00);
    EXPECT_EQ(dataOf({0x18, 0x52, 0x03, 0xA0, 0x0C, 0x11}),
              (Bytes{0x11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x1C}));
}

TEST_F(SimBmcI2cTest, SequentialReadCrossesPagesAndWrapsAtTheEnd) {
    EXPECT_EQ(dataOf({0x18, 0x52, 0x03, 0xA0, 0x04, 0xFE}), (Bytes{0xFE, 0xFF, 0x00, 0x01}));
    // Without a write part the read goes on from the current address.
    EXPECT_EQ(dataOf({0x18, 0x52, 0x03, 0xA0, 0x02}), (Bytes{0x02, 0x03}));
}

TEST_F(SimBmcI2cTest, PresenceCheckWithNothingToReadOrWrite) {
    EXPECT_EQ(send({0x18, 0x52, 0x03, 0xA0, 0x00}), (Bytes{0x1C, 0x52, 0x00}));
    EXPECT_EQ(send({0x18, 0x52, 0x15, 0xD0, 0x00}), (Bytes{0x1C, 0x52, 0x83}));
    state.i2c.push_back({0x15, 0xD0, "AT24C02", Bytes(256, 0)});
    EXPECT_EQ(send({0x18, 0x52, 0x15, 0xD0, 0x00}), (Bytes{0x1C, 0x52, 0x00}));
}

TEST_F(SimBmcI2cTest, Rejections) {
    struct Case {
        Bytes request;
        std::uint8_t cc;
    } const cases[] = {
        {{0x18, 0x52, 0x03, 0xA2, 0x01, 0x00}, 0x83}, // nobody at A2h
        {{0x18, 0x52, 0x04, 0xA0, 0x01, 0x00}, 0x83}, // A0h is on bus 03h
        {{0x18, 0x52, 0x03, 0xA0, 0x1E, 0x00}, 0xCA}, // reply over 32 bytes
        {{0x18, 0x52, 0x03, 0xA0}, 0xC7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.request));
        EXPECT_EQ(send(c.request), (Bytes{0x1C, 0x52, c.cc}));
    }
    EXPECT_EQ(at24(), ramp(256));
    EXPECT_EQ(ds1624(), Bytes(256, 0xFF));
    EXPECT_FALSE(bmc().changed());
}

TEST_F(SimBmcI2cTest, ReadsDoNotMarkChange) {
    dataOf({0x18, 0x52, 0x03, 0xA0, 0x08, 0x00});
    EXPECT_FALSE(bmc().changed());
}

} // namespace
} // namespace sim::test
