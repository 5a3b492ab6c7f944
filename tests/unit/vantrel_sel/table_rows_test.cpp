// Sorting the decoded rows and the info window's lines.
#include "records.h"
#include "sel/table_rows.h"
#include "sel_rig.h"

#include <algorithm>

namespace vantrel::test {
namespace {

constexpr ColumnWidths kWidths{4, 19, 30, 40, 20};

struct TableTest : testing::Test {
    void read(std::vector<sim::Bytes> entries) {
        rig.state.sel.entries = std::move(entries);
        rig.setup.columnWidths = kWidths;
        rig.start();
        ASSERT_EQ(rig.readDecoded(), ViewerResult::kOk);
        for (auto& row : rig.model_.rows)
            placeColumnSeparators(row, kWidths);
    }
    std::string column(std::size_t row, int c) const {
        std::size_t start = 0;
        for (int i = 0; i < c; ++i)
            start += static_cast<std::size_t>(kWidths[i]) + 1;
        return rig.row(row).substr(start, static_cast<std::size_t>(kWidths[c]));
    }
    SelRig rig;
};

sim::Bytes at(std::uint16_t id, std::uint32_t time, std::uint8_t sensorType) {
    const SelRecordBytes b = bytes({.sensorType = sensorType, .ed1 = 0x00, .time = time, .id = id});
    return sim::Bytes(b.begin(), b.end());
}

TEST_F(TableTest, TimeOrdersByTimeNotByDateText) {
    // 12/31/2004 23:59:59, 01/01/2005 00:00:00, unspecified, before clock set.
    read({at(1, 0x41D5E800, 0x07), at(2, 0xFFFFFFFF, 0x08), at(3, 0x41D5E7FF, 0x0C),
          at(4, 0x00000010, 0x10)});
    ASSERT_EQ(sortRows(rig.model_, 1, kWidths, rig.strings.ui), ViewerResult::kOk);
    EXPECT_EQ(column(0, 1), "Before clock set   ");
    EXPECT_EQ(column(1, 1), "12/31/2004 23:59:59");
    EXPECT_EQ(column(2, 1), "01/01/2005 00:00:00");
    EXPECT_EQ(column(3, 1), "Not specified      ");
    EXPECT_EQ(column(0, 0), "4   ");
    EXPECT_EQ(rig.model_.rows[0][4], kColumnSeparator);
    EXPECT_EQ(rig.model_.rows[0].size(), 4u + 19 + 30 + 40 + 20 + 5);

    ASSERT_EQ(sortRows(rig.model_, 0, kWidths, rig.strings.ui), ViewerResult::kOk);
    for (std::size_t r = 0; r < 4; ++r)
        EXPECT_EQ(std::stoi(column(r, 0)), static_cast<int>(r + 1));
    EXPECT_EQ(column(0, 1), "01/01/2005 00:00:00");

    ASSERT_EQ(sortRows(rig.model_, 2, kWidths, rig.strings.ui), ViewerResult::kOk);
    EXPECT_EQ(column(0, 2), "Event Logging Disabled #10h   ");
    EXPECT_EQ(column(1, 2), "Memory #10h                   ");
    EXPECT_EQ(column(2, 2), "Power Supply #10h             ");
    EXPECT_EQ(column(3, 2), "Processor #10h                ");
    // The number still leads to the row's own details.
    const auto lines = infoLines(rig.model_.rows[1], rowNumberOf(rig.model_, 1), rig.model_, false);
    EXPECT_EQ(narrow(lines[0]), "NUM               :3");
    EXPECT_EQ(narrow(lines.back()), "EVENT DESCRIPTION :Correctable ECC error - asserted");
}

TEST_F(TableTest, InfoLinesOfADecodedRow) {
    read({at(1, 0x41D5E800, 0x07)});
    // A detail without kept columns: the lines show the columns as cut.
    rig.model_.details[1].set(std::u16string(70, u'd'), {});
    const auto lines = infoLines(rig.model_.rows[0], rowNumberOf(rig.model_, 0), rig.model_, false);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(narrow(lines[0]), "NUM               :1");
    EXPECT_EQ(narrow(lines[1]), "TIME STAMP        :01/01/2005 00:00:00");
    EXPECT_EQ(narrow(lines[2]), "SENSOR TYPE & NUM :Processor #10h");
    EXPECT_EQ(narrow(lines[3]), "GENERATOR ID      :BMC (LUN/channel byt");
    EXPECT_EQ(narrow(lines[4]), "EVENT DESCRIPTION :" + std::string(58, 'd'));
    EXPECT_EQ(narrow(lines[5]), "                  :" + std::string(12, 'd'));
    // A file's row shows its own description, not the SEL's detail slot.
    const auto own = infoLines(rig.model_.rows[0], rowNumberOf(rig.model_, 0), rig.model_, true);
    EXPECT_EQ(narrow(own.back()), "EVENT DESCRIPTION :Internal error (IERR) - asserted");
}

// Column 0 too narrow for the numbers (as 4 is for rows from 10,000 on):
// the info window, the sort and the detail slots use each row's whole number.
TEST_F(TableTest, RowNumbersWiderThanColumnZero) {
    constexpr ColumnWidths kNarrow{1, 19, 30, 40, 20};
    std::vector<sim::Bytes> entries;
    for (std::uint16_t id = 1; id <= 12; ++id)
        entries.push_back(at(id, 0x41D5E800 + id, id == 12 ? 0x08 : 0x07));
    rig.state.sel.entries = std::move(entries);
    rig.setup.columnWidths = kNarrow;
    rig.start();
    ASSERT_EQ(rig.readDecoded(), ViewerResult::kOk);
    for (auto& row : rig.model_.rows)
        placeColumnSeparators(row, kNarrow);
    EXPECT_EQ(rig.row(11).substr(0, 2), "1\xB3"); // "12" cut to its first digit
    auto lines = infoLines(rig.model_.rows[11], rowNumberOf(rig.model_, 11), rig.model_, false);
    EXPECT_EQ(narrow(lines[0]), "NUM               :12");
    EXPECT_EQ(narrow(lines.back()), "EVENT DESCRIPTION :Presence detected - asserted");
    // Sorting by time backwards and then by number keeps every number whole.
    ASSERT_EQ(sortRows(rig.model_, 2, kNarrow, rig.strings.ui), ViewerResult::kOk);
    EXPECT_EQ(rowNumberOf(rig.model_, 0), 12); // "Power Supply" sorts before "Processor"
    ASSERT_EQ(sortRows(rig.model_, 0, kNarrow, rig.strings.ui), ViewerResult::kOk);
    for (std::size_t r = 0; r < 12; ++r)
        EXPECT_EQ(rowNumberOf(rig.model_, r), static_cast<std::int32_t>(r + 1));
    lines = infoLines(rig.model_.rows[11], rowNumberOf(rig.model_, 11), rig.model_, false);
    EXPECT_EQ(narrow(lines[0]), "NUM               :12");
    EXPECT_EQ(narrow(lines.back()), "EVENT DESCRIPTION :Presence detected - asserted");
}

// A generator or time stamp text its column cuts is shown whole.
TEST_F(TableTest, InfoLinesShowTheWholeGenerator) {
    read({at(1, 0x41D5E800, 0x07)});
    const auto lines = infoLines(rig.model_.rows[0], rowNumberOf(rig.model_, 0), rig.model_, false);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(narrow(lines[3]), "GENERATOR ID      :BMC (LUN/channel byte 00h), channel 0");
}

TEST_F(TableTest, InfoLinesOfARawRow) {
    const std::u16string row(160, u'x');
    const auto lines = infoLines(row, 0, rig.model_, false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 77u);
    EXPECT_EQ(lines[2].size(), 6u);
}

} // namespace
} // namespace vantrel::test
