#pragma once

#include "platform/dos.h"
#include "platform/environment.h"
#include "resources/settings_file.h"

#include <array>
#include <cstdint>
#include <string>

namespace vantrel {

inline constexpr char kSettingsFileName[] = "sel.ini";
inline constexpr std::size_t kSettingsNameMax = 255;
inline constexpr int kColumnCount = 5;
inline constexpr std::array<std::int32_t, kColumnCount> kDefaultColumnWidths{4, 19, 50, 146, 27};
// Widths whose sum exceeds this do not fit a row: all fall back to the defaults.
inline constexpr std::int32_t kMaxColumnWidthSum = 250;
inline constexpr std::int32_t kHexRowWidth = 150;

// The viewer's persistent settings, with their defaults.
struct ViewerSettings {
    std::string stringFile = "vivurir.str";
    std::string helpFile = "vivurir.hlp";
    std::u16string helpFileWide = u"vivurir.hlp";
    std::u16string splashFile = u"vivurir.sph";
    std::array<std::int32_t, kColumnCount> columnWidths = kDefaultColumnWidths;
    std::int32_t columnWidthSum = 246;
    std::int32_t hexRowWidth = kHexRowWidth;
    bool decodedMode = true;
    bool highResolution = false;
    bool infoWindowVisible = true;
};

// Start-up read of "sel.ini" in the current directory: language file names
// for the language and country of LANGUAGE (default en_US), display mode,
// resolution, info window and column widths. A missing file leaves every
// default; the cache is released afterwards.
void readSettings(SettingsFile& file, const platform::Environment& env, ViewerSettings& out);

// Writes the three state keys back at the end of an interactive run, in the
// order Resolution, Mode, InfoWindow. Results are not reported.
void writeViewerState(SettingsFile& file, const ViewerSettings& settings);

// 8-bit text widened to 16-bit characters, byte by byte.
std::u16string widen(std::string_view text);

} // namespace vantrel
