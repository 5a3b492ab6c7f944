/*
 * Checks how a MultiRecord area is parsed into a list of records, and how that list is edited,
 * copied and serialized. Tests build raw record bytes, mostly with record() and join(), and parse
 * them through a ListRig. They then compare the returned code, the records kept and the text
 * written to the rig's sink. In the fault cases a failed parse leaves the list empty and writes
 * exactly the one message expected.
 */
#include "fru/field_codec.h"
#include "fru/multi_record.h"
#include "fru_rig.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;

// One record with its checksums made right.
Bytes record(std::uint8_t type, bool last, std::uint8_t lengthByte, const Bytes& data) {
    // The length byte is taken as given and not derived from data, so a test can state it in the
    // units one format counts while passing data of another size. The second byte carries the
    // end-of-list flag 80h when last is set.
    Bytes bytes = {type, static_cast<std::uint8_t>((last ? 0x80 : 0x00) | 0x02), lengthByte, 0, 0};
    bytes[3] = data.empty() ? 0 : zeroChecksum(data);
    // The header checksum covers the first four bytes, so it can only be filled in after the data
    // checksum at index 3 is set.
    bytes[4] = zeroChecksum(std::span(bytes).first(4));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct ListRig {
    StringSink out;
    PrgError errors{out};
    CMultiRecordAreaList list;
    ErrorCode parse(const Bytes& bytes, bool newFormat) {
        return list.parse(bytes, newFormat, out, errors);
    }
};

TEST(MultiRecordParse, LengthByteCountsUnitsOrBytesByFormat) {
    const Bytes sixteen(16, 0x11);
    ListRig oldFormat;
    // In the old format a length byte of 2 yields 16 data bytes, so the old format counts 8-byte
    // units.
    EXPECT_EQ(oldFormat.parse(record(0xC0, true, 0x02, sixteen), false), ErrorCode::kSuccess);
    ASSERT_EQ(oldFormat.list.count(), 1U);
    EXPECT_EQ(oldFormat.list.at(0)->data.size(), 16U);
    ListRig newFormat;
    EXPECT_EQ(newFormat.parse(record(0xC0, true, 0x02, {0x11, 0x22}), true), ErrorCode::kSuccess);
    EXPECT_EQ(newFormat.list.at(0)->data, (Bytes{0x11, 0x22}));
    // In the new format the same 2 means two bytes, and the total of 7 is the 5-byte header plus
    // those 2.
    EXPECT_EQ(newFormat.list.totalSize(), 7U);
}

TEST(MultiRecordParse, StopsAtEndOfListAndIgnoresTheRest) {
    ListRig rig;
    const Bytes bytes =
        join({record(0x01, false, 2, {1, 2}), record(0x02, true, 1, {3}), Bytes{0xFF, 0xFF, 0xFF}});
    // The three FFh bytes after the record flagged last are never read. Only two records are kept,
    // at(2) past the end gives nullptr, and serialized() returns the input without them.
    EXPECT_EQ(rig.parse(bytes, true), ErrorCode::kSuccess);
    EXPECT_EQ(rig.list.count(), 2U);
    EXPECT_EQ(rig.list.at(2), nullptr);
    EXPECT_EQ(rig.list.serialized(), Bytes(bytes.begin(), bytes.end() - 3));
}

TEST(MultiRecordParse, HeaderChecksumOfZeroAndEmptyRecords) {
    // The first four bytes sum to 0, so the header checksum is 00h.
    ListRig rig;
    // The record checksum 7Eh also brings the data byte 82h to 0 modulo 256, so both checksums
    // hold.
    EXPECT_EQ(rig.parse({0x01, 0x80, 0x01, 0x7E, 0x00, 0x82}, true), ErrorCode::kSuccess);
    ListRig badEmpty; // a record without data needs a record checksum of 00h
    Bytes bytes = {0x01, 0x80, 0x00, 0x01, 0x00};
    bytes[4] = zeroChecksum(std::span(bytes).first(4));
    EXPECT_EQ(badEmpty.parse(bytes, true), ErrorCode::kParsingDescriptionFile);
}

TEST(MultiRecordParse, FaultsLeaveTheListEmpty) {
    struct Case {
        std::string name;
        Bytes bytes;
        std::string output;
    };
    Bytes badData = join({record(0x01, false, 1, {9}), record(0x02, true, 2, {1, 2})});
    // Flipping the last byte breaks only the second record's data checksum, and the message
    // numbers areas from 1.
    badData[badData.size() - 1] ^= 0xFF;
    Bytes cut = record(0x01, true, 4, {1, 2, 3, 4});
    // With the last data byte dropped, the length byte claims more than is present, and this gets
    // the same message as a header cut short.
    cut.pop_back();
    const std::string tooLarge = "** Size of Record exceeds the size of MULTIREC buffer.\n"
                                 "** Check that the _DATA_LEN value in FRU File is correct.\n";
    const std::vector<Case> cases = {
        {"short header", {0x01, 0x80, 0x00}, tooLarge},
        {"data beyond the bytes", cut, tooLarge},
        {"second record's data checksum", badData,
         "Error, MultiRecord Area 2 in FRU File (or Memory) is invalid.\n"},
        {"no end of list", record(0x01, false, 1, {7}),
         "** Missing EOL bit to indicate last Record.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListRig rig;
        EXPECT_EQ(rig.parse(c.bytes, true), ErrorCode::kParsingDescriptionFile);
        EXPECT_EQ(rig.list.count(), 0U);
        EXPECT_EQ(rig.out.text(), c.output);
    }
}

TEST(MultiRecordParse, SixteenRecordsAtMost) {
    Bytes bytes;
    // Seventeen records are built with only the last one flagged. Parsing gives up after sixteen
    // and reports a missing end-of-list flag without reaching the flagged record.
    for (int i = 0; i < 17; ++i)
        bytes = join({bytes, record(0x01, i == 16, 1, {static_cast<std::uint8_t>(i)})});
    ListRig rig;
    EXPECT_EQ(rig.parse(bytes, true), ErrorCode::kParsingDescriptionFile);
    EXPECT_EQ(rig.out.text(), "** Missing EOL bit to indicate last Record.\n");
}

TEST(MultiRecordList, SetAtCopySerialize) {
    ListRig rig;
    ASSERT_EQ(rig.parse(join({record(0x01, false, 1, {1}), record(0x02, true, 1, {2})}), true),
              ErrorCode::kSuccess);
    const MultiRecordArea replacement = *rig.list.at(1);
    MultiRecordArea first = *rig.list.at(0);
    EXPECT_FALSE(first == replacement);
    EXPECT_EQ(rig.list.set(0, replacement), ErrorCode::kSuccess);
    EXPECT_EQ(*rig.list.at(0), replacement);
    // Index 2 equals the count, so it appends and makes three records. Index 4 is beyond that and
    // is refused without changing the count.
    EXPECT_EQ(rig.list.set(2, first), ErrorCode::kSuccess); // appended
    EXPECT_EQ(rig.list.set(4, first), ErrorCode::kAlreadyReported);
    EXPECT_EQ(rig.list.count(), 3U);

    std::array<std::uint8_t, 4> small{};
    // The three six-byte records, 18 bytes in all, cannot fit in four bytes.
    EXPECT_EQ(rig.list.serialize(small), ErrorCode::kInsufficientMemory);

    ListRig source;
    ASSERT_EQ(source.parse(join({record(0x05, false, 2, {1, 2}), record(0x06, true, 0, {})}), true),
              ErrorCode::kSuccess);
    ListRig copy;
    ASSERT_EQ(copy.parse(record(0x09, true, 1, {9}), true), ErrorCode::kSuccess);
    // copyFrom replaces what copy held: its own 09h record is gone, as the equal serializations
    // show.
    ASSERT_EQ(copy.list.copyFrom(source.list, true, copy.out, copy.errors), ErrorCode::kSuccess);
    EXPECT_EQ(copy.list.serialized(), source.list.serialized());
    copy.list.clear();
    EXPECT_EQ(copy.list.totalSize(), 0U);
}

} // namespace
} // namespace pellam
