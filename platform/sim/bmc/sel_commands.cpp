#include "sim/bmc/bmc_runtime.h"
#include "sim/bmc/erase_request.h"

#include <algorithm>
#include <array>

// The System Event Log (NetFn Storage): 16-byte entries, record ID in bytes
// 0-1 (LS byte first). The first entry after a clear gets SelLog::firstId,
// each later one the next ID (0000h and FFFFh are never given).
namespace sim::bmc {

namespace {

constexpr std::uint8_t kSelVersion = 0x51;
constexpr std::uint8_t kOperationSupport = 0x02; // Reserve SEL
constexpr std::size_t kEntryBytes = 16;
constexpr std::uint16_t kFirstEntry = 0x0000;
constexpr std::uint16_t kLastEntry = 0xFFFF;
constexpr std::uint8_t kWholeEntry = 0xFF;

std::uint16_t entryId(const Bytes& entry) {
    return entry.size() < 2 ? 0 : le16(entry, 0);
}

// The entry with the ID; `hint` is where to look first (a walk reads the
// entries in order, so the one after the last read is usually it).
std::optional<std::size_t> findEntry(const SelLog& sel, std::uint16_t id, std::size_t hint = 0) {
    if (sel.entries.empty())
        return std::nullopt;
    if (hint < sel.entries.size() && id != kFirstEntry && id != kLastEntry &&
        entryId(sel.entries[hint]) == id)
        return hint;
    if (id == kFirstEntry)
        return 0;
    if (id == kLastEntry)
        return sel.entries.size() - 1;
    for (std::size_t i = 0; i < sel.entries.size(); ++i)
        if (entryId(sel.entries[i]) == id)
            return i;
    return std::nullopt;
}

std::uint16_t newEntryId(const SelLog& sel) {
    if (sel.entries.empty())
        return sel.firstId;
    std::uint16_t id = static_cast<std::uint16_t>(entryId(sel.entries.back()) + 1);
    while (id == kFirstEntry || id == kLastEntry || findEntry(sel, id))
        ++id;
    return id;
}

// Version, entries, free space in bytes, last addition and last erase time
// stamps (LS byte first), operation support.
Reply selInfo(Runtime& runtime, const Controller&, const Request&) {
    const SelLog& sel = runtime.state.sel;
    const std::size_t freeEntries =
        sel.entries.size() >= sel.capacity ? 0 : sel.capacity - sel.entries.size();
    Bytes data{kSelVersion};
    putLe16(data, static_cast<std::uint16_t>(sel.entries.size()));
    putLe16(data,
            static_cast<std::uint16_t>(std::min<std::size_t>(freeEntries * kEntryBytes, 0xFFFF)));
    putLe32(data, sel.addTimestamp);
    putLe32(data, sel.eraseTimestamp);
    data.push_back(kOperationSupport);
    return ok(std::move(data));
}

Reply reserveSel(Runtime& runtime, const Controller&, const Request&) {
    runtime.selReservation.id = runtime.nextReservationId();
    runtime.selReservation.valid = true;
    Bytes data;
    putLe16(data, runtime.selReservation.id);
    return ok(std::move(data));
}

// Request: reservation ID (checked for partial reads and whenever given),
// record ID (0000h first, FFFFh last), offset, count (FFh whole entry).
// Reply: next record ID (FFFFh after the last), the bytes.
Reply getSelEntry(Runtime& runtime, const Controller&, const Request& request) {
    const std::uint16_t reservation = le16(request.data, 0);
    const std::size_t offset = request.data[4];
    const std::uint8_t count = request.data[5];
    if ((offset != 0 || reservation != 0) && !reservationHolds(runtime.selReservation, reservation))
        return fail(Cc::ReservationCancelled);
    const SelLog& sel = runtime.state.sel;
    const auto index = findEntry(sel, le16(request.data, 2), runtime.selCursor + 1);
    if (!index)
        return fail(Cc::NotPresent);
    runtime.selCursor = *index;
    const Bytes& entry = sel.entries[*index];
    if (offset >= entry.size())
        return fail(Cc::OutOfRange);
    const std::size_t rest = entry.size() - offset;
    const std::size_t bytes = count == kWholeEntry ? rest : std::min<std::size_t>(count, rest);
    Bytes data;
    putLe16(data, *index + 1 < sel.entries.size() ? entryId(sel.entries[*index + 1]) : kLastEntry);
    const auto from = entry.begin() + static_cast<std::ptrdiff_t>(offset);
    data.insert(data.end(), from, from + static_cast<std::ptrdiff_t>(bytes));
    return ok(std::move(data));
}

// The BMC gives the ID and, for system events (02h) and time-stamped OEM
// records (C0h-DFh), the time stamp (bytes 3-6, LS byte first).
Reply addSelEntry(Runtime& runtime, const Controller&, const Request& request) {
    SelLog& sel = runtime.state.sel;
    if (sel.entries.size() >= sel.capacity)
        return fail(Cc::OutOfSpace);
    Bytes entry(request.data.begin(), request.data.end());
    const std::uint16_t id = newEntryId(sel);
    entry[0] = static_cast<std::uint8_t>(id);
    entry[1] = static_cast<std::uint8_t>(id >> 8);
    const std::uint8_t type = entry[2];
    const std::uint32_t now = runtime.seconds();
    if (type == 0x02 || (type >= 0xC0 && type <= 0xDF))
        for (int i = 0; i < 4; ++i)
            entry[3 + i] = static_cast<std::uint8_t>(now >> (8 * i));
    sel.entries.push_back(std::move(entry));
    sel.addTimestamp = now;
    runtime.changed = true;
    Bytes data;
    putLe16(data, id);
    return ok(std::move(data));
}

Reply clearSel(Runtime& runtime, const Controller&, const Request& request) {
    if (auto reply = checkErase(runtime.selReservation, request))
        return *reply;
    runtime.state.sel.entries.clear();
    runtime.state.sel.eraseTimestamp = runtime.seconds();
    return eraseStarted(runtime, runtime.selReservation, request);
}

Reply getSelTime(Runtime& runtime, const Controller&, const Request&) {
    Bytes data;
    putLe32(data, runtime.seconds());
    return ok(std::move(data));
}

constexpr std::array kCommands{
    Command{netfn::kStorage, 0x40, 0, 0, selInfo},
    Command{netfn::kStorage, 0x42, 0, 0, reserveSel},
    Command{netfn::kStorage, 0x43, 6, 6, getSelEntry},
    Command{netfn::kStorage, 0x44, kEntryBytes, kEntryBytes, addSelEntry},
    Command{netfn::kStorage, 0x47, 6, 6, clearSel},
    Command{netfn::kStorage, 0x48, 0, 0, getSelTime},
};

} // namespace

std::span<const Command> selCommands() {
    return kCommands;
}

} // namespace sim::bmc
