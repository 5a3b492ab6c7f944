/*
 * Reads the whole SEL into a SelModel, either as decoded table rows with a detail store or as raw
 * rows. It also provides the time-order keys, the packing of detail texts and the row-number
 * lookup the model relies on. A Walk runs in a fixed order: Get SEL Info, allocation sized by its
 * entry count, the record walk, then finish. finish trims the vectors to the rows shown, rebuilds
 * the view and picks the result. shown_ is the walk's only state: it indexes the next free row,
 * and shown_ + 1 is that row's number and detail slot.
 */
#include "sel/sel_reader.h"

#include <bitset>
#include <memory>
#include <new>
#include <numeric>

namespace vantrel {
namespace {

namespace cmd = sel_commands;

// The event message revisions a decoded read accepts for system events; a system event with any
// other revision is counted and skipped.
constexpr std::uint8_t kEvmRev10 = 0x03;
constexpr std::uint8_t kEvmRev15 = 0x04;
// Each row string is this many characters longer than the row width.
constexpr std::int32_t kRowSpare = 5;

class Walk {
  public:
    Walk(SelAccess& access, const SelReadSetup& setup, SelModel& model, const DecodeContext* decode,
         const UiText& ui)
        : access_(access), setup_(setup), model_(model), decode_(decode), ui_(ui) {}

    ViewerResult run();

  private:
    // A null decode_ means a raw read.
    bool decoded() const { return decode_ != nullptr; }
    std::int32_t rowWidth() const;
    ViewerResult allocate(std::uint16_t entries);
    ViewerResult walk(std::uint16_t entries);
    void storeRecord(const SelRecordBytes& record);
    ViewerResult finish(ViewerResult walked);

    SelAccess& access_;
    const SelReadSetup& setup_;
    SelModel& model_;
    const DecodeContext* decode_;
    const UiText& ui_;
    std::int32_t shown_ = 0;
};

std::int32_t Walk::rowWidth() const {
    if (!decoded())
        return setup_.hexRowWidth;
    // A decoded row is as wide as all its columns together.
    return std::accumulate(setup_.columnWidths.begin(), setup_.columnWidths.end(), 0);
}

ViewerResult Walk::allocate(std::uint16_t entries) {
    try {
        if (decoded()) {
            // clear plus shrink_to_fit gives back the previous read's memory before the new sizes
            // are taken; details gets entries + 1 slots because slot 0 is never used.
            model_.details.clear();
            model_.details.shrink_to_fit();
            model_.details.resize(std::size_t{entries} + 1);
        }
        model_.rows.clear();
        model_.rows.shrink_to_fit();
        model_.rows.assign(entries,
                           std::u16string(static_cast<std::size_t>(rowWidth() + kRowSpare), u' '));
        model_.rowTimes.assign(entries, 0);
        model_.rowNumbers.assign(entries, 0);
        model_.records.clear();
        if (setup_.keepRecords)
            model_.records.reserve(entries);
    } catch (const std::bad_alloc&) {
        model_.rows = {};
        model_.rowTimes = {};
        model_.rowNumbers = {};
        model_.details = {};
        model_.records = {};
        return ViewerResult::kOutOfMemory;
    }
    return ViewerResult::kOk;
}

void Walk::storeRecord(const SelRecordBytes& record) {
    model_.rowTimes[static_cast<std::size_t>(shown_)] = recordTimeKey(record);
    std::u16string& row = model_.rows[static_cast<std::size_t>(shown_)];
    if (!decoded()) {
        const std::u16string raw = renderRawRow(ui_, record);
        // The raw row is cut to the allocated length, and the rest of it stays blank.
        row.replace(0, std::min(raw.size(), row.size()), raw, 0, std::min(raw.size(), row.size()));
        ++shown_;
        return;
    }
    const DecodedRow decodedRow =
        renderDecodedRow(*decode_, record, shown_ + 1, setup_.columnWidths);
    // At most the row length minus 1 is copied, so the row's last space always stays: with widths
    // summing to 100 the row holds 105 characters and keep is at most 104.
    const std::size_t keep = std::min(decodedRow.line.size(), row.size() - 1);
    row.replace(0, keep, decodedRow.line, 0, keep);
    // The slot of the row's whole number: column 0 may be too narrow to
    // show all of its digits.
    const std::int32_t slot = shown_ + 1;
    model_.rowNumbers[static_cast<std::size_t>(shown_)] = slot;
    EventDetail& detail = model_.details[static_cast<std::size_t>(slot)];
    detail.rowNumber = slot;
    std::array<std::u16string_view, kKeptColumns.size()> cut{};
    for (std::size_t k = 0; k < kKeptColumns.size(); ++k) {
        const auto column = static_cast<std::size_t>(kKeptColumns[k]);
        const std::u16string_view text = decodedRow.columns[column];
        // A kept column is stored only when its text is wider than its column, cut to 255
        // characters; otherwise its entry stays empty, which means the column shows it whole.
        if (text.size() > static_cast<std::size_t>(setup_.columnWidths[column]))
            cut[k] = text.substr(0, kDetailTextMax);
    }
    detail.set(std::u16string_view(decodedRow.columns[3]).substr(0, kDetailTextMax), cut);
    ++shown_;
}

ViewerResult Walk::walk(std::uint16_t entries) {
    // A next-record ID seen before would lead round the same records again.
    auto seen = std::make_unique<std::bitset<0x10000>>();
    std::uint16_t current = cmd::kFirstRecord;
    std::uint16_t nextId = 0;
    // The walk stops at the last-record marker, after as many rows as Get SEL Info counted, or at
    // an ID already visited.
    while (current != cmd::kLastRecord && shown_ < entries && !seen->test(current)) {
        seen->set(current);
        if (setup_.progress)
            setup_.progress((shown_ + 1) * 100 / entries);
        SelRecordBytes record{};
        if (const ViewerResult got = access_.getSelEntry(current, nextId, record);
            got != ViewerResult::kOk)
            return got;
        // The ID the record itself reports is marked as well, so a later next-record ID pointing
        // back to it ends the walk.
        seen->set(static_cast<std::uint16_t>(record[0] | record[1] << 8));
        current = nextId;
        if (setup_.keepRecords)
            model_.records.push_back(ReadRecord{record, 0});
        const std::uint8_t type = record[2];
        const SelRecordKind kind = selRecordKind(type);
        // Skips apply only to decoded reads; a raw read stores every record.
        if (decoded() && kind == SelRecordKind::kSystemEvent && record[9] != kEvmRev10 &&
            record[9] != kEvmRev15) {
            ++model_.unsupportedRevisions;
            model_.lastEvmRev = record[9];
            continue;
        }
        if (decoded() && kind == SelRecordKind::kUnknown) {
            ++model_.unknownTypes;
            model_.lastRecordType = type;
            continue;
        }
        storeRecord(record);
        if (setup_.keepRecords)
            model_.records.back().row = shown_;
    }
    return ViewerResult::kOk;
}

ViewerResult Walk::finish(ViewerResult walked) {
    model_.shownRows = shown_;
    model_.rows.resize(static_cast<std::size_t>(shown_));
    model_.rowTimes.resize(static_cast<std::size_t>(shown_));
    model_.rowNumbers.resize(static_cast<std::size_t>(shown_));
    // A rebuild failure replaces whatever the walk returned.
    if (setup_.rebuildTable) {
        if (const ViewerResult rebuilt = setup_.rebuildTable(decoded());
            rebuilt != ViewerResult::kOk)
            return rebuilt;
    }
    // Skip codes are reported only for a decoded walk that succeeded, checked in the order both,
    // revisions, then types.
    if (walked != ViewerResult::kOk || !decoded())
        return walked;
    if (model_.unsupportedRevisions > 0 && model_.unknownTypes > 0)
        return ViewerResult::kSkippedBoth;
    if (model_.unsupportedRevisions > 0)
        return ViewerResult::kSkippedRevisions;
    if (model_.unknownTypes > 0)
        return ViewerResult::kSkippedTypes;
    return ViewerResult::kOk;
}

ViewerResult Walk::run() {
    if (const ViewerResult info = access_.getSelInfo(model_.info); info != ViewerResult::kOk) {
        clearRows(model_);
        return info;
    }
    const std::uint16_t entries = model_.info.entries;
    // An empty SEL clears the previous table and returns kSelEmpty without sending any Get SEL
    // Entry.
    if (entries == 0) {
        clearRows(model_);
        return ViewerResult::kSelEmpty;
    }
    if (const ViewerResult allocated = allocate(entries); allocated != ViewerResult::kOk) {
        model_.shownRows = 0;
        return allocated;
    }
    if (decoded()) {
        // A raw read leaves the skip counters of the last decoded read unchanged.
        model_.unsupportedRevisions = 0;
        model_.unknownTypes = 0;
    }
    return finish(walk(entries));
}

} // namespace

std::uint64_t timeOrderKey(std::uint32_t timeStamp) {
    constexpr std::uint32_t kUnspecified = 0xFFFFFFFF;
    constexpr std::uint32_t kLastRelative = 0x20000000;
    constexpr std::uint64_t kAbsolute = std::uint64_t{1} << 32;
    constexpr std::uint64_t kLast = std::uint64_t{1} << 33;
    // Relative stamps keep their value, absolute ones are raised by 2^32, and unspecified becomes
    // 2^33. So 0x100 < 2^32 + 0x20000001 < 2^33, and even the largest absolute key, 2^32 +
    // 0xFFFFFFFE, still sorts before unspecified.
    if (timeStamp == kUnspecified)
        return kLast;
    return timeStamp <= kLastRelative ? timeStamp : kAbsolute + timeStamp;
}

std::uint64_t recordTimeKey(std::span<const std::uint8_t, 16> record) {
    const SelRecordKind kind = selRecordKind(record[2]);
    // OEM records without a time stamp and unknown types sort with unspecified; the other kinds
    // read bytes 3 to 6, low byte first.
    if (kind == SelRecordKind::kOem || kind == SelRecordKind::kUnknown)
        return timeOrderKey(0xFFFFFFFF);
    return timeOrderKey(
        static_cast<std::uint32_t>(record[3]) | static_cast<std::uint32_t>(record[4]) << 8 |
        static_cast<std::uint32_t>(record[5]) << 16 | static_cast<std::uint32_t>(record[6]) << 24);
}

void EventDetail::set(std::u16string_view description,
                      const std::array<std::u16string_view, kKeptColumns.size()>& cut) {
    // Layout: the description, then for each kept column a NUL and its text, which may be empty.
    texts = narrowText(description);
    for (const std::u16string_view text : cut) {
        texts.push_back('\0');
        texts += narrowText(text);
    }
    texts.shrink_to_fit();
}

std::u16string EventDetail::description() const {
    return widenText(std::string_view(texts).substr(0, texts.find('\0')));
}

std::u16string EventDetail::cutColumn(std::size_t k) const {
    // Moves to the (k+1)th NUL. With texts D, NUL, T, NUL, NUL, G, k 0 gives T, k 1 gives empty
    // and k 2 gives G; fewer NULs than that give empty.
    std::size_t at = texts.find('\0');
    for (std::size_t i = 0; i < k && at != std::string::npos; ++i)
        at = texts.find('\0', at + 1);
    if (at == std::string::npos)
        return {};
    const std::size_t end = texts.find('\0', at + 1);
    return widenText(std::string_view(texts).substr(
        at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
}

void clearRows(SelModel& model) {
    // details and the skip counters are left as they are.
    model.records.clear();
    model.rows.clear();
    model.rowTimes.clear();
    model.rowNumbers.clear();
    model.shownRows = 0;
}

std::int32_t rowNumberOf(const SelModel& model, std::size_t index) {
    // The kept whole number comes first; 0 there means a raw row.
    if (index < model.rowNumbers.size() && model.rowNumbers[index] > 0)
        return model.rowNumbers[index];
    if (index >= model.rows.size())
        return 0;
    const std::u16string& row = model.rows[index];
    // Otherwise the digits after the leading spaces are parsed, and a value above 65,535 or no
    // digits at all give 0. An all-space row makes i npos, so the loop never runs.
    std::size_t i = row.find_first_not_of(u' ');
    std::int64_t n = 0;
    for (; i < row.size() && row[i] >= u'0' && row[i] <= u'9' && n <= 0xFFFF; ++i)
        n = n * 10 + (row[i] - u'0');
    return n > 0xFFFF ? 0 : static_cast<std::int32_t>(n);
}

ViewerResult withFullness(ViewerResult read, const SelInfo& info) {
    constexpr std::uint16_t kNearlyFull = 16;
    // Only a plain success becomes kSelNearlyFull; skip codes and failures pass through even when
    // the SEL is nearly full.
    return read == ViewerResult::kOk && info.freeBytes < kNearlyFull ? ViewerResult::kSelNearlyFull
                                                                     : read;
}

ViewerResult readLogDecoded(SelAccess& access, const DecodeContext& context,
                            const SelReadSetup& setup, SelModel& model) {
    // The decoded read takes its UI texts from the context itself.
    return Walk(access, setup, model, &context, context.ui).run();
}

ViewerResult readLogRaw(SelAccess& access, const UiText& ui, const SelReadSetup& setup,
                        SelModel& model) {
    return Walk(access, setup, model, nullptr, ui).run();
}

} // namespace vantrel
