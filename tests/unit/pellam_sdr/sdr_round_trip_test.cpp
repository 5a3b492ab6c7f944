// A repository saved by /D SDR /S loads back through the SDR loader.
#include "../pellam_on_sim/sim_rig.h"
#include "sdr/sdr_display.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace pellam::test {
namespace {

Bytes withId(Bytes record, std::uint16_t id) {
    record[0] = static_cast<std::uint8_t>(id & 0xFF);
    record[1] = static_cast<std::uint8_t>(id >> 8);
    return record;
}

Bytes textRecord(std::uint8_t type, const Bytes& fields, std::string_view text) {
    Bytes record(5 + fields.size() + text.size(), 0);
    record[2] = 0x51;
    record[3] = type;
    record[4] = static_cast<std::uint8_t>(record.size() - 5);
    const auto body = std::copy(fields.begin(), fields.end(), record.begin() + 5);
    std::copy(text.begin(), text.end(), body);
    return record;
}

// The server's sensors and generic locators (the layouts the file keeps),
// plus records whose text needs care: a full sensor without ID string, an
// OEM record ending in a version, an ID with an apostrophe and a binary OEM
// body. Numbered from 1 as the repository numbers added records.
std::vector<Bytes> loadableRecords() {
    sim::MachineState preset;
    EXPECT_TRUE(sim::makePreset("server", preset));
    std::vector<Bytes> records;
    for (const Bytes& record : preset.sdr.records) {
        if (record[3] == 0x01 || record[3] == 0x02 || record[3] == 0x10)
            records.push_back(record);
    }
    Bytes noName(records.front().begin(), records.front().begin() + 48);
    noName[4] = 48 - 5;
    noName[47] = 0xC0;
    records.push_back(noName);
    records.push_back(textRecord(0xC0, {}, "OEM record v1.07"));
    // A generic locator's fields with a 4-character name.
    const auto locator = std::find_if(records.begin(), records.end(),
                                      [](const Bytes& record) { return record[3] == 0x10; });
    Bytes fields(locator->begin() + 5, locator->begin() + 15);
    fields.push_back(0xC4);
    records.push_back(textRecord(0x10, fields, "it's"));
    records.push_back(
        textRecord(0xC0, {0x57, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x0A, 0xC0}, ""));
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = withId(records[i], static_cast<std::uint16_t>(i + 1));
    return records;
}

sim::MachineState machineWith(std::vector<Bytes> records) {
    sim::MachineState state;
    EXPECT_TRUE(sim::makePreset("server", state));
    state.sdr.records = std::move(records);
    return state;
}

TEST(SdrRoundTrip, TheSavedFileWritesTheSameRecordsBack) {
    const std::vector<Bytes> records = loadableRecords();
    SimRig rig(machineWith(records));
    {
        SDRFile display(rig.lib(), rig.proto());
        ASSERT_EQ(displaySdrRepository(display, "OUT.SDR"), ErrorCode::kSuccess);
    }
    const std::string shown = rig.out.take();
    rig.state.sdr.records.clear();
    SDRFile loader(rig.lib(), rig.proto());
    EXPECT_EQ(loader.programSdrFile("OUT.SDR", {}), ErrorCode::kSuccess);
    const std::string loaded = rig.out.take();
    EXPECT_NE(loaded.find("SDR file was successfully written!\n\n"), std::string::npos) << loaded;
    EXPECT_EQ(rig.state.sdr.records, records);

    // And the display after the load is the display before it.
    SDRFile again(rig.lib(), rig.proto());
    ASSERT_EQ(displaySdrRepository(again, ""), ErrorCode::kSuccess);
    EXPECT_EQ(rig.out.text(), shown);
}

TEST(SdrRoundTrip, ARecordOfAnotherTypeStopsTheLoad) {
    std::vector<Bytes> records = loadableRecords();
    records.resize(2);
    records.push_back(withId(textRecord(0x12, Bytes(10, 0x00), "BMC"), 3));
    SimRig rig(machineWith(records));
    {
        SDRFile display(rig.lib(), rig.proto());
        ASSERT_EQ(displaySdrRepository(display, "OUT.SDR"), ErrorCode::kSuccess);
    }
    EXPECT_NE(rig.dos.contents("OUT.SDR").find("_SDR_TYPE\t12\r\n_REC_LEN\t0012\r\n\tHelp!\r\n"),
              std::string::npos);
    rig.out.take();
    SDRFile loader(rig.lib(), rig.proto());
    EXPECT_NE(loader.programSdrFile("OUT.SDR", {}), ErrorCode::kSuccess);
    EXPECT_NE(rig.out.text().find("Error, invalid Sensor Data Record found, number 3\n"),
              std::string::npos)
        << rig.out.text();
    EXPECT_EQ(rig.state.sdr.records, records) << "nothing was written";
}

} // namespace
} // namespace pellam::test
