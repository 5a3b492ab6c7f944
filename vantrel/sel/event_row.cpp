/*
 * Renders stored event-log records as table rows: decoded columns (number, time, sensor,
 * description, generator), raw hex groups and column separators, plus time-stamp conversion both
 * ways. renderDecodedRow picks a column builder by the kind of byte 2, always writes the row
 * number into column 0, caps each column at kColumnTextMax and lays it out in width + 1 cells.
 * placeColumnSeparators can then write separators into those extra cells. formatTimeStamp and
 * timeKeyOfText share the kDateTime format, so a shown date can be read back into the seconds it
 * came from.
 */
#include "bmc/smbios_lookup.h"
#include "sel/event_decoder.h"
#include "sel/event_tables.h"
#include "sel/event_text.h"
#include "sel/sel_model.h"

#include <cstdio>

namespace vantrel {
namespace {

constexpr std::uint32_t kTimeUnspecified = 0xFFFFFFFF;
// Time stamps up to this count seconds since BMC start-up (before the BMC's
// clock was set).
constexpr std::uint32_t kLastRelativeTime = 0x20000000;
constexpr std::int64_t kSecondsPerDay = 86400;

struct CivilTime {
    std::int64_t year, month, day, hour, minute, second;
};

// Days since 1970-01-01 to the proleptic Gregorian date.
CivilTime civilTime(std::uint32_t seconds) {
    // Splits the value into whole days and the second of the day; the date math works on days
    // only.
    const std::int64_t days = seconds / kSecondsPerDay;
    const std::int64_t rest = seconds % kSecondsPerDay;
    // Moves the epoch to 1 March of year 0 so that the leap day ends each shifted year; 146097 is
    // the number of days in 400 Gregorian years. For seconds 0 this gives z 719468, era 4 and
    // dayOfEra 135080.
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // This is the year within the era after the 4-, 100- and 400-year leap rules; the example
    // gives 369.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp counts months from March (0) to February (11). dayOfYear 306 gives mp 10, day 1 and month
    // 1, and January moves the year on: 369 + 1600 + 1 = 1970.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, rest / 3600, rest / 60 % 60, rest % 60};
}

std::int64_t num(std::uint32_t value) {
    return static_cast<std::int64_t>(value);
}

// Cuts the text to width or pads it with spaces: "ABCDE" at width 3 gives "ABC", and "AB" at width
// 4 gives "AB" plus two spaces.
std::u16string fitted(std::u16string_view text, std::size_t width) {
    std::u16string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, u' ');
    return out;
}

// Appends the label, then bytes first to last inclusive, each through kRawByte.
void appendBytes(const UiText& ui, std::uint32_t label, const SelRecordBytes& record,
                 std::size_t first, std::size_t last, std::u16string& row) {
    row += ui.text(label);
    for (std::size_t i = first; i <= last; ++i)
        row += ui.format(ui::kRawByte, {num(record[i])});
}

std::array<std::u16string, kDecodedColumns> eventColumns(const DecodeContext& context,
                                                         const SelRecordBytes& bytes) {
    // Column 0 is left empty here because renderDecodedRow writes the row number over it.
    const SelEventRecord record = selEventRecord(bytes);
    return {std::u16string(), formatTimeStamp(context.ui, record.timeStamp),
            sensorText(context.ui, record), describeEvent(context, record),
            generatorText(context.ui, record)};
}

std::array<std::u16string, kDecodedColumns> oemStampedColumns(const UiText& ui,
                                                              const SelRecordBytes& bytes) {
    const SelOemStampedRecord record = selOemStampedRecord(bytes);
    // OEM records carry no sensor or generator, so those columns show the not-applicable text.
    const std::u16string none(ui.text(ui::kNotApplicable));
    return {std::u16string(), formatTimeStamp(ui, record.timeStamp), none,
            ui.format(ui::kOemStampedRecord, {num(record.recordType), num(record.manufacturerId)}),
            none};
}

std::array<std::u16string, kDecodedColumns> oemColumns(const UiText& ui,
                                                       const SelRecordBytes& bytes) {
    const SelOemRecord record = selOemRecord(bytes);
    const std::u16string none(ui.text(ui::kNotApplicable));
    // Non-stamped OEM records have no time stamp either.
    return {std::u16string(), none, none, ui.format(ui::kOemRecord, {num(record.recordType)}),
            none};
}

// The inverse of civilTime: seconds since 1970 of a date and time.
std::int64_t secondsOf(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second) {
    // Counts January and February in the previous year, as civilTime's March-based year does.
    // 1970-01-01 gives year 1969, dayOfYear 306, dayOfEra 135080 and days 0.
    year -= month <= 2 ? 1 : 0;
    // Rounds the era toward minus infinity for negative years.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = era * 146097 + dayOfEra - 719468;
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

} // namespace

std::uint64_t timeKeyOfText(const UiText& ui, std::u16string_view text) {
    constexpr std::uint32_t kUnspecified = 0xFFFFFFFF;
    // Trailing blanks, such as fitted's padding, are trimmed before either comparison.
    const auto end = text.find_last_not_of(u' ');
    text = text.substr(0, end == std::u16string_view::npos ? 0 : end + 1);
    // The before-clock-set text is keyed as second 0.
    if (!text.empty() && text == ui.text(ui::kTimeBeforeClockSet))
        return timeOrderKey(0);
    std::vector<UiScanned> v;
    // The text must read back through the kDateTime format as six integers, in formatTimeStamp's
    // order: month, day, year, hour, minute, second. Anything else is keyed as unspecified.
    if (scanUi(narrowText(ui.text(ui::kDateTime)), narrowText(text), "dddddd", v) != 6)
        return timeOrderKey(kUnspecified);
    const auto n = [&](std::size_t i) { return std::get<std::int64_t>(v[i]); };
    const std::int64_t seconds = secondsOf(n(2), n(0), n(1), n(3), n(4), n(5));
    // A month outside 1-12, a day outside 1-31, or seconds in the relative range (up to 20000000h)
    // or at FFFFFFFFh and above are keyed as unspecified; formatTimeStamp never shows such values
    // as a date.
    if (n(0) < 1 || n(0) > 12 || n(1) < 1 || n(1) > 31 || seconds <= 0x20000000 ||
        seconds >= kUnspecified)
        return timeOrderKey(kUnspecified);
    return timeOrderKey(static_cast<std::uint32_t>(seconds));
}

std::u16string formatTimeStamp(const UiText& ui, std::uint32_t timeStamp) {
    if (timeStamp == kTimeUnspecified)
        return std::u16string(ui.text(ui::kTimeUnspecified));
    if (timeStamp <= kLastRelativeTime)
        return std::u16string(ui.text(ui::kTimeBeforeClockSet));
    const CivilTime t = civilTime(timeStamp);
    return ui.format(ui::kDateTime, {t.month, t.day, t.year, t.hour, t.minute, t.second});
}

std::string isoTimeStamp(std::uint32_t timeStamp) {
    // Both kinds that are not absolute give an empty string.
    if (timeStamp == kTimeUnspecified || timeStamp <= kLastRelativeTime)
        return {};
    const CivilTime t = civilTime(timeStamp);
    // Room for the 19 characters and the terminator, with space to spare.
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld",
                  static_cast<long long>(t.year), static_cast<long long>(t.month),
                  static_cast<long long>(t.day), static_cast<long long>(t.hour),
                  static_cast<long long>(t.minute), static_cast<long long>(t.second));
    return text.data();
}

std::u16string sensorText(const UiText& ui, const SelEventRecord& record) {
    EventText text;
    // Sensor-type names depend on the record's revision, and the sensor number follows.
    lookupInto(ui, event_tables::sensorTypeNames(record.evmRev), record.sensorType, text);
    text.append(ui.format(ui::kSensorNumber, {num(record.sensorNumber)}));
    return text.str();
}

// Generator ID low byte: bit 0 set, a system software ID in bits 7:1;
// clear, an IPMB slave address. High byte: channel (bits 7:4) and LUN.
std::u16string generatorText(const UiText& ui, const SelEventRecord& record) {
    EventText text;
    text.set(ui.text(ui::kGeneratorDefault));
    const std::uint8_t low = record.generatorLow();
    const std::uint8_t high = record.generatorHigh();
    // With bit 0 set, bits 7:1 are a software ID, so low byte 41h looks up ID 20h.
    if ((low & 0x01) != 0) {
        lookupInto(ui, event_tables::softwareIds(), low >> 1, text);
    } else if (lookupInto(ui, event_tables::slaveAddresses(), low, text)) {
        text.append(ui.format(ui::kGeneratorLun, {num(high)}));
    }
    // The channel in bits 7:4 of the high byte is shown only for EvMRev 04h records.
    if (record.evmRev == event_tables::kEvmRev15)
        text.append(ui.format(ui::kChannel, {num(high >> 4)}));
    return text.str();
}

DecodedRow renderDecodedRow(const DecodeContext& context, const SelRecordBytes& record,
                            int rowNumber, std::span<const std::int32_t, kDecodedColumns> widths) {
    DecodedRow row;
    // Unknown record types keep empty columns apart from the row number.
    switch (selRecordKind(record[2])) {
    case SelRecordKind::kSystemEvent:
        row.columns = eventColumns(context, record);
        break;
    case SelRecordKind::kOemStamped:
        row.columns = oemStampedColumns(context.ui, record);
        break;
    case SelRecordKind::kOem:
        row.columns = oemColumns(context.ui, record);
        break;
    case SelRecordKind::kUnknown:
        break;
    }
    // Written after the switch so that every kind, unknown included, gets a number.
    row.columns[0] = context.ui.format(ui::kRowNumber, {std::int64_t{rowNumber}});
    for (int i = 0; i < kDecodedColumns; ++i) {
        auto& column = row.columns[static_cast<std::size_t>(i)];
        // Caps each column at 255 characters, so DecodedRow::columns never holds longer text.
        column.resize(std::min(column.size(), kColumnTextMax));
        // Negative widths count as 0. Each column takes width + 1 cells, so width 4 gives 5 cells,
        // and the last cell is where a separator can go.
        const auto width =
            static_cast<std::size_t>(std::max(widths[static_cast<std::size_t>(i)], 0));
        row.line += fitted(column, width + 1);
    }
    return row;
}

std::u16string renderRawRow(const UiText& ui, const SelRecordBytes& record) {
    std::u16string row;
    // Byte groups per record kind; every kind reads indexes 0 to 15.
    switch (selRecordKind(record[2])) {
    case SelRecordKind::kSystemEvent:
        appendBytes(ui, ui::kRawId, record, 0, 1, row);
        appendBytes(ui, ui::kRawType, record, 2, 2, row);
        appendBytes(ui, ui::kRawTime, record, 3, 6, row);
        appendBytes(ui, ui::kRawGenerator, record, 7, 8, row);
        appendBytes(ui, ui::kRawRevision, record, 9, 9, row);
        appendBytes(ui, ui::kRawSensorType, record, 10, 10, row);
        appendBytes(ui, ui::kRawSensorNumber, record, 11, 11, row);
        appendBytes(ui, ui::kRawDirType, record, 12, 12, row);
        // The three event-data bytes go through one format rather than appendBytes.
        row += ui.format(ui::kRawEventData, {num(record[13]), num(record[14]), num(record[15])});
        break;
    case SelRecordKind::kOemStamped:
        appendBytes(ui, ui::kRawId, record, 0, 1, row);
        appendBytes(ui, ui::kRawType, record, 2, 2, row);
        appendBytes(ui, ui::kRawTime, record, 3, 6, row);
        appendBytes(ui, ui::kRawManufacturer, record, 7, 9, row);
        appendBytes(ui, ui::kRawOemData, record, 10, 15, row);
        break;
    case SelRecordKind::kOem:
        appendBytes(ui, ui::kRawId, record, 0, 1, row);
        appendBytes(ui, ui::kRawType, record, 2, 2, row);
        appendBytes(ui, ui::kRawOemData, record, 3, 15, row);
        break;
    case SelRecordKind::kUnknown:
        appendBytes(ui, ui::kRawBytes, record, 0, 15, row);
        break;
    }
    return row;
}

void placeColumnSeparators(std::u16string& row,
                           std::span<const std::int32_t, kDecodedColumns> widths) {
    // Walks the same width + 1 slots as renderDecodedRow: widths 4 and 19 put separators at 4 and
    // 24, the last cell of each slot. A position past the end of a short row is skipped.
    std::size_t at = 0;
    for (int i = 0; i < kDecodedColumns - 1; ++i) {
        at += static_cast<std::size_t>(std::max(widths[static_cast<std::size_t>(i)], 0));
        if (at < row.size())
            row[at] = kColumnSeparator;
        ++at;
    }
}

// The lambdas hold a reference to memory, so it must outlive the returned SmbiosNames.
SmbiosNames smbiosNamesFrom(platform::PhysicalMemory& memory) {
    return SmbiosNames{
        [&memory](int index, std::string& name) { return memoryDeviceName(memory, index, name); },
        [&memory](int index, std::string& name) { return processorName(memory, index, name); },
    };
}

} // namespace vantrel
