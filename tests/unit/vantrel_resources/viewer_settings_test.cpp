/*
 * Tests readSettings, which fills ViewerSettings from the settings file in FakeDos and the
 * LANGUAGE variable of a MapEnvironment, and writeViewerState, which writes the three state values
 * back. read() stores the ini text under kSettingsFileName and starts from values that differ from
 * the defaults, so a default that readSettings failed to set would show. The cases cover state
 * values, column widths and their bounds, file names chosen by language, and malformed files.
 */
#include "fake_dos.h"
#include "resources/viewer_settings.h"

#include <gtest/gtest.h>
#include <string>

namespace vantrel {
namespace {

using Widths = std::array<std::int32_t, kColumnCount>;

class ViewerSettingsTest : public ::testing::Test {
  protected:
    ViewerSettings read(const std::string& ini) {
        dos.put(kSettingsFileName, ini);
        ViewerSettings s;
        s.decodedMode = false; // readSettings starts from the defaults
        // Widths of 1 differ from every default width.
        s.columnWidths = {1, 1, 1, 1, 1};
        readSettings(file, env, s);
        return s;
    }

    test::FakeDos dos;
    platform::MapEnvironment env;
    SettingsFile file{dos};
};

TEST_F(ViewerSettingsTest, MissingFileKeepsEveryDefault) {
    ViewerSettings s;
    // Set to true so the test shows readSettings puts back the default false when there is no
    // file.
    s.highResolution = true;
    readSettings(file, env, s);
    EXPECT_EQ(s.stringFile, "vivurir.str");
    EXPECT_EQ(s.helpFile, "vivurir.hlp");
    EXPECT_EQ(s.helpFileWide, u"vivurir.hlp");
    EXPECT_EQ(s.splashFile, u"vivurir.sph");
    EXPECT_EQ(s.columnWidths, (Widths{4, 19, 50, 146, 27}));
    // 4 + 19 + 50 + 146 + 27 = 246.
    EXPECT_EQ(s.columnWidthSum, 246);
    EXPECT_EQ(s.hexRowWidth, 150);
    EXPECT_TRUE(s.decodedMode);
    EXPECT_FALSE(s.highResolution);
    EXPECT_TRUE(s.infoWindowVisible);
    // Reading the settings creates no file.
    EXPECT_EQ(dos.fileCount(), 0u);
}

TEST_F(ViewerSettingsTest, StateValuesAreComparedExactly) {
    struct Case {
        const char* lines;
        bool decoded;
        bool high;
        bool info;
    };
    // Keys match without regard to case ("mode", "RESOLUTION"), but values must be spelled
    // exactly: "text", "high", "invisible", "Hexadecimal" and an empty value all leave the
    // default.
    const Case cases[] = {
        {"Mode = Hex\r\nResolution = High\r\nInfoWindow = Invisible", false, true, false},
        {"Mode = Text\r\nResolution = Low\r\nInfoWindow = Visible", true, false, true},
        {"Mode = text\r\nResolution = high\r\nInfoWindow = invisible", true, false, true},
        {"mode = Hex\r\nRESOLUTION = High", false, true, true},
        {"Mode = Hexadecimal\r\nResolution =", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const ViewerSettings s = read(std::string("[Vantrel State]\r\n") + c.lines + "\r\n");
        EXPECT_EQ(s.decodedMode, c.decoded);
        EXPECT_EQ(s.highResolution, c.high);
        EXPECT_EQ(s.infoWindowVisible, c.info);
    }
}

TEST_F(ViewerSettingsTest, ColumnWidthsAndTheirLimit) {
    struct Case {
        const char* lines;
        Widths widths;
        std::int32_t sum;
    };
    // A width is taken only when it is positive and at most 150; 0, -5, 151, 300 and INT_MAX keep
    // the default. "abc" reads as 0, and "12 chars" reads as 12. The sum follows the widths kept,
    // for example 4 + 19 + 7 + 146 + 27 = 203.
    const Case cases[] = {
        {"wcol1 = 5\r\nwcol2 = 20\r\nwcol3 = 60\r\nwcol4 = 100\r\nwcol5 = 30",
         {5, 20, 60, 100, 30},
         215},
        {"wcol4 = 300", {4, 19, 50, 146, 27}, 246},
        {"wcol2 = -5", {4, 19, 50, 146, 27}, 246},
        {"wcol2 = 0\r\nwcol3 = 7", {4, 19, 7, 146, 27}, 203},
        {"wcol1 = abc\r\nwcol5 = 12 chars", {4, 19, 50, 146, 12}, 231},
        {"wcol4 = 150", {4, 19, 50, 150, 27}, 250},
        {"wcol4 = 151", {4, 19, 50, 146, 27}, 246},
        {"wcol1 = 2147483647\r\nwcol2 = 2147483647", {4, 19, 50, 146, 27}, 246},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const ViewerSettings s = read(std::string("[MAINWIN:TABLE]\r\n") + c.lines + "\r\n");
        EXPECT_EQ(s.columnWidths, c.widths);
        EXPECT_EQ(s.columnWidthSum, c.sum);
        EXPECT_EQ(s.hexRowWidth, 150);
    }
}

TEST_F(ViewerSettingsTest, LanguageChoosesTheFileNameKeys) {
    // The keys show how the language becomes part of a key: "en_US" gives ".en.US", "fr" gives
    // ".fr." and "pt_BR_X" gives ".pt.BR_X", so only the first '_' turns into '.'.
    const std::string ini = "[String Files]\r\n"
                            "STR.en.US = english.str\r\n"
                            "STR.de.DE = deutsch.str\r\n"
                            "STR.fr. = french.str\r\n"
                            "STR.pt.BR_X = brasil.str\r\n"
                            "[Help Files]\r\n"
                            "HLP.en.US = english.hlp\r\n"
                            "[Splash Screen Files]\r\n"
                            "SPH.en.US = english.sph\r\n"
                            "SPH.de.DE = *INVALID*\r\n";
    struct Case {
        const char* language; // nullptr: variable not set
        const char* stringFile;
        const char* helpFile;
        const char16_t* splashFile;
    };
    const Case cases[] = {
        {nullptr, "english.str", "english.hlp", u"english.sph"},
        {"en_US", "english.str", "english.hlp", u"english.sph"},
        {"de_DE", "deutsch.str", "vivurir.hlp", u"vivurir.sph"},
        {"fr", "french.str", "vivurir.hlp", u"vivurir.sph"},
        {"pt_BR_X", "brasil.str", "vivurir.hlp", u"vivurir.sph"},
        {"it_IT", "vivurir.str", "vivurir.hlp", u"vivurir.sph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "(unset)");
        // Each case starts from an empty environment so an earlier LANGUAGE does not linger.
        env = platform::MapEnvironment{};
        if (c.language)
            env.set("LANGUAGE", c.language);
        const ViewerSettings s = read(ini);
        EXPECT_EQ(s.stringFile, c.stringFile);
        EXPECT_EQ(s.helpFile, c.helpFile);
        EXPECT_EQ(s.helpFileWide, widen(c.helpFile));
        EXPECT_EQ(s.splashFile, c.splashFile);
    }
}

TEST_F(ViewerSettingsTest, MalformedFileGivesDefaults) {
    // The unclosed section makes the whole file malformed, so even the valid "Mode = Hex" is not
    // used.
    const ViewerSettings s =
        read("[Vantrel State]\r\nMode = Hex\r\n[MAINWIN:TABLE\r\nwcol1 = 9\r\n");
    EXPECT_TRUE(s.decodedMode);
    EXPECT_EQ(s.columnWidths, (Widths{4, 19, 50, 146, 27}));
}

TEST_F(ViewerSettingsTest, StateIsWrittenBackAndReadAgain) {
    const std::string ini = "[Vantrel State]\r\nMode = Text\r\nResolution = Low\r\n"
                            "InfoWindow = Visible\r\n[MAINWIN:TABLE]\r\nwcol1 = 6\r\n";
    ViewerSettings s = read(ini);
    s.decodedMode = false;
    s.highResolution = true;
    s.infoWindowVisible = false;
    writeViewerState(file, s);
    // Only the three state lines change; the MAINWIN:TABLE section is kept, in normal form.
    EXPECT_EQ(dos.bytes(kSettingsFileName),
              "\r\n[Vantrel State]\r\nMode = Hex\r\nResolution = High\r\n"
              "InfoWindow = Invisible\r\n[MAINWIN:TABLE]\r\nwcol1 = 6");
    ViewerSettings again;
    // Read back without releasing the cache, relying on a write making the cache read the file
    // again.
    readSettings(file, env, again);
    EXPECT_FALSE(again.decodedMode);
    EXPECT_TRUE(again.highResolution);
    EXPECT_FALSE(again.infoWindowVisible);
    EXPECT_EQ(again.columnWidths[0], 6);
}

TEST_F(ViewerSettingsTest, AbsentStateKeyStaysAbsent) {
    ViewerSettings s = read("[Vantrel State]\r\nMode = Text\r\nResolution = Low\r\n");
    s.infoWindowVisible = false;
    writeViewerState(file, s);
    // InfoWindow was absent, so writing false adds no line, and reading again gives the default
    // true.
    EXPECT_EQ(dos.bytes(kSettingsFileName),
              "\r\n[Vantrel State]\r\nMode = Text\r\nResolution = Low");
    ViewerSettings again;
    readSettings(file, env, again);
    EXPECT_TRUE(again.infoWindowVisible);
}

} // namespace
} // namespace vantrel
