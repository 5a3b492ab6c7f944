/*
 * Builds the first megabyte as a zeroed buffer at construction and writes the SMBIOS entry point,
 * table and "$PnP" structure into it, choosing where the table goes. After that, reads only copy
 * from or view that buffer and the table layout. read() covers only the first megabyte. map() can
 * also expose a table placed above 1 MB straight from the layout, which is never copied into low
 * memory.
 */
#include "sim/devices/sim_memory.h"

#include "sim/devices/machine_faults.h"

#include <algorithm>

namespace sim {

namespace {

class SpanRange final : public platform::MappedRange {
  public:
    explicit SpanRange(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::span<const std::uint8_t> bytes() const override { return bytes_; }

  private:
    std::span<const std::uint8_t> bytes_;
};

// True when [address, address + length) lies inside [start, start + size).
bool inside(std::uint64_t address, std::size_t length, std::uint64_t start, std::size_t size) {
    // Subtracting only after checking address >= start avoids adding address and length. For
    // example, with start 0 and size 100000h, address FFFFFh with length 2 leaves room for 1 byte
    // and fails.
    return address >= start && address - start <= size && length <= size - (address - start);
}

} // namespace

SimMemory::SimMemory(const MachineState& state)
    : low_(platform::kOneMegabyte, 0), layout_(layoutSmbios(state.smbios)) {
    tableAboveOneMb_ = state.smbios.aboveOneMb;
    if (tableAboveOneMb_) {
        tableAddress_ = kHighTableAddress;
    } else if (kLowTableAddress + layout_.table.size() <= kLowTableLimit) {
        tableAddress_ = kLowTableAddress;
        place(tableAddress_, layout_.table);
    } else {
        tableAddress_ = kLargeTableAddress;
        place(tableAddress_, layout_.table);
    }
    if (state.smbios.present && !machineFaultActive(state, FaultKind::NoSmbiosAnchor)) {
        // The entry point records tableAddress_ even when the table lives above 1 MB and is not in
        // low_.
        place(kEntryPointAddress, buildEntryPoint(state.smbios, layout_, tableAddress_));
    }
    if (state.pnpBios && !machineFaultActive(state, FaultKind::NoPnp)) {
        place(kPnpHeaderAddress, buildPnpHeader(kPnpEntry));
        // pnpEntry_ is set only together with the header, so SimBios refuses PnP calls when the
        // header is missing.
        pnpEntry_ = kPnpEntry;
    }
}

void SimMemory::place(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    // Only a table far beyond what the 16-bit length field can describe
    // would reach the end of the first megabyte; what does not fit is dropped.
    const std::size_t fits = std::min(bytes.size(), low_.size() - address);
    std::copy_n(bytes.begin(), fits, low_.begin() + address);
}

bool SimMemory::read(std::uint32_t address, std::span<std::uint8_t> out) {
    if (!inside(address, out.size(), 0, low_.size())) {
        return false;
    }
    std::copy_n(low_.begin() + address, out.size(), out.begin());
    return true;
}

std::unique_ptr<platform::MappedRange> SimMemory::map(std::uint64_t address, std::size_t length) {
    if (inside(address, length, 0, low_.size())) {
        // The range views low_ itself rather than a copy, so it must not outlive this object.
        return std::make_unique<SpanRange>(std::span(low_).subspan(address, length));
    }
    // The high table is reachable only by a request lying wholly inside it.
    if (tableAboveOneMb_ && inside(address, length, tableAddress_, layout_.table.size())) {
        return std::make_unique<SpanRange>(
            std::span(layout_.table).subspan(address - tableAddress_, length));
    }
    return nullptr;
}

} // namespace sim
