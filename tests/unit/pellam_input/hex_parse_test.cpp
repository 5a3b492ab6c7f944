/*
 * Checks the hex-text parsers against tables of inputs: hexByte for one byte of one or two digits,
 * hexBytes for a right-aligned field of n bytes, and LibFunct::hexWord, which prints its own error
 * through the fake platform's output. Each row gives an input and the expected status or value,
 * and SCOPED_TRACE labels any failure with that row's text.
 */
#include "console/lib_funct.h"
#include "fake_platform.h"
#include "input/hex_parse.h"

#include <gtest/gtest.h>
#include <vector>

namespace pellam {
namespace {

TEST(HexByte, OneOrTwoDigits) {
    struct Case {
        const char* text;
        ErrorCode result;
        std::uint8_t value;
    };
    // Either letter case is accepted, while empty text, a third digit, a non-hex character, a sign
    // or a leading space are each refused with kAlreadyReported.
    const Case cases[] = {
        {"0", ErrorCode::kSuccess, 0x00},        {"9", ErrorCode::kSuccess, 0x09},
        {"a", ErrorCode::kSuccess, 0x0A},        {"F", ErrorCode::kSuccess, 0x0F},
        {"7f", ErrorCode::kSuccess, 0x7F},       {"A0", ErrorCode::kSuccess, 0xA0},
        {"fF", ErrorCode::kSuccess, 0xFF},       {"", ErrorCode::kAlreadyReported, 0},
        {"123", ErrorCode::kAlreadyReported, 0}, {"G", ErrorCode::kAlreadyReported, 0},
        {"1G", ErrorCode::kAlreadyReported, 0},  {"-1", ErrorCode::kAlreadyReported, 0},
        {" 1", ErrorCode::kAlreadyReported, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Pre-filling with 0x55 shows that the call writes out on every path: the value on success
        // and 0 on each refusal.
        std::uint8_t out = 0x55;
        EXPECT_EQ(hexByte(c.text, out), c.result);
        EXPECT_EQ(out, c.value);
    }
}

TEST(HexBytes, RightAlignedMostSignificantFirst) {
    struct Case {
        const char* text;
        std::size_t n;
        ErrorCode result;
        std::vector<std::uint8_t> bytes; // when accepted
    };
    // Digits fill the buffer from its right end and missing high digits become zero, so "123" with
    // n=2 gives 01 23. More than 2n digits, no digits, n of 0, a stray character or a 0x prefix
    // give kInvalidHexLength.
    const Case cases[] = {
        {"1234", 2, ErrorCode::kSuccess, {0x12, 0x34}},
        {"5", 2, ErrorCode::kSuccess, {0x00, 0x05}},
        {"123", 2, ErrorCode::kSuccess, {0x01, 0x23}},
        {"abcdef", 3, ErrorCode::kSuccess, {0xAB, 0xCD, 0xEF}},
        {"1", 1, ErrorCode::kSuccess, {0x01}},
        {"12", 4, ErrorCode::kSuccess, {0x00, 0x00, 0x00, 0x12}},
        {"12345", 2, ErrorCode::kInvalidHexLength, {}},
        {"", 2, ErrorCode::kInvalidHexLength, {}},
        {"1", 0, ErrorCode::kInvalidHexLength, {}},
        {"12G4", 2, ErrorCode::kInvalidHexLength, {}},
        {"0x12", 2, ErrorCode::kInvalidHexLength, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " n=" + std::to_string(c.n));
        // The 0xEE filler is compared only for accepted rows, so refused rows make no claim about
        // the buffer.
        std::vector<std::uint8_t> out(c.n, 0xEE);
        EXPECT_EQ(hexBytes(c.text, out), c.result);
        if (c.result == ErrorCode::kSuccess) {
            EXPECT_EQ(out, c.bytes);
        }
    }
}

TEST(HexWord, UpToFourDigitsElseReported15) {
    struct Case {
        const char* text;
        std::uint16_t value;
        bool reported;
    };
    // Empty text gives 0 with no message; the refused rows also give 0 but print the error line,
    // and a space inside the digits counts as refused.
    const Case cases[] = {
        {"", 0, false},          {"1", 0x1, false},  {"200", 0x200, false}, {"ffff", 0xFFFF, false},
        {"0CA2", 0x0CA2, false}, {"12345", 0, true}, {"xyz", 0, true},      {"12 4", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh rig for each row keeps one row's printed error out of the next row's output
        // check.
        test::Rig rig;
        LibFunct lib(rig.run);
        EXPECT_EQ(lib.hexWord(c.text), c.value);
        EXPECT_EQ(rig.out.text(),
                  c.reported ? "Error, invalid number of bytes used to indicate hex number\n" : "");
    }
}

} // namespace
} // namespace pellam
