/*
 * Tests the FRU field codec. encodeField turns text of a given FieldType into stored bytes and may
 * rewrite the caller's text, while decodeField turns bytes back into readable text. The clock,
 * checksum and field-line printer helpers are tested here too. Tables pin the exact bytes for each
 * type, and a seeded random round trip checks that every accepted text decodes to itself.
 */
#include "fru/field_codec.h"
#include "fru/field_line.h"
#include "fru_rig.h"

#include <gtest/gtest.h>
#include <random>

namespace pellam {
namespace {

using test::Bytes;

// Copies only the first length bytes, so results compare without the unused rest of the buffer.
Bytes bytesOf(const EncodedValue& value) {
    return Bytes(value.bytes.begin(), value.bytes.begin() + value.length);
}

// Names match in any case. "ASCII8" is not one of them and, like the empty name, gives None.
TEST(FieldTypeName, NamesAnyCaseAndNothingElse) {
    EXPECT_EQ(fieldTypeFromName("bin"), FieldType::Binary);
    EXPECT_EQ(fieldTypeFromName("BCD"), FieldType::BcdPlus);
    EXPECT_EQ(fieldTypeFromName("Ascii6"), FieldType::Ascii6);
    EXPECT_EQ(fieldTypeFromName("ascii"), FieldType::Ascii8);
    EXPECT_EQ(fieldTypeFromName("ASCII8"), FieldType::None);
    EXPECT_EQ(fieldTypeFromName(""), FieldType::None);
}

TEST(EncodeField, EveryTypeByTable) {
    struct Case {
        FieldType type;
        std::string text;
        Bytes bytes;
        ErrorCode code;
        std::string textAfter; // the caller's text as the encoder leaves it
        bool warned;
    };
    // An odd-length BCD text gets a leading zero, written back into the caller's text, along with
    // a warning. On kInvalidBcd the value may still hold what was packed so far: "1A" leaves 10h.
    // 6-bit text is upper-cased in place, and an empty binary text still yields one 00h byte.
    const std::vector<Case> cases = {
        {FieldType::Ascii8, "Hi 7", {'H', 'i', ' ', '7'}, ErrorCode::kSuccess, "Hi 7", false},
        {FieldType::Ascii8, "", {}, ErrorCode::kSuccess, "", false},
        {FieldType::Binary, "7", {0x07}, ErrorCode::kSuccess, "7", false},
        {FieldType::Binary, "G5", {0x05}, ErrorCode::kSuccess, "G5", false},
        {FieldType::Binary, "aB", {0xAB}, ErrorCode::kSuccess, "aB", false},
        {FieldType::Binary, "", {0x00}, ErrorCode::kSuccess, "", false},
        {FieldType::Binary, "ABC", {'A', 'B', 'C'}, ErrorCode::kSuccess, "ABC", false},
        {FieldType::BcdPlus, "1234", {0x12, 0x34}, ErrorCode::kSuccess, "1234", false},
        {FieldType::BcdPlus, "123", {0x01, 0x23}, ErrorCode::kSuccess, "0123", true},
        {FieldType::BcdPlus, "1", {0x01}, ErrorCode::kSuccess, "01", true},
        {FieldType::BcdPlus, "1A", {0x10}, ErrorCode::kInvalidBcd, "1A", false},
        {FieldType::BcdPlus, "-.99", {0x00, 0x99}, ErrorCode::kInvalidBcd, "-.99", false},
        {FieldType::BcdPlus, "", {}, ErrorCode::kSuccess, "", false},
        // Packed 6-bit: first character in the high bits; one zero byte after
        // the last byte written, two when the last group is full.
        {FieldType::Ascii6, "A", {0x84, 0x00}, ErrorCode::kSuccess, "A", false},
        {FieldType::Ascii6, "a", {0x84, 0x00}, ErrorCode::kSuccess, "A", false},
        {FieldType::Ascii6, "AB", {0x86, 0x20, 0x00}, ErrorCode::kSuccess, "AB", false},
        {FieldType::Ascii6, "ABC", {0x86, 0x28, 0xC0, 0x00}, ErrorCode::kSuccess, "ABC", false},
        {FieldType::Ascii6,
         "ABCD",
         {0x86, 0x28, 0xE4, 0x00, 0x00},
         ErrorCode::kSuccess,
         "ABCD",
         false},
        {FieldType::Ascii6,
         "tw9k",
         {0xD3, 0x76, 0x6B, 0x00, 0x00},
         ErrorCode::kSuccess,
         "TW9K",
         false},
        {FieldType::Ascii6,
         "ABCDE",
         {0x86, 0x28, 0xE4, 0x94, 0x00},
         ErrorCode::kSuccess,
         "ABCDE",
         false},
        {FieldType::None, "X", {}, ErrorCode::kSuccess, "X", false},
    };
    // Each case gets a new sink, so the warning check sees only that case's output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " as type " + std::to_string(static_cast<int>(c.type)));
        StringSink out;
        PrgError errors(out);
        EncodedValue value;
        std::string text = c.text;
        EXPECT_EQ(encodeField(c.type, text, value, errors), c.code);
        EXPECT_EQ(bytesOf(value), c.bytes);
        EXPECT_EQ(text, c.textAfter);
        EXPECT_EQ(out.text().find("odd BCD length entered") != std::string::npos, c.warned)
            << out.text();
    }
}

TEST(EncodeField, SixBitLengthsFollowTheStoredRule) {
    // n characters take n - ceil(n/4) + 2 bytes.
    const std::vector<std::pair<std::size_t, std::size_t>> lengths = {
        {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 5}, {8, 8}, {16, 14}, {63, 49}};
    // For example, 5 characters give 5 - 2 + 2 = 5 bytes, and 63 give 63 - 16 + 2 = 49.
    for (const auto& [chars, bytes] : lengths) {
        SCOPED_TRACE(chars);
        StringSink out;
        PrgError errors(out);
        EncodedValue value;
        std::string text(chars, 'X');
        encodeField(FieldType::Ascii6, text, value, errors);
        EXPECT_EQ(value.length, bytes);
    }
}

// Overlong input stops at kCapacity instead of running past the buffer. This holds for 300
// characters of 8-bit ASCII and for 600 digits that would pack into 300 bytes of BCD.
TEST(EncodeField, NeverWritesPastItsBuffer) {
    StringSink out;
    PrgError errors(out);
    EncodedValue value;
    std::string text(300, 'Q');
    encodeField(FieldType::Ascii8, text, value, errors);
    EXPECT_EQ(value.length, EncodedValue::kCapacity);
    std::string digits(600, '9');
    encodeField(FieldType::BcdPlus, digits, value, errors);
    EXPECT_EQ(value.length, EncodedValue::kCapacity);
}

TEST(DecodeField, ReadableFormsByTable) {
    struct Case {
        FieldType type;
        Bytes bytes;
        std::string text;
    };
    // BCD plus nibbles above 9 decode to a blank, '-' or '.'. 8-bit ASCII stops at a 00h byte,
    // trailing 6-bit blanks are dropped, and FieldType::None decodes to nothing.
    const std::vector<Case> cases = {
        {FieldType::BcdPlus, {0x12, 0xAB}, "12 -"},
        {FieldType::BcdPlus, {0xCD, 0xEF}, ".   "},
        // A 00h byte of BCD plus is the digits "00", not the end.
        {FieldType::BcdPlus, {0x10, 0x00, 0x05}, "100005"},
        {FieldType::Ascii6, {0x86, 0x28, 0xE4, 0x00, 0x00}, "ABCD"},
        {FieldType::Ascii6, {0xD3, 0x76, 0x6B}, "TW9K"},
        {FieldType::Ascii6, {0x84}, "A"},
        // The second group of "ABCD  EF" starts with a 00h byte.
        {FieldType::Ascii6, {0x86, 0x28, 0xE4, 0x00, 0x09, 0x66, 0x00, 0x00}, "ABCD  EF"},
        {FieldType::Ascii8, {'A', 'b', 0x00, 'c'}, "Ab"},
        {FieldType::Binary, {0x41, 0x42}, "AB"},
        {FieldType::None, {0x41}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeField(c.type, c.bytes), c.text);
    }
}

// Every value the encoder accepts decodes to the same text (6-bit: upper
// case, trailing blanks not kept; BCD plus: digits of even length).
TEST(FieldCodecRoundTrip, EncodedTextsDecodeToThemselves) {
    // A fixed seed keeps the 2000 rounds the same on every run.
    std::mt19937 random(1996);
    const auto randomText = [&](std::size_t length, char low, char high) {
        std::uniform_int_distribution<int> pick(low, high);
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(pick(random));
        return text;
    };
    StringSink out;
    PrgError errors(out);
    for (int round = 0; round < 2000; ++round) {
        // Lengths cycle through 0 to 63.
        const std::size_t length = static_cast<std::size_t>(round % 64);
        // ' ' to '_' is 64 characters, none of them lower case, so the encoder has nothing to
        // upper-case.
        std::string six = randomText(length, ' ', '_');
        // Trailing blanks would not come back from decoding, so they are replaced.
        while (!six.empty() && six.back() == ' ')
            six.back() = 'Z';
        // Clearing the low bit keeps the digit count even, so no leading zero is added and no
        // warning is printed.
        std::string bcd = randomText(length & ~std::size_t{1}, '0', '9');
        std::string ascii = randomText(length, ' ', '~');
        for (auto& [type, text] : std::vector<std::pair<FieldType, std::string>>{
                 {FieldType::Ascii6, six}, {FieldType::BcdPlus, bcd}, {FieldType::Ascii8, ascii}}) {
            SCOPED_TRACE(text);
            std::string encodedText = text;
            EncodedValue value;
            ASSERT_EQ(encodeField(type, encodedText, value, errors), ErrorCode::kSuccess);
            EXPECT_EQ(decodeField(type, value.view()), text);
        }
    }
    // Nothing was warned or reported in any round.
    EXPECT_EQ(out.text(), "");
}

// Minutes count from the time of the first case, which gives 0. One day and 65 minutes later is
// 1440 + 65 = 1505, and any earlier time also gives 0. fruClockBytes stores the count least
// significant byte first.
TEST(FruClock, MinutesSince1996AndTheirStoredBytes) {
    struct Case {
        std::tm time;
        std::uint32_t minutes;
    };
    const std::vector<Case> cases = {
        {test::civilTime(1996, 1, 1, 0, 0), 0},
        {test::civilTime(1996, 1, 2, 1, 5), 1440 + 65},
        {test::civilTime(1997, 1, 1, 0, 0), 366 * 1440}, // 1996 is a leap year
        {test::civilTime(2026, 12, 13, 7, 30), 16278210},
        {test::civilTime(1995, 12, 31, 23, 59), 0}, // before the epoch: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(fruClockMinutes(c.time), c.minutes);
    }
    EXPECT_EQ(fruClockBytes(0x123456), (std::array<std::uint8_t, 3>{0x56, 0x34, 0x12}));
}

// The seven bytes sum to 09h, so the checksum is 100h - 09h = F7h, and with it appended the sum is
// 0 mod 256. A range that already sums to 0 needs 00h.
TEST(ZeroChecksum, MakesTheRangeSumToZero) {
    const Bytes header = {0x01, 0x00, 0x01, 0x02, 0x05, 0x00, 0x00};
    const std::uint8_t sum = zeroChecksum(header);
    EXPECT_EQ(sum, 0xF7);
    Bytes whole = header;
    whole.push_back(sum);
    EXPECT_TRUE(sumsToZero(whole));
    EXPECT_EQ(zeroChecksum(Bytes{}), 0x00);
    EXPECT_EQ(zeroChecksum(Bytes{0x00, 0x00}), 0x00);
}

TEST(FieldLine, PrintsEachTypeAndRefusesOverlongFields) {
    struct Case {
        std::uint8_t typeLength;
        Bytes data;
        std::size_t max;
        std::string line;
        ErrorCode code;
    };
    // The type/length byte picks the label. C1h alone prints the end-of-fields line, and binary
    // prints each byte as two hex digits and a space. CAh claims 10 bytes where max is 8, so the
    // field prints as ILLEGAL STRING, followed by the kReadingStringLength error line.
    const std::vector<Case> cases = {
        {0xC1, {}, 63, "END OF FIELDS CODE\n", ErrorCode::kSuccess},
        {0xC5,
         {'A', 'B', 'C', 'D', 'E'},
         63,
         "  Part Number       (ASCII)       = ABCDE\n",
         ErrorCode::kSuccess},
        {0x02,
         {0x0A, 0xFF},
         63,
         "  Part Number       (binary)      = 0A FF \n",
         ErrorCode::kSuccess},
        {0x42, {0x12, 0xAB}, 63, "  Part Number       (BCD+)        = 12 -\n", ErrorCode::kSuccess},
        {0x85,
         {0x86, 0x28, 0xE4, 0x00, 0x00},
         63,
         "  Part Number       (6 bit ASCII) = ABCD\n",
         ErrorCode::kSuccess},
        {0xCA, Bytes(10, 'x'), 8,
         "  Part Number      (ASCII)       = ILLEGAL STRING\nError, reading string length\n",
         ErrorCode::kReadingStringLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        test::FruRig rig;
        EXPECT_EQ(printFieldLine(rig.console, "Part Number", c.max, c.typeLength, c.data), c.code);
        EXPECT_EQ(rig.out.text(), c.line);
    }
}

} // namespace
} // namespace pellam
