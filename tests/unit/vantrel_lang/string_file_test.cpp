/*
 * Tests StringFile, which loads compiled string files from an in-memory MemoryDos and looks
 * strings up by number. compile() turns source text into file bytes through langc::compileStrings.
 * The fixture stores those bytes under one name and loads them, and text() reads a string back as
 * narrow text. The corruption tests edit single fields with putLe32 and then restore the checksum
 * with fixSum, so only the check under test can refuse the file. A later load replaces whatever an
 * earlier load put in file_.
 */
#include "lang_compiler.h"
#include "memory_dos.h"
#include "resources/string_file.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

constexpr char kName[] = "vivurir.str";

// A failed compile marks the test as failed and prints the compiler's error text, but the bytes
// are still returned so the test goes on.
Bytes compile(std::string_view source) {
    const auto result = langc::compileStrings(source, "test.src");
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->text() : "");
    return result.bytes;
}

// Writes value little-endian into the four bytes from at onward, with no bounds check, so at + 4
// must not exceed the size; 34 becomes 0x22 0x00 0x00 0x00.
void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Makes the words add up to 0 again after an edit, through the last word.
void fixSum(Bytes& bytes) {
    std::uint16_t sum = 0;
    // Adds 16-bit little-endian words while i + 3 < size, so for an even size every word but the
    // last is summed; the last word is the one overwritten below.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 2)
        sum = static_cast<std::uint16_t>(sum + (bytes[i] | (bytes[i + 1] << 8)));
    // Two's complement of the sum, so sum + adjust wraps to 0: a sum of 0x1234 gives 0xEDCC, and a
    // sum of 0 gives 0x10000, which the cast turns into 0.
    const auto adjust = static_cast<std::uint16_t>(0x10000 - sum);
    bytes[bytes.size() - 2] = static_cast<std::uint8_t>(adjust & 0xFF);
    bytes[bytes.size() - 1] = static_cast<std::uint8_t>(adjust >> 8);
}

class StringFileTest : public ::testing::Test {
  protected:
    // Replaces any earlier file of that name in dos_ before loading, so each call sees only these
    // bytes.
    StringFileStatus load(Bytes bytes) {
        dos_.files[kName] = std::move(bytes);
        return file_.load(dos_, kName);
    }
    // A number without a string fails the test and yields an empty string, so later comparisons
    // still run.
    std::string text(std::uint32_t number) {
        const auto found = file_.uiString(number);
        EXPECT_TRUE(found.has_value()) << "string " << number;
        return found ? narrowText(*found) : std::string();
    }

    MemoryDos dos_;
    StringFile file_;
};

TEST_F(StringFileTest, CompiledStringsLoadAsWritten) {
    // Numbers 2 and 4 are never given, yet the count is 6, so the count is one past the highest
    // number and gaps read as empty strings. Quotes keep the blanks, "+=" appends to an earlier
    // value, and \n, \t and \xB3 are escapes. Non-ASCII letters and box characters are expected as
    // the CP437 bytes shown below.
    const auto bytes = compile("# titles\n"
                               "0 = Vantrel Ver 1.1\n"
                               "1 = \"  padded  \"\n"
                               "3 = Größe: %d\\n2nd line\n"
                               "3 += \\tand more\n"
                               "5 = ┌─┐ \\xB3\n");
    ASSERT_EQ(load(bytes), StringFileStatus::kOk);
    EXPECT_EQ(file_.count(), 6u);
    EXPECT_EQ(text(0), "Vantrel Ver 1.1");
    EXPECT_EQ(text(1), "  padded  ");
    EXPECT_EQ(text(2), "");
    // The literal is split so the escape \xE1 is not followed by the hex digit 'e', which would
    // otherwise join the escape.
    EXPECT_EQ(text(3), "Gr\x94\xE1"
                       "e: %d\n2nd line\tand more");
    EXPECT_EQ(text(4), "");
    EXPECT_EQ(text(5), "\xDA\xC4\xBF \xB3");
}

TEST_F(StringFileTest, NumbersFromTheCountOnHaveNoText) {
    ASSERT_EQ(load(compile("0 = a\n1 = b\n2 = c\n")), StringFileStatus::kOk);
    EXPECT_EQ(text(2), "c");
    // With a count of 3, every number from 3 up, including the largest 32-bit value, has no
    // string.
    EXPECT_FALSE(file_.uiString(3).has_value());
    EXPECT_FALSE(file_.uiString(4).has_value());
    EXPECT_FALSE(file_.uiString(0xFFFFFFFFu).has_value());
    // After release() no number is found, not even 0.
    file_.release();
    EXPECT_FALSE(file_.uiString(0).has_value());
}

TEST_F(StringFileTest, AnyChangedByteFailsTheSumCheck) {
    const auto good = compile("0 = Vantrel Ver 1.1\n1 = second\n");
    // Offsets 0, 5, 21 and size - 3 lie in the words the sum covers; flipping one bit in any of
    // them must give kBadSum and leave nothing loaded.
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{5}, std::size_t{21}, good.size() - 3}) {
        SCOPED_TRACE(at);
        auto bad = good;
        bad[at] ^= 0x01;
        EXPECT_EQ(load(bad), StringFileStatus::kBadSum);
        EXPECT_FALSE(file_.loaded());
    }
    // An odd byte after the words is not part of the sum.
    auto odd = good;
    // The extra byte makes the size odd, and the file still loads, so only whole words are summed.
    odd.push_back(0x5A);
    EXPECT_EQ(load(odd), StringFileStatus::kOk);
}

TEST_F(StringFileTest, TablesThatDoNotChainAreRefused) {
    // Three strings "a", "bc", "" at 28, 32, 38 (4 + 8 x 3 = 28).
    const auto good = compile("0 = a\n1 = bc\n2 =\n");
    struct Case {
        const char* what;
        std::size_t field;
        std::uint32_t value;
        StringFileStatus expected;
    };
    // Each case names the field it edits. The cases show that the first string must start right
    // after the tables, that each later string must start where the previous one ends, and that
    // offsets must be even. A count of 0 gives kNoStrings, and tables or strings that run past the
    // file give kReadFailed.
    const Case cases[] = {
        {"second string 2 bytes after the first ends", 8, 34, StringFileStatus::kBadOffset},
        {"odd offset", 8, 33, StringFileStatus::kBadOffset},
        {"first string not after the tables", 4, 30, StringFileStatus::kBadOffset},
        {"first length too short for the second offset", 16, 1, StringFileStatus::kBadOffset},
        {"no strings", 0, 0, StringFileStatus::kNoStrings},
        {"tables larger than the file", 0, 0x40000000, StringFileStatus::kReadFailed},
        {"last string beyond the end", 24, 0x10000, StringFileStatus::kReadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = good;
        putLe32(bad, c.field, c.value);
        // Restoring the sum after the edit keeps kBadSum from hiding the status the case expects.
        fixSum(bad);
        EXPECT_EQ(load(bad), c.expected);
        EXPECT_FALSE(file_.loaded());
    }
}

TEST_F(StringFileTest, MissingOrUnnamedFile) {
    // An empty name is refused as kNoName, an absent file gives kOpenFailed, and a file with no
    // bytes gives kReadFailed.
    EXPECT_EQ(loadStringFile(file_, dos_, ""), StringFileStatus::kNoName);
    EXPECT_EQ(file_.load(dos_, "nothere.str"), StringFileStatus::kOpenFailed);
    EXPECT_EQ(load(Bytes{}), StringFileStatus::kReadFailed);
}

TEST_F(StringFileTest, LoadingAgainReplacesTheFirstFile) {
    ASSERT_EQ(load(compile("0 = first\n1 = x\n")), StringFileStatus::kOk);
    ASSERT_EQ(load(compile("0 = second\n")), StringFileStatus::kOk);
    EXPECT_EQ(text(0), "second");
    // The second file has a single string, so number 1 from the first file must be gone.
    EXPECT_FALSE(file_.uiString(1).has_value());
}

} // namespace
} // namespace vantrel::test
