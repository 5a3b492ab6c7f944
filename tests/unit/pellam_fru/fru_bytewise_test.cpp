/*
 * Checks the byte-at-a-time path that reads and writes FRU data behind the backplane satellite
 * controller, where each byte goes out as its own App Send Message request. Two targets are built
 * from the simulated machine state: the controller's own FRU on bus 0 and an EEPROM at A2h on its
 * private bus 03h. Reads print a progress line for each group of eight bytes and stop after four
 * failed attempts at one byte. Writes read each byte back and pause between attempts, and on
 * failure they leave the part unchanged and report zero bytes.
 */
#include "fru_sim_rig.h"

namespace pellam {
namespace {

using sim::FaultKind;
using test::Bytes;
using test::FruSimRig;

constexpr std::uint8_t kApp = 0x18;
constexpr std::uint8_t kSendMessage = 0x34;

// Copies count bytes from offset; the caller keeps offset + count within bytes.
Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// The backplane controller's own FRU (controller 20h, device address = the
// satellite's IPMB address).
FruTarget satelliteFru(const sim::MachineState& state) {
    FruTarget target;
    target.nvsType = NvsType::ImbDevice;
    target.bus = 0x00;
    target.controller = 0x20;
    target.addresses[0] = state.ipmb.at(0).address;
    return target;
}

// The EEPROM on the backplane controller's private bus 03h.
FruTarget satelliteEeprom(const sim::MachineState& state) {
    FruTarget target;
    target.nvsType = NvsType::ImbDevice;
    target.bus = 0x03;
    target.controller = state.ipmb.at(0).address;
    target.addresses[0] = 0xA2;
    return target;
}

TEST(ByteWiseRead, OneBridgedRequestPerByteInGroupsOfEight) {
    for (const bool eeprom : {false, true}) {
        SCOPED_TRACE(eeprom ? "EEPROM behind the controller" : "controller's FRU");
        FruSimRig rig;
        sim::Satellite& backplane = rig.state.ipmb.at(0);
        // A known byte inside the range read keeps the EEPROM comparison from passing on blank
        // contents.
        backplane.i2c.at(0).data[0x05] = 0x3C;
        const FruTarget target = eeprom ? satelliteEeprom(rig.state) : satelliteFru(rig.state);
        const Bytes& stored = eeprom ? backplane.i2c.at(0).data : backplane.fru.at(0).data;
        // One spare byte after the ten read holds the terminator the reader writes.
        Bytes buffer(11);
        // Reading ten bytes from offset 2 sends ten requests. Progress lines cover eight bytes
        // each from the start offset, 2-9 and then A-B, and a carriage return, 54 spaces and
        // another carriage return wipe them.
        ASSERT_EQ(rig.access().ReadFruBytes(target, 0x02, buffer, 10), ErrorCode::kSuccess);
        EXPECT_EQ(slice(buffer, 0, 10), slice(stored, 0x02, 10));
        EXPECT_EQ(rig.bmc().matching(kApp, kSendMessage).size(), 10U);
        EXPECT_EQ(rig.out.text(), "Reading FRU bytes   2 -   9          \r"
                                  "Reading FRU bytes   A -   B          \r\r" +
                                      std::string(54, ' ') + "\r");
    }
}

TEST(ByteWiseRead, FailedByteEndsTheRunAfterFourAttempts) {
    // Every Send Message answer carries a failing completion code, and the quiet transport keeps
    // the messages off the console.
    FruSimRig rig({test::faultRule(FaultKind::CompletionCode, 0x06, kSendMessage)});
    const QuietTransport quiet(rig.proto().state());
    Bytes buffer(5);
    EXPECT_EQ(rig.access().ReadFruBytes(satelliteFru(rig.state), 0, buffer, 4),
              ErrorCode::kAlreadyReported);
    EXPECT_EQ(rig.bmc().matching(kApp, kSendMessage).size(), 4U);
}

TEST(ByteWiseWrite, WritesAndReadsBackEachByte) {
    FruSimRig rig;
    const Bytes bytes = {0x11, 0x22, 0x33};
    const double start = rig.elapsedMs();
    EXPECT_EQ(rig.access().WriteFruBytes(satelliteEeprom(rig.state), 0x40, bytes), 3);
    EXPECT_EQ(slice(rig.state.ipmb.at(0).i2c.at(0).data, 0x40, 3), bytes);
    // A write and a read-back per byte, 20 ms after each write.
    EXPECT_EQ(rig.bmc().matching(kApp, kSendMessage).size(), 6U);
    // Three bytes take at least three 20 ms pauses but stay under three times the 400 ms second
    // pause.
    EXPECT_GE(rig.elapsedMs() - start, 3 * 20.0);
    EXPECT_LT(rig.elapsedMs() - start, 3 * 400.0);
}

TEST(ByteWiseWrite, ControllerFruTakesWriteFruData) {
    FruSimRig rig;
    const Bytes bytes = {0xA1, 0xB2};
    // A write to the controller's own FRU lands in its FRU data, not in the I2C part.
    EXPECT_EQ(rig.access().WriteFruBytes(satelliteFru(rig.state), 0x10, bytes), 2);
    EXPECT_EQ(slice(rig.state.ipmb.at(0).fru.at(0).data, 0x10, 2), bytes);
}

TEST(ByteWiseWrite, BmcFruOnBusFEhIsWrittenByteWise) {
    FruSimRig rig;
    FruTarget target = satelliteFru(rig.state);
    target.bus = 0xFE;
    EXPECT_EQ(rig.access().WriteFruBytes(target, 0x10, Bytes{0x01, 0x02}), 2);
    // Two bytes, each written and then read back, make four Send Message requests.
    EXPECT_EQ(rig.bmc().matching(kApp, kSendMessage).size(), 4U);
}

// The attempt budget and the pauses between attempts, in virtual time.
TEST(ByteWiseWrite, AttemptBudgetAndPauses) {
    struct Case {
        std::string name;
        bool sendsFail;
        bool quiet;
        std::size_t sends; // Send Message requests
        double pausesMs;   // at least
        double beforeMs;   // and below
    };
    const std::vector<Case> cases = {
        // Read-back keeps differing, every send succeeds: four writes, each
        // followed by a read-back. Each attempt stands on its own answer
        // (the latch of the one before does not condemn it), quiet or not.
        {"read-back wrong, quiet", false, true, 8, 20 + 400 + 8000 + 8000, 20000},
        {"read-back wrong", false, false, 8, 20 + 400 + 8000 + 8000, 20000},
        {"sends fail", true, false, 2, 20 + 400, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<sim::FaultRule> faults;
        if (c.sendsFail)
            faults.push_back(test::faultRule(FaultKind::CompletionCode, 0x06, kSendMessage));
        FruSimRig rig(faults);
        // Write protection makes every read-back differ from the byte written.
        rig.state.ipmb.at(0).i2c.at(0).writeProtected = true;
        std::optional<QuietTransport> quiet;
        if (c.quiet)
            quiet.emplace(rig.proto().state());
        const Bytes before = rig.state.ipmb.at(0).i2c.at(0).data;
        const double start = rig.elapsedMs();
        EXPECT_EQ(rig.access().WriteFruBytes(satelliteEeprom(rig.state), 0x40, Bytes{0x11, 0x22}),
                  0);
        const double took = rig.elapsedMs() - start;
        EXPECT_EQ(rig.bmc().matching(kApp, kSendMessage).size(), c.sends);
        EXPECT_GE(took, c.pausesMs);
        EXPECT_LT(took, c.beforeMs);
        EXPECT_NE(rig.out.text().find("Error, in verifying write to EEPROM device\n"),
                  std::string::npos);
        // In every case nothing is written: the part keeps its old contents and 0 is returned.
        EXPECT_EQ(rig.state.ipmb.at(0).i2c.at(0).data, before);
    }
}

} // namespace
} // namespace pellam
