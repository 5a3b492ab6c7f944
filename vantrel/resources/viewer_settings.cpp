/*
 * Reads the viewer's start-up settings from the settings file and writes its state flags back.
 * readSettings resets the output to the struct defaults and stops if the file is absent. Otherwise
 * it reads the language file names, then the three state flags, then the column widths, and
 * finally releases the file's cache. The state flags come from one table of key, on value, off
 * value and member pointer. readState and writeViewerState both walk that table, so a row added
 * there is read and written alike.
 */
#include "resources/viewer_settings.h"

namespace vantrel {

namespace {

// Default for every string lookup: getting it back means the key was absent, and it matches no on
// or off value.
constexpr char kInvalid[] = "*INVALID*";
constexpr char kStateSection[] = "Vantrel State";
constexpr char kTableSection[] = "MAINWIN:TABLE";
constexpr char kDefaultLanguage[] = "en_US";

// A state key and its two values: the first sets the flag, the second clears
// it; any other value leaves the flag as it is.
struct StateKey {
    const char* key;
    const char* on;
    const char* off;
    // Member pointer into ViewerSettings, so one table serves both reading and writing without
    // naming each field.
    bool ViewerSettings::*flag;
};

constexpr std::array kStateKeys{
    StateKey{"Resolution", "High", "Low", &ViewerSettings::highResolution},
    StateKey{"Mode", "Text", "Hex", &ViewerSettings::decodedMode},
    StateKey{"InfoWindow", "Visible", "Invisible", &ViewerSettings::infoWindowVisible},
};

// Keys look like "STR.en.US"; with no underscore in LANGUAGE the country is empty and the key ends
// in a dot, as in "STR.fr.".
std::string languageKey(const char* prefix, const std::string& language,
                        const std::string& country) {
    return std::string(prefix) + "." + language + "." + country;
}

void readFileNames(SettingsFile& file, const platform::Environment& env, ViewerSettings& out) {
    // Split at the first underscore: "en_US" gives language "en" and country "US"; an unset
    // LANGUAGE behaves as "en_US".
    const std::string variable = env.get("LANGUAGE").value_or(kDefaultLanguage);
    const auto underscore = variable.find('_');
    const std::string language = variable.substr(0, underscore);
    const std::string country =
        underscore == std::string::npos ? std::string{} : variable.substr(underscore + 1);
    std::string value;
    // Every lookup overwrites the shared `value`; true only when the key was present, so absent
    // keys keep the defaults.
    auto lookUp = [&](const char* section, const char* prefix) {
        file.getSettingString(section, languageKey(prefix, language, country), kInvalid,
                              kSettingsNameMax, kSettingsFileName, value);
        return value != kInvalid;
    };
    if (lookUp("String Files", "STR"))
        out.stringFile = value;
    if (lookUp("Help Files", "HLP")) {
        // Both forms of the help file name are set from the same value so they never name
        // different files.
        out.helpFile = value;
        out.helpFileWide = widen(value);
    }
    if (lookUp("Splash Screen Files", "SPH"))
        out.splashFile = widen(value);
}

void readState(SettingsFile& file, ViewerSettings& out) {
    std::string value;
    for (const StateKey& k : kStateKeys) {
        file.getSettingString(kStateSection, k.key, kInvalid, kSettingsNameMax, kSettingsFileName,
                              value);
        // Only the exact on or off text changes the flag; anything else, including the absent
        // marker, keeps the default set in readSettings.
        if (value == k.on)
            out.*k.flag = true;
        else if (value == k.off)
            out.*k.flag = false;
    }
}

void readWidths(SettingsFile& file, ViewerSettings& out) {
    // Summed in 64 bits so large widths from the file cannot overflow while adding.
    std::int64_t sum = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        const std::string key = "wcol" + std::to_string(i + 1);
        std::int32_t width =
            file.getSettingInt(kTableSection, key, kDefaultColumnWidths[i], kSettingsFileName);
        if (width <= 0)
            width = kDefaultColumnWidths[i];
        out.columnWidths[i] = width;
        sum += width;
    }
    // Example: widths 4,19,50,146,40 sum to 259 > 250, so all five revert to 4,19,50,146,27, whose
    // sum 246 is stored.
    if (sum > kMaxColumnWidthSum) {
        out.columnWidths = kDefaultColumnWidths;
        sum = 0;
        for (std::int32_t w : kDefaultColumnWidths)
            sum += w;
    }
    out.columnWidthSum = static_cast<std::int32_t>(sum);
}

} // namespace

std::u16string widen(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    // Each byte goes through unsigned char so 0x80–0xFF become U+0080–U+00FF rather than
    // sign-extended values.
    for (char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

void readSettings(SettingsFile& file, const platform::Environment& env, ViewerSettings& out) {
    // Reset first, so a missing file or absent keys leave the defaults and nothing survives from
    // an earlier call.
    out = ViewerSettings{};
    if (!file.exists(kSettingsFileName))
        return;
    readFileNames(file, env, out);
    readState(file, out);
    readWidths(file, out);
    file.releaseSettingsCache();
}

void writeViewerState(SettingsFile& file, const ViewerSettings& settings) {
    for (const StateKey& k : kStateKeys)
        file.writeSetting(kSettingsFileName, kStateSection, k.key, settings.*k.flag ? k.on : k.off);
}

} // namespace vantrel
