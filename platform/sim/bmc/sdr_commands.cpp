#include "sim/bmc/bmc_runtime.h"
#include "sim/bmc/erase_request.h"

#include <algorithm>
#include <array>
#include <numeric>

// The SDR repository (NetFn Storage). Records are kept whole, their record
// ID in bytes 0-1 (LS byte first); the repository assigns the IDs.
namespace sim::bmc {

namespace {

constexpr std::uint8_t kSdrVersion = 0x51;
// Reserve, partial add, both update modes.
constexpr std::uint8_t kOperationSupport = 0x66;
constexpr std::uint8_t kLengthMismatch = 0x80;
constexpr std::uint16_t kFirstRecord = 0x0000;
constexpr std::uint16_t kLastRecord = 0xFFFF;
constexpr std::size_t kHeaderBytes = 5; // ID (2), version, type, length of the rest
constexpr std::uint8_t kWholeRecord = 0xFF;

std::uint16_t recordId(const Bytes& record) {
    return record.size() < 2 ? 0 : le16(record, 0);
}

std::optional<std::size_t> findRecord(const SdrRepository& sdr, std::uint16_t id) {
    if (sdr.records.empty())
        return std::nullopt;
    if (id == kFirstRecord)
        return 0;
    if (id == kLastRecord)
        return sdr.records.size() - 1;
    for (std::size_t i = 0; i < sdr.records.size(); ++i)
        if (recordId(sdr.records[i]) == id)
            return i;
    return std::nullopt;
}

std::size_t freeSpace(const SdrRepository& sdr) {
    const std::size_t used = std::accumulate(
        sdr.records.begin(), sdr.records.end(), std::size_t{0},
        [](std::size_t total, const Bytes& record) { return total + record.size(); });
    return used >= sdr.capacity ? 0 : sdr.capacity - used;
}

// One above the highest ID in use, or the lowest free one when that would
// reach FFFFh.
std::uint16_t newRecordId(const SdrRepository& sdr) {
    std::uint16_t highest = 0;
    for (const Bytes& record : sdr.records)
        highest = std::max(highest, recordId(record));
    if (highest < kLastRecord - 1)
        return static_cast<std::uint16_t>(highest + 1);
    for (std::uint16_t id = 1; id < kLastRecord; ++id)
        if (!findRecord(sdr, id))
            return id;
    return kLastRecord;
}

Reply repositoryInfo(Runtime& runtime, const Controller&, const Request&) {
    const SdrRepository& sdr = runtime.state.sdr;
    Bytes data{kSdrVersion};
    putLe16(data, static_cast<std::uint16_t>(sdr.records.size()));
    putLe16(data, static_cast<std::uint16_t>(freeSpace(sdr)));
    putLe32(data, sdr.addTimestamp);
    putLe32(data, sdr.eraseTimestamp);
    data.push_back(kOperationSupport);
    return ok(std::move(data));
}

Reply reserve(Runtime& runtime, const Controller&, const Request&) {
    runtime.sdrReservation.id = runtime.nextReservationId();
    runtime.sdrReservation.valid = true;
    Bytes data;
    putLe16(data, runtime.sdrReservation.id);
    return ok(std::move(data));
}

// Request: reservation ID, record ID, offset, count (FFh: to the end); the
// reservation is checked for partial reads (non-zero offset) and whenever
// one is given. Reply: next record ID (FFFFh after the last), the bytes.
Reply getSdr(Runtime& runtime, const Controller& target, const Request& request) {
    const std::uint16_t reservation = le16(request.data, 0);
    const std::size_t offset = request.data[4];
    const std::uint8_t count = request.data[5];
    if ((offset != 0 || reservation != 0) && !reservationHolds(runtime.sdrReservation, reservation))
        return fail(Cc::ReservationCancelled);
    const SdrRepository& sdr = runtime.state.sdr;
    const auto index = findRecord(sdr, le16(request.data, 2));
    if (!index)
        return fail(Cc::NotPresent);
    const Bytes& record = sdr.records[*index];
    if (offset >= record.size())
        return fail(Cc::OutOfRange);
    const std::size_t rest = record.size() - offset;
    const std::size_t bytes = count == kWholeRecord ? rest : std::min<std::size_t>(count, rest);
    if (bytes + 2 > target.maxReplyData)
        return fail(Cc::CannotReturnCount);
    Bytes data;
    putLe16(data,
            *index + 1 < sdr.records.size() ? recordId(sdr.records[*index + 1]) : kLastRecord);
    const auto from = record.begin() + static_cast<std::ptrdiff_t>(offset);
    data.insert(data.end(), from, from + static_cast<std::ptrdiff_t>(bytes));
    return ok(std::move(data));
}

// Stores a finished record under its ID; the header's length must match.
Reply storeRecord(Runtime& runtime, Bytes record, std::uint16_t id) {
    SdrRepository& sdr = runtime.state.sdr;
    if (record.size() < kHeaderBytes || record.size() != record[4] + kHeaderBytes)
        return fail(kLengthMismatch);
    if (record.size() > freeSpace(sdr))
        return fail(Cc::OutOfSpace);
    record[0] = static_cast<std::uint8_t>(id);
    record[1] = static_cast<std::uint8_t>(id >> 8);
    sdr.records.push_back(std::move(record));
    sdr.addTimestamp = runtime.seconds();
    runtime.changed = true;
    Bytes data;
    putLe16(data, id);
    return ok(std::move(data));
}

Reply addSdr(Runtime& runtime, const Controller&, const Request& request) {
    return storeRecord(runtime, Bytes(request.data.begin(), request.data.end()),
                       newRecordId(runtime.state.sdr));
}

// Request: reservation ID, record ID (0000h to start a record), offset into
// the record, in-progress (00h more follows, 01h last piece), the bytes.
// Reply: the record ID to use for the following pieces.
Reply partialAddSdr(Runtime& runtime, const Controller&, const Request& request) {
    if (!reservationHolds(runtime.sdrReservation, le16(request.data, 0)))
        return fail(Cc::ReservationCancelled);
    const std::uint16_t id = le16(request.data, 2);
    const std::size_t offset = request.data[4];
    const std::uint8_t progress = request.data[5];
    const auto bytes = request.data.subspan(6);
    if (progress > 1)
        return fail(Cc::InvalidField);
    auto& pending = runtime.pendingSdr;
    if (offset == 0 && id == kFirstRecord)
        pending = PendingSdr{newRecordId(runtime.state.sdr), {}};
    else if (!pending || pending->recordId != id)
        return fail(Cc::NotPresent);
    else if (offset != pending->bytes.size())
        return fail(Cc::InvalidField);
    pending->bytes.insert(pending->bytes.end(), bytes.begin(), bytes.end());
    if (progress == 0) {
        Bytes data;
        putLe16(data, pending->recordId);
        return ok(std::move(data));
    }
    PendingSdr finished = std::move(*pending);
    pending.reset();
    return storeRecord(runtime, std::move(finished.bytes), finished.recordId);
}

Reply clearRepository(Runtime& runtime, const Controller&, const Request& request) {
    if (auto reply = checkErase(runtime.sdrReservation, request))
        return *reply;
    runtime.state.sdr.records.clear();
    runtime.state.sdr.eraseTimestamp = runtime.seconds();
    runtime.pendingSdr.reset();
    return eraseStarted(runtime, runtime.sdrReservation, request);
}

Reply enterUpdateMode(Runtime& runtime, const Controller&, const Request&) {
    runtime.sdrUpdateMode = true;
    return ok();
}

Reply exitUpdateMode(Runtime& runtime, const Controller&, const Request&) {
    runtime.sdrUpdateMode = false;
    return ok();
}

constexpr std::array kCommands{
    Command{netfn::kStorage, 0x20, 0, 0, repositoryInfo},
    Command{netfn::kStorage, 0x22, 0, 0, reserve},
    Command{netfn::kStorage, 0x23, 6, 6, getSdr},
    Command{netfn::kStorage, 0x24, kHeaderBytes, kAnyLength, addSdr},
    Command{netfn::kStorage, 0x25, 6, kAnyLength, partialAddSdr},
    Command{netfn::kStorage, 0x27, 6, 6, clearRepository},
    Command{netfn::kStorage, 0x2A, 0, 0, enterUpdateMode},
    Command{netfn::kStorage, 0x2B, 0, 0, exitUpdateMode},
};

} // namespace

std::span<const Command> sdrCommands() {
    return kCommands;
}

} // namespace sim::bmc
