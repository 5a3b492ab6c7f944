// The machine-readable saves: JSON Lines of the records read, CSV of the
// decoded table.
#include "records.h"
#include "sel/sel_csv.h"
#include "sel/sel_json.h"
#include "shipped_strings.h"

#include <nlohmann/json.hpp>
#include <sstream>

namespace vantrel::test {
namespace {

// A file that keeps what is written and fails once `room` bytes are used.
class WrittenFile final : public platform::DosFile {
  public:
    // room defaults to SIZE_MAX, so by default every write fits.
    explicit WrittenFile(std::size_t room = SIZE_MAX) : room_(room) {}
    using platform::DosFile::write;
    // Reading and seeking are stubs that give no data or report failure; only writing is recorded.
    std::size_t read(std::span<std::uint8_t>) override { return 0; }
    bool readLine(std::string&) override { return false; }
    bool write(std::span<const std::uint8_t> bytes) override {
        // A write that would pass room fails whole and appends nothing, so text holds only the
        // writes that fitted.
        if (text.size() + bytes.size() > room_)
            return false;
        text.append(bytes.begin(), bytes.end());
        return true;
    }
    bool seek(std::uint64_t) override { return false; }
    std::uint64_t size() override { return text.size(); }
    bool close() override { return true; }

    std::string text;

  private:
    std::size_t room_;
};

// Type C1h with time bytes 10 00 00 00, a stamp of 0x10, then manufacturer 000157h and six OEM
// bytes.
SelRecordBytes oemStamped() {
    return {0x05, 0x00, 0xC1, 0x10, 0x00, 0x00, 0x00, 0x57, 0x01, 0x00, 1, 2, 3, 4, 5, 6};
}

// Type E0h: thirteen OEM bytes and no time stamp.
SelRecordBytes oem() {
    return {0x06, 0x00, 0xE0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
}

// Type 05h is no known kind, so the table skips it.
SelRecordBytes unknownType() {
    return {0x07, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// names is declared before context, which refers to it, so names is built first.
struct Fixture {
    ShippedStrings strings;
    SmbiosNames names = fixedNames({}, {});
    DecodeContext context{strings.ui, names};
};

// Fields that hold a comma, double quote, CR or LF are quoted, with inner quotes doubled; single
// quotes and empty text stay bare.
TEST(MachineSave, CsvFieldQuoting) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"Power Supply #0Dh", "Power Supply #0Dh"},
        {"BMC (LUN 00h), channel 0", "\"BMC (LUN 00h), channel 0\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"'single' quotes", "'single' quotes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(csvField(c.text), c.field);
    }
}

// Stamps that get a class text in the table give an empty ISO time; clock times give
// year-month-day, then T and the time.
TEST(MachineSave, IsoTimeStampOnlyForClockTimes) {
    const struct {
        std::uint32_t stamp;
        const char* iso;
    } cases[] = {
        {0xFFFFFFFF, ""},
        {0x00000000, ""},
        {0x20000000, ""},
        {0x20000001, "1987-01-05T18:48:33"},
        {0x4B3C2A10, "2009-12-31T04:35:28"},
        {0xFFFFFFFE, "2106-02-07T06:28:14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(isoTimeStamp(c.stamp), c.iso);
    }
}

// dirType 0x81 splits into deassertion, from the high bit, and event type 0x01, from the low seven
// bits.
TEST(MachineSave, SystemEventFieldsAndTexts) {
    Fixture f;
    const Ev ev{.sensorType = 0x01,
                .dirType = 0x81,
                .ed1 = 0x59,
                .ed2 = 0x50,
                .ed3 = 0x51,
                .generator = 0x0131,
                .sensorNumber = 0x30,
                .time = 0x4B3C2A10,
                .id = 0x1234};
    const auto json = selRecordJson(f.context, ReadRecord{bytes(ev), 7});
    EXPECT_EQ(json["record_id"], 0x1234);
    EXPECT_EQ(json["kind"], "system_event");
    EXPECT_EQ(json["direction"], "deassertion");
    EXPECT_EQ(json["event_type"], 0x01);
    EXPECT_EQ(json["generator_id"], 0x0131);
    EXPECT_EQ(json["sensor_number"], 0x30);
    EXPECT_EQ(json["event_data"], "595051");
    EXPECT_EQ(json["timestamp"]["raw"], 0x4B3C2A10u);
    EXPECT_EQ(json["timestamp"]["meaning"], "clock");
    EXPECT_EQ(json["timestamp"]["iso8601"], "2009-12-31T04:35:28");
    EXPECT_EQ(json["row"], 7);
    // raw is the 16 bytes in order as uppercase hex without spaces: id 34 12, type 02, time,
    // generator 31 01, revision 04, sensor type 01, number 30, dir/type 81, data 59 50 51.
    EXPECT_EQ(json["raw"], "341202102A3C4B310104013081595051");
    // The texts are the decoder's, whole.
    const SelEventRecord record = event(ev);
    EXPECT_EQ(json["text"]["sensor"], narrow(sensorText(f.strings.ui, record)));
    EXPECT_EQ(json["text"]["description"], narrow(describeEvent(f.context, record)));
    EXPECT_EQ(json["text"]["generator"], narrow(generatorText(f.strings.ui, record)));
    EXPECT_EQ(json["text"]["time_stamp"], "12/31/2009 04:35:28");
    EXPECT_FALSE(json.contains("skipped"));
}

// Records the table skips keep their kind and raw bytes but get a null row and text and a reason
// in skipped; shown records get a row and a text object instead.
TEST(MachineSave, RecordKindsAndSkippedRecords) {
    Fixture f;
    const struct {
        const char* name;
        SelRecordBytes bytes;
        std::int32_t row;
        const char* kind;
        const char* skipped; // null: shown in the table
    } cases[] = {
        {"OEM time-stamped", oemStamped(), 1, "oem_timestamped", nullptr},
        {"OEM", oem(), 2, "oem", nullptr},
        {"unknown type", unknownType(), 0, "unknown", "unknown record type"},
        {"revision 01h", bytes(Ev{.evmRev = 0x01}), 0, "system_event",
         "unsupported event message revision"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto json = selRecordJson(f.context, ReadRecord{c.bytes, c.row});
        EXPECT_EQ(json["kind"], c.kind);
        EXPECT_EQ(json["raw"], hexBytes(c.bytes));
        if (c.skipped == nullptr) {
            EXPECT_EQ(json["row"], c.row);
            EXPECT_TRUE(json["text"].is_object());
            EXPECT_FALSE(json.contains("skipped"));
        } else {
            EXPECT_TRUE(json["row"].is_null());
            EXPECT_TRUE(json["text"].is_null());
            EXPECT_EQ(json["skipped"], c.skipped);
        }
    }
    const auto stamped = selRecordJson(f.context, ReadRecord{oemStamped(), 1});
    EXPECT_EQ(stamped["manufacturer_id"], 0x000157);
    EXPECT_EQ(stamped["oem_data"], "010203040506");
    // The stamp 0x10 is at or below 0x20000000, so it is not a clock time.
    EXPECT_EQ(stamped["timestamp"]["meaning"], "since_bmc_start");
    EXPECT_EQ(selRecordJson(f.context, ReadRecord{oem(), 2})["oem_data"],
              "0102030405060708090A0B0C0D");
}

// Only the records are set; the model's other fields keep their defaults.
SelModel modelOf(std::vector<ReadRecord> records) {
    SelModel model;
    model.records = std::move(records);
    return model;
}

// The unknown-type record stays in the JSON Lines; its id 7 comes from bytes 07 00.
TEST(MachineSave, JsonLinesOneRecordALine) {
    Fixture f;
    const SelModel model =
        modelOf({{bytes(Ev{.id = 1}), 1}, {unknownType(), 0}, {bytes(Ev{.id = 3}), 2}});
    WrittenFile file;
    ASSERT_EQ(writeSelJsonLines(file, f.context, model), ViewerResult::kOk);
    std::istringstream lines(file.text);
    std::vector<std::uint16_t> ids;
    for (std::string line; std::getline(lines, line);)
        ids.push_back(nlohmann::json::parse(line)["record_id"]);
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 7, 3}));
    // Every line ends with a newline, the last one too.
    EXPECT_TRUE(file.text.ends_with("}\n"));
}

// The CSV leaves out the skipped record, keeps the table's row numbers, and ends each line, the
// header included, with CR LF.
TEST(MachineSave, CsvHoldsTheTableRowsOnly) {
    Fixture f;
    const SelModel model = modelOf({{bytes(Ev{.id = 1}), 1},
                                    {unknownType(), 0},
                                    {bytes(Ev{.generator = 0x0020, .id = 3}), 2}});
    WrittenFile file;
    ASSERT_EQ(writeSelCsv(file, f.context, model), ViewerResult::kOk);
    const std::string generator = narrow(generatorText(f.strings.ui, event(Ev{})));
    EXPECT_EQ(file.text,
              std::string(kCsvHeader) + "\r\n" + "1,1,09/30/2007 19:58:56,Temperature #10h," +
                  csvField(narrow(describeEvent(f.context, event(Ev{})))) + "," +
                  csvField(generator) + "\r\n" + "2,3,09/30/2007 19:58:56," + "Temperature #10h," +
                  csvField(narrow(describeEvent(f.context, event(Ev{})))) + "," +
                  csvField(generator) + "\r\n");
}

TEST(MachineSave, FailedWriteIsReported) {
    Fixture f;
    const SelModel model = modelOf({{bytes(Ev{.id = 1}), 1}, {bytes(Ev{.id = 2}), 2}});
    // Room for 0, 60 and 200 bytes makes the file fail at different points, and both writers must
    // report the failure rather than stop quietly.
    for (const std::size_t room : {std::size_t{0}, std::size_t{60}, std::size_t{200}}) {
        SCOPED_TRACE(room);
        WrittenFile json(room);
        EXPECT_EQ(writeSelJsonLines(json, f.context, model), ViewerResult::kFileWriteFailed);
        WrittenFile csv(room);
        EXPECT_EQ(writeSelCsv(csv, f.context, model), ViewerResult::kFileWriteFailed);
    }
}

} // namespace
} // namespace vantrel::test
