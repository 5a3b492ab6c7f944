#include "sim/bmc/bmc_runtime.h"

#include <algorithm>
#include <array>

// FRU inventory devices of a controller, by device ID (NetFn Storage).
namespace sim::bmc {

namespace {

// Where a FRU request's own fields start: after the device ID byte, which
// pre-1.0 controllers do not take (their only device is 0).
struct FruAddress {
    FruDevice* device = nullptr;
    std::size_t fieldsAt = 0;
};

FruAddress fruAddress(const Runtime& runtime, const Controller& target, const Request& request) {
    std::uint8_t deviceId = 0;
    std::size_t fieldsAt = 0;
    if (!runtime.legacyFruAddressing()) {
        deviceId = request.data[0];
        fieldsAt = 1;
    }
    const auto found = target.fru->find(deviceId);
    return {found == target.fru->end() ? nullptr : &found->second, fieldsAt};
}

constexpr std::array kCommands{
    Command{netfn::kStorage, 0x10, 0, 1, fruInventoryAreaInfo},
    Command{netfn::kStorage, 0x11, 3, 4, readFruData},
    Command{netfn::kStorage, 0x12, 3, kAnyLength, writeFruData},
};

} // namespace

// Area size in bytes (LS byte first), then 00h: accessed by bytes.
Reply fruInventoryAreaInfo(Runtime& runtime, const Controller& target, const Request& request) {
    const std::size_t expected = runtime.legacyFruAddressing() ? 0 : 1;
    if (request.data.size() != expected)
        return fail(Cc::InvalidLength);
    const FruAddress at = fruAddress(runtime, target, request);
    if (!at.device)
        return fail(Cc::NotPresent);
    Bytes data;
    putLe16(data, static_cast<std::uint16_t>(at.device->data.size()));
    data.push_back(0x00);
    return ok(std::move(data));
}

// Request: [device ID], offset (LS byte first), count. Reply: count
// returned, then the bytes; a read running past the end is cut there.
Reply readFruData(Runtime& runtime, const Controller& target, const Request& request) {
    const std::size_t expected = runtime.legacyFruAddressing() ? 3 : 4;
    if (request.data.size() != expected)
        return fail(Cc::InvalidLength);
    const FruAddress at = fruAddress(runtime, target, request);
    if (!at.device)
        return fail(Cc::NotPresent);
    const std::size_t offset = le16(request.data, at.fieldsAt);
    const std::size_t count = request.data[at.fieldsAt + 2];
    const Bytes& bytes = at.device->data;
    if (offset >= bytes.size())
        return fail(Cc::OutOfRange);
    if (count + 1 > target.maxReplyData)
        return fail(Cc::CannotReturnCount);
    const std::size_t returned = std::min(count, bytes.size() - offset);
    Bytes data{static_cast<std::uint8_t>(returned)};
    data.insert(data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset + returned));
    return ok(std::move(data));
}

// Request: [device ID], offset (LS byte first), the bytes. Reply: count
// written; a write running past the end is cut there.
Reply writeFruData(Runtime& runtime, const Controller& target, const Request& request) {
    const std::size_t minimum = runtime.legacyFruAddressing() ? 3 : 4;
    if (request.data.size() < minimum)
        return fail(Cc::InvalidLength);
    const FruAddress at = fruAddress(runtime, target, request);
    if (!at.device)
        return fail(Cc::NotPresent);
    const std::size_t offset = le16(request.data, at.fieldsAt);
    const auto bytes = request.data.subspan(at.fieldsAt + 2);
    Bytes& stored = at.device->data;
    if (offset >= stored.size())
        return fail(Cc::OutOfRange);
    const std::size_t written = std::min(bytes.size(), stored.size() - offset);
    std::copy_n(bytes.begin(), written, stored.begin() + static_cast<std::ptrdiff_t>(offset));
    runtime.changed = true;
    return ok({static_cast<std::uint8_t>(written)});
}

std::span<const Command> fruCommands() {
    return kCommands;
}

} // namespace sim::bmc
