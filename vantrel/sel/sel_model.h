#pragma once

#include "bmc/sel_commands.h"
#include "resources/ui_text.h"
#include "sel/event_decoder.h"
#include "sel/sel_record.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Longest full event description kept per row.
inline constexpr std::size_t kDetailTextMax = 255;

// Which columns a detail keeps beside the description, where their column
// cut them: the time stamp, the sensor and the generator (its channel, a
// long "before clock set" text of another language).
inline constexpr std::array<int, 3> kKeptColumns{1, 2, 4};

// The details of one decoded row. The texts are kept as code page bytes in
// one string (the description, then each kept column after a NUL, empty
// when the column shows it whole): a log of 65,535 rows keeps them in a
// few megabytes.
struct EventDetail {
    std::int32_t rowNumber = 0;
    std::string texts;

    void set(std::u16string_view description,
             const std::array<std::u16string_view, kKeptColumns.size()>& cut);
    std::u16string description() const;
    // Kept column k (of kKeptColumns), empty when its column shows it whole.
    std::u16string cutColumn(std::size_t k) const;
};

// A record as the read got it, and the table row that shows it (0: the
// decoded table leaves it out, for its type or its event message revision).
struct ReadRecord {
    SelRecordBytes bytes{};
    std::int32_t row = 0;
};

// What a read of the SEL leaves: the event table rows (each row width + 5
// characters), the detail store of decoded reads (slot n belongs to the row
// numbered n; slot 0 stays unused), the skip counters and the last Get SEL
// Info.
struct SelModel {
    std::vector<std::u16string> rows;
    std::int32_t shownRows = 0;
    // The time-order key of each row (timeOrderKey), kept with the row so
    // that sorting by time orders by time and not by the date text.
    std::vector<std::uint64_t> rowTimes;
    // The whole record number of each decoded row (0 for raw rows): column
    // 0 shows it cut to its width, so the info window, the sort and the
    // saved file take it from here.
    std::vector<std::int32_t> rowNumbers;
    std::vector<EventDetail> details;
    std::int32_t unsupportedRevisions = 0;
    std::uint8_t lastEvmRev = 0;
    std::int32_t unknownTypes = 0;
    std::uint8_t lastRecordType = 0;
    sel_commands::SelInfo info;
    // Every record read, in the order read; kept only when the read is asked
    // to (SelReadSetup::keepRecords), for the machine-readable saves.
    std::vector<ReadRecord> records;
};

// Orders SEL time stamps: times relative to BMC start-up first (in their
// order), then absolute times in order, "not specified" last.
std::uint64_t timeOrderKey(std::uint32_t timeStamp);
// The key of a record: its time stamp for system events and time-stamped
// OEM records; OEM records without one sort with "not specified".
std::uint64_t recordTimeKey(std::span<const std::uint8_t, 16> record);
// The key of a time stamp column's text (as formatTimeStamp wrote it):
// "before clock set" sorts first, a date by its time, anything else last.
std::uint64_t timeKeyOfText(const UiText& ui, std::u16string_view text);

// The record number of row `index`: the kept one, else what column 0 shows.
std::int32_t rowNumberOf(const SelModel& model, std::size_t index);
// Empties the table (rows, their times and numbers).
void clearRows(SelModel& model);

} // namespace vantrel
