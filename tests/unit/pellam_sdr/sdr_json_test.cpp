// The JSON of repository records: the named fields of each layout (the
// names of the SDR save file), the ID string and the raw bytes.
#include "sdr/sdr_json.h"
#include "sdr/sdr_layout.h"

#include <gtest/gtest.h>
#include <numeric>

namespace pellam {
namespace {

// A record of `type` with `total` bytes: bytes counting up from 10h after
// the header, the ID string length byte at `idAt` saying `idLength`.
SdrRecord recordOf(std::uint8_t type, std::size_t total, std::size_t idAt, std::uint8_t idLength) {
    SdrRecord record;
    std::iota(record.bytes.begin(), record.bytes.end(), std::uint8_t{0x10});
    record.bytes[0] = 0x34;
    record.bytes[1] = 0x12;
    record.bytes[2] = 0x51;
    record.bytes[3] = type;
    record.bytes[4] = static_cast<std::uint8_t>(total - SdrRecord::kHeaderBytes);
    if (idAt < total)
        record.bytes[idAt] = static_cast<std::uint8_t>(0xC0 | idLength);
    for (std::size_t i = idAt + 1; i < total; ++i)
        record.bytes[i] = static_cast<std::uint8_t>('A' + (i - idAt - 1) % 26);
    return record;
}

TEST(SdrJson, LayoutsNameEveryByteBeforeTheIdString) {
    const struct {
        const char* name;
        std::uint8_t type;
        std::size_t total;
        std::size_t idAt;
        std::uint8_t idLength;
        std::size_t fields;   // as many as the save file's hex lines
        const char* typeName; // null: no layout of its own
        const char* lastName; // of the last field
        const char* idString; // null: none
    } cases[] = {
        {"full sensor", 0x01, 52, 47, 4, 44, "full_sensor", "Type/Length Code", "ABCD"},
        {"full sensor, empty ID", 0x01, 48, 47, 0, 44, "full_sensor", "Type/Length Code", ""},
        {"compact sensor", 0x02, 32, 26, 5, 22, "compact_sensor", "Type/Length Code", "ABCDE"},
        {"device locator", 0x10, 20, 15, 4, 14, "device_locator", "Type/Length Code", "ABCD"},
        {"over-long device locator", 0x10, 22, 15, 4, 16, "device_locator", "Extra Byte", "CDEF"},
        {"entity association", 0x08, 16, 99, 0, 4, nullptr, "Record Length", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SdrRecord record = recordOf(c.type, c.total, c.idAt, c.idLength);
        if (std::string_view(c.name).starts_with("over-long")) {
            // Two bytes more before the ID string than the layout names.
            record = recordOf(c.type, c.total, c.idAt, c.idLength + 2);
            record.bytes[c.idAt] = static_cast<std::uint8_t>(0xC0 | c.idLength);
        }
        const auto json = sdrRecordJson(record, 3);
        EXPECT_EQ(json["number"], 3);
        EXPECT_EQ(json["record_id"], 0x1234);
        EXPECT_EQ(json["record_type"], c.type);
        EXPECT_EQ(json["length"], c.total);
        ASSERT_EQ(json["fields"].size(), c.fields);
        EXPECT_EQ(json["fields"].back()["name"], c.lastName);
        if (c.typeName == nullptr) {
            EXPECT_TRUE(json["record_type_name"].is_null());
            EXPECT_TRUE(json["id_string"].is_null());
        } else {
            EXPECT_EQ(json["record_type_name"], c.typeName);
            EXPECT_EQ(json["id_string"], c.idString);
        }
        // The fields and the ID string cover the named part exactly once,
        // in order; raw is the whole record.
        std::string joined;
        std::size_t next = 0;
        for (const auto& field : json["fields"]) {
            EXPECT_EQ(field["offset"], next);
            joined += field["raw"].get<std::string>();
            next += field["raw"].get<std::string>().size() / 2;
        }
        const std::string raw = json["raw"];
        EXPECT_EQ(raw.size(), 2 * c.total);
        EXPECT_EQ(raw.substr(0, joined.size()), joined);
    }
}

TEST(SdrJson, PairsShareAFieldAndReadLsByteFirst) {
    const SdrRecord record = recordOf(0x01, 52, 47, 4);
    const auto fields = sdrRecordJson(record, 1)["fields"];
    const struct {
        std::size_t index;
        const char* name;
        std::size_t offset;
        unsigned value;
        const char* raw;
    } cases[] = {
        {0, "Record ID", 0, 0x1234, "3412"},
        {1, "SDR Version", 2, 0x51, "51"},
        {3, "Record Length", 4, 47, "2F"},
        {6, "Sensor Number", 7, 0x17, "17"},
        {7, "Sensor Owner Confirmation", 8, 0x1918, "1819"},
        {13, "Event Trigger Mask", 15, 0x201F, "1F20"},
        {14, "Event Reading Masks", 17, 0x2221, "2122"},
        {43, "Type/Length Code", 47, 0xC4, "C4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& field = fields[c.index];
        EXPECT_EQ(field["name"], c.name);
        EXPECT_EQ(field["offset"], c.offset);
        EXPECT_EQ(field["value"], c.value);
        EXPECT_EQ(field["raw"], c.raw);
    }
}

TEST(SdrJson, OemRecordBodyIsItsText) {
    SdrRecord record = recordOf(0xC0, 12, 99, 0);
    const std::string body = "V1.2a!!";
    std::copy(body.begin(), body.end(), record.bytes.begin() + SdrRecord::kHeaderBytes);
    const auto json = sdrRecordJson(record, 1);
    EXPECT_EQ(json["record_type_name"], "oem");
    EXPECT_EQ(json["fields"].size(), 4u);
    EXPECT_EQ(json["id_string"], body);
}

} // namespace
} // namespace pellam
