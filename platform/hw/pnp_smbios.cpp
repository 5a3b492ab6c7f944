/*
 * Answers PnP functions 50h and 51h from an EntryPointInfo and the table image. 50h copies the
 * revision, counts, sizes and storage base. 51h walks the table's structures to return one and
 * name the next.
 */
#include "hw/pnp_smbios.h"

#include <algorithm>

namespace hw {
namespace {

constexpr std::uint16_t kLastHandle = 0xFFFF;

std::uint8_t revisionOf(const EntryPointInfo& info) {
    if (info.bcdRevision != 0)
        return info.bcdRevision;
    // Without a BCD revision, major and minor are packed as nibbles: version 2.8 gives 28h.
    return static_cast<std::uint8_t>((info.major & 0x0F) << 4 | (info.minor & 0x0F));
}

} // namespace

std::uint16_t pnpSmbiosInfo(const EntryPointInfo& info, platform::PnpSmbiosInfo& out) {
    out.revision = revisionOf(info);
    out.structureCount = info.structureCount;
    out.largestStructure = info.maxStructureSize;
    // The table address is cut to 32 bits and its length to 16 bits.
    out.storageBase = static_cast<std::uint32_t>(info.tableAddress);
    out.storageSize = static_cast<std::uint16_t>(info.tableLength);
    return platform::kPnpSuccess;
}

std::uint16_t pnpStorageSelector(const EntryPointInfo& info) {
    return static_cast<std::uint16_t>(info.tableAddress >> 4);
}

std::uint16_t pnpSmbiosStructure(const EntryPointInfo& info, std::span<const std::uint8_t> table,
                                 std::uint16_t& handle, std::vector<std::uint8_t>& structure,
                                 std::uint16_t selector) {
    if (selector != pnpStorageSelector(info))
        return kPnpBadParameter;
    // The walk stops at the length the entry point states, even when the image is longer.
    auto limited = table.first(std::min<std::size_t>(table.size(), info.tableLength));
    auto all = walkStructures(limited);
    auto it = all.begin();
    if (handle != 0)
        it = std::find_if(all.begin(), all.end(),
                          [handle](const StructureSpan& s) { return s.handle == handle; });
    if (it == all.end())
        return platform::kPnpInvalidHandle;
    auto bytes = limited.subspan(it->offset, it->size);
    structure.assign(bytes.begin(), bytes.end());
    auto next = std::next(it);
    handle = next == all.end() ? kLastHandle : next->handle;
    return platform::kPnpSuccess;
}

} // namespace hw
