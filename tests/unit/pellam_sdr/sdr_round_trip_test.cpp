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

TEST(SdrRoundTrip, RecordsOfOtherTypesKeepTheirBytes) {
    std::vector<Bytes> records = loadableRecords();
    records.resize(2);
    // A management controller locator, an entity association whose last
    // byte is C0h, and a FRU locator shorter than one 16-byte piece.
    records.push_back(withId(textRecord(0x12, Bytes(10, 0x00), "BMC"), 3));
    records.push_back(withId(textRecord(0x08, {0x07, 0x01, 0x00, 0x0A, 0x01, 0xC0}, ""), 4));
    records.push_back(withId(textRecord(0x11, {0x20, 0x00}, "F"), 5));
    SimRig rig(machineWith(records));
    {
        SDRFile display(rig.lib(), rig.proto());
        ASSERT_EQ(displaySdrRepository(display, "OUT.SDR"), ErrorCode::kSuccess);
    }
    const std::string saved = rig.dos.contents("OUT.SDR");
    EXPECT_EQ(saved.find("Help!"), std::string::npos);
    EXPECT_NE(saved.find("_SDR_TYPE\t08\r\n_REC_LEN\t000B\r\n\t0400\t\t// Record ID\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("\tC0#\t\t// Record Data\r\n\r\n_SDR_TYPE\t11\r\n"), std::string::npos);
    rig.state.sdr.records.clear();
    rig.out.take();
    SDRFile loader(rig.lib(), rig.proto());
    EXPECT_EQ(loader.programSdrFile("OUT.SDR", {}), ErrorCode::kSuccess) << rig.out.text();
    EXPECT_EQ(rig.state.sdr.records, records);
}

// After a display without a description file the save's header is format
// 1.40 with version 0.90, which turns new-format mode off: the read-back
// then asks 16 bytes of each record, and a shorter record comes back whole
// and short.
TEST(SdrRoundTrip, RecordsShorterThanOnePieceVerifyWithoutNewFormat) {
    const std::vector<Bytes> records = {withId(textRecord(0x14, {0x20, 0x00, 0x01, 0x07}, ""), 1),
                                        withId(textRecord(0xC0, {0x57, 0x01, 0x00}, ""), 2)};
    for (const bool newFormat : {true, false}) {
        SCOPED_TRACE(newFormat ? "new format" : "old format");
        SimRig rig(machineWith(records));
        rig.run().bmc.newFormat = newFormat;
        {
            SDRFile display(rig.lib(), rig.proto());
            ASSERT_EQ(displaySdrRepository(display, "OUT.SDR"), ErrorCode::kSuccess);
        }
        EXPECT_NE(rig.dos.contents("OUT.SDR").find("_LF_FMT_VER    '1.40'"), std::string::npos);
        rig.state.sdr.records.clear();
        rig.out.take();
        SDRFile loader(rig.lib(), rig.proto());
        EXPECT_EQ(loader.programSdrFile("OUT.SDR", {}), ErrorCode::kSuccess) << rig.out.text();
        EXPECT_FALSE(rig.run().bmc.newFormat) << "the file's header turned it off";
        EXPECT_EQ(rig.state.sdr.records, records);
    }
}

// A reply shorter than asked is a whole record only when its length byte
// says so; anything else is still the wrong number of bytes.
TEST(SdrRoundTrip, AShortReplyThatIsNotAWholeRecordIsRefused) {
    sim::FaultRule cut = fault(sim::FaultKind::ShortReply, 0x0A, 0x23);
    cut.length = 15; // header, next ID and 10 of the record's 25 bytes
    SimRig rig(machineWith({withId(textRecord(0x14, Bytes(20, 0x11), ""), 1)}));
    rig.state.faults = {cut};
    rig.run().bmc.newFormat = false;
    SDRFile sdr(rig.lib(), rig.proto());
    EXPECT_EQ(sdr.readSdrRepository(0x0000), ErrorCode::kWrongByteCount);
}

TEST(SdrRoundTrip, EveryPresetsRepositoryLoadsBackAsItWas) {
    for (const std::string_view preset : sim::presetNames()) {
        SCOPED_TRACE(std::string(preset));
        sim::MachineState state;
        ASSERT_TRUE(sim::makePreset(preset, state));
        if (state.sdr.records.empty() || state.interface != sim::InterfaceKind::Kcs)
            continue;
        const std::vector<Bytes> records = state.sdr.records;
        SimRig rig(std::move(state));
        {
            SDRFile display(rig.lib(), rig.proto());
            ASSERT_EQ(displaySdrRepository(display, "OUT.SDR"), ErrorCode::kSuccess);
        }
        rig.state.sdr.records.clear();
        rig.out.take();
        SDRFile loader(rig.lib(), rig.proto());
        EXPECT_EQ(loader.programSdrFile("OUT.SDR", {}), ErrorCode::kSuccess) << rig.out.text();
        EXPECT_EQ(rig.state.sdr.records, records);
    }
}

} // namespace
} // namespace pellam::test
