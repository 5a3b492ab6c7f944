/*
 * Unit tests of the FRU image helpers: validCommonHeader, extractField, extractAreaFields,
 * ValidateAreaChecksum and FruImage's initial state. areaOf builds a raw info area whose first
 * `length` bytes sum to zero. The extraction tests walk its type/length fields into fixed and
 * custom slots, checking where the walk stops and which fields overrun the area.
 */
#include "fru/fru_image.h"
#include "fru_rig.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;

// A raw area: the given bytes from position 0, zero padding, and the
// checksum in the last of `length` bytes.
InfoArea areaOf(InfoAreaKind kind, const Bytes& bytes, std::size_t length) {
    InfoArea area(kind);
    std::copy(bytes.begin(), bytes.end(), area.raw.begin());
    // zeroChecksum over the first length-1 bytes makes all `length` bytes sum to zero mod 256.
    area.raw[length - 1] = zeroChecksum(std::span(area.raw).first(length - 1));
    return area;
}

TEST(CommonHeader, ValidWhenItSumsToZeroAndIsNotBlank) {
    struct Case {
        std::array<std::uint8_t, 8> header;
        bool valid;
    };
    // 01+01+02+05 = 09, and 09 + F7h = 100h, which is zero in a byte; F8h leaves 1. Eight zero
    // bytes also sum to zero but count as blank.
    const std::vector<Case> cases = {
        {{0x01, 0x00, 0x01, 0x02, 0x05, 0x00, 0x00, 0xF7}, true},
        {{0x01, 0x00, 0x01, 0x02, 0x05, 0x00, 0x00, 0xF8}, false},
        {{0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valid);
        EXPECT_EQ(validCommonHeader(c.header), c.valid);
    }
}

TEST(ExtractField, TakesTypeLengthAndDataInsideTheLimit) {
    const Bytes bytes = {0xC3, 'A', 'B', 'C', 0xC1, 0x05, 'x'};
    // The low six bits of C3h give the length 3, so the field takes 'A', 'B', 'C'.
    const std::optional<FieldSlot> first = extractField(bytes, 0, bytes.size());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->typeLength, 0xC3);
    EXPECT_EQ(first->data, (Bytes{'A', 'B', 'C'}));
    EXPECT_TRUE(extractField(bytes, 4, bytes.size())->isEnd());
    // 05h asks for five data bytes at index 6, where only one remains.
    EXPECT_FALSE(extractField(bytes, 5, bytes.size())); // five data bytes, one left
    // A limit of 3 stops short of the last data byte at index 3.
    EXPECT_FALSE(extractField(bytes, 0, 3));            // runs into the limit
    EXPECT_FALSE(extractField(bytes, 7, bytes.size())); // nothing left
}

TEST(ExtractAreaFields, ChassisFieldsCustomFieldsAndEnd) {
    // Chassis: version, length 2 (16 bytes), type 17h, part "P1", serial
    // "S", one custom field, end.
    InfoArea area = areaOf(InfoAreaKind::Chassis,
                           {0x01, 0x02, 0x17, 0xC2, 'P', '1', 0x81, 'S', 0xC2, 'C', 'F', 0xC1}, 16);
    const std::optional<std::size_t> end = extractAreaFields(area, 16, false);
    ASSERT_TRUE(end);
    // The walk returns the end marker's index, 11: type at 2, 'P1' at 3–5, 'S' at 6–7 and 'CF' at
    // 8–10.
    EXPECT_EQ(*end, 11U);
    EXPECT_EQ(area.fixed[0].data, (Bytes{'P', '1'}));
    EXPECT_EQ(area.fixed[1].typeLength, 0x81);
    EXPECT_EQ(area.custom[0].data, (Bytes{'C', 'F'}));
    EXPECT_TRUE(area.custom[1].isEnd());
}

TEST(ExtractAreaFields, EndMarkerFirstGivesNoFields) {
    InfoArea area = areaOf(InfoAreaKind::Chassis, {0x01, 0x01, 0x17, 0xC1}, 8);
    // With C1h right after the type byte, the walk stops at 3 and the first fixed slot is the end
    // marker.
    EXPECT_EQ(extractAreaFields(area, 8, false), std::optional<std::size_t>(3));
    EXPECT_TRUE(area.fixed[0].isEnd());
}

TEST(ExtractAreaFields, KeepsNineCustomFieldsOfEleven) {
    // Length 4 gives a 32-byte area. Two empty C0h fields fill part and serial, then come eleven
    // one-byte custom fields and the end marker at index 27.
    Bytes bytes = {0x01, 0x04, 0x17, 0xC0, 0xC0};
    for (int i = 0; i < 11; ++i) {
        bytes.push_back(0x01); // binary, one byte (C1h would end the list)
        bytes.push_back(static_cast<std::uint8_t>('a' + i));
    }
    bytes.push_back(0xC1);
    InfoArea area = areaOf(InfoAreaKind::Chassis, bytes, 32);
    const std::optional<std::size_t> end = extractAreaFields(area, 32, false);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, bytes.size() - 1);
    for (std::size_t i = 0; i < InfoArea::kMaxCustomFields; ++i)
        EXPECT_EQ(area.custom[i].data, Bytes{static_cast<std::uint8_t>('a' + i)});
}

TEST(ExtractAreaFields, FieldsThatRunIntoTheChecksumAreRefused) {
    // A part number of 5 bytes in an 8-byte area leaves no room.
    InfoArea area = areaOf(InfoAreaKind::Chassis, {0x01, 0x01, 0x17, 0xC5, 'A', 'B', 'C'}, 8);
    EXPECT_FALSE(extractAreaFields(area, 8, false));
    // The end marker may not sit on the checksum byte itself.
    InfoArea full = areaOf(InfoAreaKind::Chassis, {0x01, 0x01, 0x17, 0xC0, 0xC0, 0xC0, 0xC0}, 8);
    // Writing C1h over the checksum puts the only end marker on byte 7.
    full.raw[7] = 0xC1;
    EXPECT_FALSE(extractAreaFields(full, 8, false));
}

TEST(ExtractAreaFields, BoardFileIdOnlyInNewFormat) {
    // Board layout: version, length 3 (24 bytes), bytes 2–5 zero, then one-byte fields M, N, S, P,
    // F and the end marker.
    const Bytes bytes = {0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 'M', 0x01,
                         'N',  0x01, 'S',  0x01, 'P',  0x01, 'F',  0xC1};
    InfoArea oldArea = areaOf(InfoAreaKind::Board, bytes, 24);
    ASSERT_TRUE(extractAreaFields(oldArea, 24, false));
    EXPECT_EQ(oldArea.custom[0].data, Bytes{'F'}); // no File ID: a custom field
    InfoArea newArea = areaOf(InfoAreaKind::Board, bytes, 24);
    ASSERT_TRUE(extractAreaFields(newArea, 24, true));
    EXPECT_EQ(newArea.fixed[4].data, Bytes{'F'});
    EXPECT_TRUE(newArea.custom[0].isEnd());
}

TEST(ValidateAreaChecksum, CodesPerArea) {
    FruImage image;
    image.header = {0x01, 0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0xF9};
    image.chassis = areaOf(InfoAreaKind::Chassis, {0x01, 0x01, 0x17, 0xC1}, 8);
    image.chassisLength = 8;
    image.board = areaOf(InfoAreaKind::Board, {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0xC1}, 8);
    image.boardLength = 8;
    image.product = areaOf(InfoAreaKind::Product, {0x01, 0x01, 0x00, 0xC1}, 8);
    image.productLength = 8;
    // Indexes 0, 2, 3 and 4 select header, chassis, board and product. For the header, 01+01+02+03
    // = 07, and 07 + F9h = 100h.
    for (const int index : {0, 2, 3, 4})
        EXPECT_EQ(ValidateAreaChecksum(image, index), ErrorCode::kSuccess) << index;
    // One bit flipped in each area breaks its sum; the product flip hits its checksum byte itself.
    image.header[7] ^= 1;
    image.chassis.raw[3] ^= 1;
    image.board.raw[2] ^= 1;
    image.product.raw[7] ^= 1;
    EXPECT_EQ(ValidateAreaChecksum(image, 0), ErrorCode::kHeaderChecksumInvalid);
    EXPECT_EQ(ValidateAreaChecksum(image, 2), ErrorCode::kChassisChecksumInvalid);
    EXPECT_EQ(ValidateAreaChecksum(image, 3), ErrorCode::kBoardChecksumInvalid);
    EXPECT_EQ(ValidateAreaChecksum(image, 4), ErrorCode::kProductChecksumInvalid);
    // Indexes 1 and 5 give kAlreadyReported even after the changes.
    EXPECT_EQ(ValidateAreaChecksum(image, 1), ErrorCode::kAlreadyReported);
    EXPECT_EQ(ValidateAreaChecksum(image, 5), ErrorCode::kAlreadyReported);
}

TEST(FruImage, StartsZeroWithCustomFieldsEnded) {
    const FruImage image;
    EXPECT_EQ(image.totalLength, 0);
    for (const InfoArea* area : {&image.chassis, &image.board, &image.product}) {
        for (const FieldSlot& slot : area->custom)
            EXPECT_TRUE(slot.isEnd());
        for (const FieldSlot& slot : area->fixed)
            EXPECT_EQ(slot.typeLength, 0);
    }
}

} // namespace
} // namespace pellam
