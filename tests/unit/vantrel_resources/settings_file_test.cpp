/*
 * Tests SettingsFile on an ini file held in FakeDos. The tests cover lookups of sections and keys
 * with defaults, truncation to a buffer size, a cache that keeps the file until it is released or
 * written, decimal parsing of numbers, and the exact bytes of a rewrite. They also check that
 * malformed files and failing file operations leave the file as it was. File counts after each
 * write show that the temporary copy used for a rewrite does not remain.
 */
#include "fake_dos.h"
#include "resources/settings_file.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace vantrel {
namespace {

constexpr char kFile[] = "sel.ini";

class SettingsFileTest : public ::testing::Test {
  protected:
    // Reads with the default "dflt" and a buffer of 255 unless the test passes a size.
    std::string value(std::string_view section, std::string_view key, std::size_t size = 255) {
        std::string out;
        settings.getSettingString(section, key, "dflt", size, kFile, out);
        return out;
    }

    test::FakeDos dos;
    // Declared after dos, so dos already exists when settings is built on it.
    SettingsFile settings{dos};
};

TEST_F(SettingsFileTest, LooksUpSectionsAndKeysWithoutRegardToCase) {
    // The text has lines before any section, blanks inside the brackets, comments, tabs around
    // "=", an empty value and a repeated section, each handled as the cases below expect.
    dos.put(kFile, "junk before\r\n"
                   "[Vantrel State  ]\r\n"
                   "mode = Text ; trailing comment\r\n"
                   "; Resolution = High\r\n"
                   "   Resolution\t=\t  High  \t\r\n"
                   "\r\n"
                   "Empty =\r\n"
                   "[ Leading]\r\n"
                   "Key = Spaced section\r\n"
                   "[vantrel state]\r\n"
                   "InfoWindow = Invisible\r\n"
                   "[Other]\r\n"
                   "Path = C:\\A=B\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"Vantrel State", "Mode", "Text"},
        {"VANTREL STATE", "MODE", "Text"},
        {"Vantrel State", "Resolution", "High"},
        {"Vantrel State", "Empty", ""},
        {" Leading", "Key", "Spaced section"},
        {"Leading", "Key", "dflt"},              // leading blanks are part of the name
        {"Vantrel State", "InfoWindow", "dflt"}, // only the first such section is searched
        {"Other", "Path", "C:\\A=B"},            // the value keeps later "="
        {"Other", "Mode", "dflt"},
        {"Missing", "Mode", "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(value(c.section, c.key), c.value);
    }
}

TEST_F(SettingsFileTest, CopiesAtMostTheBufferSize) {
    dos.put(kFile, "[S]\r\nName = vivurir.str\r\n");
    std::string out;
    // The return value is the number of characters copied; a size of 7 cuts "vivurir.str" to
    // "vivurir".
    EXPECT_EQ(settings.getSettingString("S", "Name", "dflt", 7, kFile, out), 7u);
    EXPECT_EQ(out, "vivurir");
    // The default is cut to the buffer size as well.
    EXPECT_EQ(settings.getSettingString("S", "None", "default text", 3, kFile, out), 3u);
    EXPECT_EQ(out, "def");
}

TEST_F(SettingsFileTest, MalformedFileGivesOnlyDefaults) {
    // The files have, in order, an unclosed bracket, a ';' in a section name, a line without '=',
    // an empty key, an over-long line and a key before any section. In each, the valid "Mode =
    // Hex" before the fault must not be returned.
    const char* files[] = {
        "[Vantrel State]\r\nMode = Hex\r\n[Broken\r\n",
        "[Vantrel State]\r\nMode = Hex\r\n[Semi;colon]\r\n",
        "[Vantrel;State]\r\nMode = Hex\r\n",
        "[Vantrel State]\r\nMode = Hex\r\nNo equals sign\r\n",
        "[Vantrel State]\r\nMode = Hex\r\n = no key\r\n",
        "[Vantrel State]\r\nMode = Hex\r\nLong = \r\n",
        "no section at all\r\nMode = Hex\r\n",
    };
    int n = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        std::string text = file;
        // The sixth file gets 249 x's before its last CR LF, so "Long = " plus them makes 7 + 249
        // = 256 characters.
        if (++n == 6) // a line of 256 characters
            text.insert(text.size() - 2, std::string(256 - 7, 'x'));
        // Without this the cache would go on answering from the first file.
        settings.releaseSettingsCache();
        dos.put(kFile, text);
        EXPECT_EQ(value("Vantrel State", "Mode"), "dflt");
        EXPECT_EQ(settings.getSettingInt("Vantrel State", "Mode", 17, kFile), 17);
    }
}

TEST_F(SettingsFileTest, LineOfTheLongestLengthIsRead) {
    // 7 + 248 = 255 characters, one fewer than the line refused in MalformedFileGivesOnlyDefaults.
    const std::string longValue(255 - 7, 'v');
    dos.put(kFile, "[S]\r\nLong = " + longValue + "\r\n");
    EXPECT_EQ(value("S", "Long"), longValue);
}

TEST_F(SettingsFileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(value("Vantrel State", "Mode"), "dflt");
    EXPECT_EQ(settings.getSettingInt("MAINWIN:TABLE", "wcol1", 4, kFile), 4);
    // Reading a missing file does not create it.
    EXPECT_FALSE(dos.has(kFile));
}

TEST_F(SettingsFileTest, CacheHoldsTheFileUntilReleased) {
    dos.put(kFile, "[S]\r\nKey = first\r\n");
    EXPECT_EQ(value("S", "Key"), "first");
    dos.put(kFile, "[S]\r\nKey = second\r\n");
    // The file has changed, but the cached first version still answers until
    // releaseSettingsCache().
    EXPECT_EQ(value("S", "Key"), "first");
    settings.releaseSettingsCache();
    EXPECT_EQ(value("S", "Key"), "second");

    dos.put("other.ini", "[S]\r\nKey = other\r\n");
    std::string out;
    // The cache holds the kFile text, yet another name is read from its own file.
    settings.getSettingString("S", "Key", "dflt", 255, "other.ini", out);
    EXPECT_EQ(out, "other");
}

TEST_F(SettingsFileTest, WriteMakesTheCacheReadTheFileAgain) {
    dos.put(kFile, "[S]\r\nKey = old\r\n");
    EXPECT_EQ(value("S", "Key"), "old");
    ASSERT_EQ(settings.writeSetting(kFile, "S", "Key", "new"), SettingsResult::Ok);
    // After the write, the new value is read without releasing the cache.
    EXPECT_EQ(value("S", "Key"), "new");
}

TEST(SettingNumber, ReadsLikeADecimalConversion) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Leading blanks and a sign are taken, digits stop at the first non-digit, no digits give 0,
    // and values beyond the 32-bit range stop at INT_MAX or INT_MIN.
    const Case cases[] = {
        {"42", 42},
        {"  -5", -5},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"0019", 19},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSettingNumber(c.text), c.value);
    }
}

// The rewrite drops everything before the first section, inline comments
// and keys without a value, normalises "key = value", starts every line with
// CR LF and ends without one.
TEST_F(SettingsFileTest, WriteRewritesTheFileByteForByte) {
    dos.put(kFile, "; top comment\r\n"
                   "Stray line\r\n"
                   "  [Vantrel State]   ; tail\r\n"
                   "Mode = Text\r\n"
                   "  Resolution=Low   ; inline\r\n"
                   "; full comment\r\n"
                   "\r\n"
                   "   ; indented comment\r\n"
                   "Empty =\r\n"
                   "InfoWindow\t=  Visible\t\r\n"
                   "[Other]\r\n"
                   "Mode = Text\r\n"
                   "Blank =   \r\n");
    ASSERT_EQ(settings.writeSetting(kFile, "Vantrel State", "Mode", "Hex"), SettingsResult::Ok);
    // The blank line stays, the indented comment becomes an empty line, and "Empty =" and "Blank
    // =" vanish. The blanks around the section line and its comment go, and "Resolution=Low"
    // becomes "Resolution = Low".
    EXPECT_EQ(dos.bytes(kFile), "\r\n[Vantrel State]"
                                "\r\nMode = Hex"
                                "\r\nResolution = Low"
                                "\r\n; full comment"
                                "\r\n"
                                "\r\n"
                                "\r\nInfoWindow = Visible"
                                "\r\n[Other]"
                                "\r\nMode = Text");
    EXPECT_EQ(dos.fileCount(), 1u); // the temporary copy is gone
}

TEST_F(SettingsFileTest, WriteGivesAnEmptyKeyItsValueAndAddsNoKey) {
    dos.put(kFile, "[Vantrel State]\r\nMode =\r\nResolution = Low\r\n");
    // Although a rewrite drops keys without a value, the key being written is kept with its new
    // value.
    ASSERT_EQ(settings.writeSetting(kFile, "Vantrel State", "Mode", "Hex"), SettingsResult::Ok);
    // InfoWindow is not in the file, so this write and the one for the missing section succeed but
    // add nothing.
    ASSERT_EQ(settings.writeSetting(kFile, "Vantrel State", "InfoWindow", "Visible"),
              SettingsResult::Ok);
    ASSERT_EQ(settings.writeSetting(kFile, "Missing", "Resolution", "High"), SettingsResult::Ok);
    EXPECT_EQ(dos.bytes(kFile), "\r\n[Vantrel State]\r\nMode = Hex\r\nResolution = Low");
}

// Reading finds sections and keys without regard to case, but the rewrite
// replaces a value only where section and key are spelled exactly.
TEST_F(SettingsFileTest, WriteMatchesSectionAndKeyExactly) {
    dos.put(kFile, "[Vantrel State]\r\nmode = Text\r\n[vantrel state]\r\nMode = Text\r\n");
    // "mode" in the first section and the differently spelled second section both miss, so nothing
    // changes, but the file is still rewritten in normal form.
    ASSERT_EQ(settings.writeSetting(kFile, "Vantrel State", "Mode", "Hex"), SettingsResult::Ok);
    EXPECT_EQ(dos.bytes(kFile),
              "\r\n[Vantrel State]\r\nmode = Text\r\n[vantrel state]\r\nMode = Text");
    ASSERT_EQ(settings.writeSetting(kFile, "vantrel state", "Mode", "Hex"), SettingsResult::Ok);
    EXPECT_EQ(dos.bytes(kFile),
              "\r\n[Vantrel State]\r\nmode = Text\r\n[vantrel state]\r\nMode = Hex");
}

TEST_F(SettingsFileTest, MalformedFileIsLeftAsItWas) {
    const char* files[] = {
        "[Vantrel State\r\nMode = Text\r\n",
        "[Vantrel State]\r\nMode = Text\r\nbroken line\r\n",
        "[Vantrel State]\r\nMode = Text\r\n=Text\r\n",
        "; no section\r\nMode = Text\r\n",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        dos.put(kFile, file);
        // Each file has a fault of the kinds refused when reading, and every write must return
        // Malformed without touching the file or leaving a second one.
        EXPECT_EQ(settings.writeSetting(kFile, "Vantrel State", "Mode", "Hex"),
                  SettingsResult::Malformed);
        EXPECT_EQ(dos.bytes(kFile), file);
        EXPECT_EQ(dos.fileCount(), 1u);
    }
}

TEST_F(SettingsFileTest, WriteFailuresLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        // A pointer to one of FakeDos's bool fault flags, set through caseDos.*c.fault.
        bool test::FakeDos::*fault;
    };
    const Case cases[] = {
        {"cannot move", &test::FakeDos::failRename},
        {"cannot create", &test::FakeDos::failOpenForWrite},
        {"cannot flush", &test::FakeDos::failClose},
    };
    const std::string original = "[Vantrel State]\r\nMode = Text\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new FakeDos and SettingsFile for each case, so no flag or cache carries over.
        test::FakeDos caseDos;
        SettingsFile file{caseDos};
        caseDos.put(kFile, original);
        caseDos.*c.fault = true;
        // A failing rename, create or flush is reported as CannotOpen in each case.
        EXPECT_EQ(file.writeSetting(kFile, "Vantrel State", "Mode", "Hex"),
                  SettingsResult::CannotOpen);
        caseDos.*c.fault = false;
        EXPECT_EQ(caseDos.bytes(kFile), original);
        EXPECT_EQ(caseDos.fileCount(), 1u);
    }
}

TEST_F(SettingsFileTest, TemporaryNameAvoidsExistingFiles) {
    dos.put("SET00000.TMP", "someone else's file");
    dos.put(kFile, "[S]\r\nKey = old\r\n");
    ASSERT_EQ(settings.writeSetting(kFile, "S", "Key", "new"), SettingsResult::Ok);
    // The file already named SET00000.TMP is left as it was, and the count of 2 shows no temporary
    // copy remains.
    EXPECT_EQ(dos.bytes("SET00000.TMP"), "someone else's file");
    EXPECT_EQ(dos.bytes(kFile), "\r\n[S]\r\nKey = new");
    EXPECT_EQ(dos.fileCount(), 2u);
}

TEST_F(SettingsFileTest, WriteToAMissingFileCreatesNothing) {
    // Writing needs an existing file; none is created.
    EXPECT_EQ(settings.writeSetting(kFile, "Vantrel State", "Mode", "Hex"),
              SettingsResult::CannotOpen);
    EXPECT_EQ(dos.fileCount(), 0u);
}

} // namespace
} // namespace vantrel
