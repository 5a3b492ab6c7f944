/*
 * Declares the UI string numbers that event decoding uses outside the range tables, a column text
 * capped at kColumnTextMax characters, and helpers that look a key up in a RangeTable and write
 * the hit as a name. The lookups return false and leave the text unchanged on a miss, so a caller
 * can tell a hit from a miss and try something else.
 */
#pragma once

#include "resources/ui_text.h"
#include "sel/range_table.h"

#include <string>
#include <string_view>

namespace vantrel {

// UI strings of event decoding that are not in a table.
namespace ui {
// These numbers select UI strings, as the string fields of table entries do, so changing one
// changes the text wherever that constant is used.
inline constexpr std::uint32_t kUnknownThreshold = 127;
inline constexpr std::uint32_t kGeneratorDefault = 143;
inline constexpr std::uint32_t kRawByte = 153;
inline constexpr std::uint32_t kRawId = 154;
inline constexpr std::uint32_t kRawType = 155;
inline constexpr std::uint32_t kRawTime = 156;
inline constexpr std::uint32_t kRawGenerator = 157;
inline constexpr std::uint32_t kRawRevision = 158;
inline constexpr std::uint32_t kRawSensorType = 159;
inline constexpr std::uint32_t kRawSensorNumber = 160;
inline constexpr std::uint32_t kRawDirType = 161;
inline constexpr std::uint32_t kRawEventData = 162;
inline constexpr std::uint32_t kRawManufacturer = 163;
inline constexpr std::uint32_t kRawOemData = 164;
inline constexpr std::uint32_t kRawBytes = 165;
// The format that nameOf fills with another UI string's text, so every table hit passes through
// it.
inline constexpr std::uint32_t kName = 166;
inline constexpr std::uint32_t kRowNumber = 168;
inline constexpr std::uint32_t kSensorNumber = 169;
inline constexpr std::uint32_t kChannel = 170;
inline constexpr std::uint32_t kTimeUnspecified = 172;
inline constexpr std::uint32_t kTimeBeforeClockSet = 173;
inline constexpr std::uint32_t kDateTime = 174;
inline constexpr std::uint32_t kOemEvent = 176;
inline constexpr std::uint32_t kGeneratorLun = 177;
inline constexpr std::uint32_t kUnknownEvent = 180;
inline constexpr std::uint32_t kSeverityCode = 181;
inline constexpr std::uint32_t kPreviousState = 182;
inline constexpr std::uint32_t kEventData2 = 183;
inline constexpr std::uint32_t kTriggerThreshold = 184;
inline constexpr std::uint32_t kEventData3Oem = 185;
inline constexpr std::uint32_t kTriggerReading = 186;
inline constexpr std::uint32_t kOemCode = 188;
inline constexpr std::uint32_t kUnspecifiedEvent = 189;
inline constexpr std::uint32_t kClockFirst = 200;
inline constexpr std::uint32_t kClockSecond = 201;
inline constexpr std::uint32_t kPefActionUnknown = 350;
inline constexpr std::uint32_t kPciPerr = 370;
inline constexpr std::uint32_t kPciSerr = 371;
inline constexpr std::uint32_t kPostErrorCode = 500;
inline constexpr std::uint32_t kPostErrorNamed = 501;
inline constexpr std::uint32_t kCorrectableEcc = 598;
inline constexpr std::uint32_t kCorrectableEccOn = 599;
inline constexpr std::uint32_t kCorrectableEccUnknown = 600;
inline constexpr std::uint32_t kUncorrectableEcc = 601;
inline constexpr std::uint32_t kMemoryErrorOn = 602;
inline constexpr std::uint32_t kMemoryErrorUnknown = 603;
inline constexpr std::uint32_t kMemoryGroup = 604;
inline constexpr std::uint32_t kSyndrome = 605;
inline constexpr std::uint32_t kUnknownState = 606;
inline constexpr std::uint32_t kPciNoLocation = 608;
inline constexpr std::uint32_t kPciDevice = 609;
inline constexpr std::uint32_t kPciBus = 610;
inline constexpr std::uint32_t kPciBusDevice = 611;
inline constexpr std::uint32_t kProcessorCode0 = 612;
inline constexpr std::uint32_t kProcessorCode1 = 613;
inline constexpr std::uint32_t kProcessorCode2 = 614;
inline constexpr std::uint32_t kAsserted = 615;
inline constexpr std::uint32_t kDeasserted = 616;
inline constexpr std::uint32_t kOemRecord = 617;
inline constexpr std::uint32_t kOemStampedRecord = 618;
inline constexpr std::uint32_t kNotApplicable = 619;
inline constexpr std::uint32_t kNoPostCode = 620;
inline constexpr std::uint32_t kPostCode = 621;
} // namespace ui

// A column text: at most 255 characters, anything beyond is cut.
class EventText {
  public:
    // Clearing first makes the cut apply to the new text alone: set with 300 characters keeps only
    // the first kColumnTextMax.
    void set(std::u16string_view text) {
        text_.clear();
        append(text);
    }
    // An already full text takes nothing more.
    void append(std::u16string_view text);
    // The reference stays valid while this object lives; a later set or append changes what it
    // shows.
    const std::u16string& str() const { return text_; }

  private:
    // Only set and append change it, and both keep its length at most kColumnTextMax.
    std::u16string text_;
};

// The name format (UI string 166) filled with the UI string `number`.
std::u16string nameOf(const UiText& ui, std::uint32_t number);
// Looks `key` up in `table`: on a hit the text becomes the name of the
// entry's string and the result is true; on a miss the text stays.
bool lookupInto(const UiText& ui, RangeTable table, std::uint16_t key, EventText& text);
// On a hit, the name is appended; on a miss nothing is.
bool lookupAppend(const UiText& ui, RangeTable table, std::uint16_t key, EventText& text);

} // namespace vantrel
