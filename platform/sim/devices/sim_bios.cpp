/*
 * Answers BIOS calls from the machine state, PCI configuration and memory it was built with. PCI
 * word reads are cut from the dword covering the register. The PnP SMBIOS functions serve the
 * layout SimMemory built, and only for a caller that uses the entry the "$PnP" structure
 * announced. The equipment word comes from the diskette count. Fault settings in the state can
 * make the PCI and PnP calls fail.
 */
#include "sim/devices/sim_bios.h"

#include "sim/devices/machine_faults.h"

#include <algorithm>
#include <iterator>

namespace sim {

namespace {
constexpr std::uint16_t kFirstHandle = 0x0000;
constexpr std::uint16_t kNoMoreHandles = 0xFFFF;
} // namespace

platform::PciBiosWord SimBios::pciReadConfigWord(std::uint8_t bus, std::uint8_t device,
                                                 std::uint8_t function, std::uint8_t reg) {
    // An odd register offset and an active PCI BIOS fault both return the bad-register code,
    // before the configuration space is touched.
    if (machineFaultActive(state_, FaultKind::PciBiosFail) || (reg & 0x01) != 0) {
        return {kPciBadRegisterNumber, 0};
    }
    const auto dword = pci_.readDword(bus, device, function, reg);
    if (!dword) {
        return {kPciSuccessful, 0xFFFF}; // nothing answers: the bus floats high
    }
    // Bit 1 of the offset picks the half: for dword 12345678h, register 00h gives 5678h and
    // register 02h gives 1234h.
    const unsigned shift = (reg & 0x02) != 0 ? 16 : 0;
    return {kPciSuccessful, static_cast<std::uint16_t>(*dword >> shift)};
}

std::uint16_t SimBios::checkEntry(const platform::PnpEntry& entry) const {
    const auto announced = memory_.pnpEntry();
    // All three fields must match the announced entry. With no "$PnP" structure in memory, every
    // call is refused.
    if (!announced || announced->segment != entry.segment || announced->offset != entry.offset ||
        announced->dataSelector != entry.dataSelector) {
        return platform::kPnpFunctionNotSupported;
    }
    if (machineFaultActive(state_, FaultKind::PnpFail)) {
        return platform::kPnpFunctionNotSupported;
    }
    return platform::kPnpSuccess;
}

std::uint16_t SimBios::storageSelector() const {
    // The table address in paragraphs: F0820h gives F082h. The cast keeps only the low 16 bits.
    return static_cast<std::uint16_t>(memory_.tableAddress() >> 4);
}

std::uint16_t SimBios::pnpGetSmbiosInfo(const platform::PnpEntry& entry,
                                        platform::PnpSmbiosInfo& info) {
    if (const std::uint16_t code = checkEntry(entry); code != platform::kPnpSuccess) {
        return code;
    }
    const SmbiosLayout& layout = memory_.smbios();
    // The packed revision puts major in the high nibble: version 2.7 gives 27h.
    info.revision =
        static_cast<std::uint8_t>((state_.smbios.major << 4) | (state_.smbios.minor & 0x0F));
    info.structureCount = static_cast<std::uint16_t>(layout.structures.size());
    info.largestStructure = layout.largestStructure;
    info.storageBase = memory_.tableAddress();
    info.storageSize = static_cast<std::uint16_t>(layout.table.size());
    return platform::kPnpSuccess;
}

std::uint16_t SimBios::pnpGetSmbiosStructure(const platform::PnpEntry& entry, std::uint16_t& handle,
                                             std::vector<std::uint8_t>& structure,
                                             std::uint16_t selector) {
    if (const std::uint16_t code = checkEntry(entry); code != platform::kPnpSuccess) {
        return code;
    }
    if (selector != storageSelector()) {
        return kPnpBadParameter;
    }
    const SmbiosLayout& layout = memory_.smbios();
    const auto& spans = layout.structures;
    auto found = spans.begin();
    // Handle 0 always means the first structure. Any other value must match a structure's handle
    // exactly.
    if (handle != kFirstHandle) {
        found = std::find_if(spans.begin(), spans.end(),
                             [handle](const SmbiosStructureSpan& s) { return s.handle == handle; });
    }
    // An empty table fails here, even when the caller asks for the first structure.
    if (found == spans.end()) {
        return platform::kPnpInvalidHandle;
    }
    const auto first = layout.table.begin() + static_cast<std::ptrdiff_t>(found->offset);
    structure.assign(first, first + static_cast<std::ptrdiff_t>(found->size));
    const auto next = std::next(found);
    // The handle is rewritten to the following structure's, or FFFFh after the last one, so
    // callers loop until FFFFh.
    handle = next != spans.end() ? next->handle : kNoMoreHandles;
    return platform::kPnpSuccess;
}

std::uint16_t SimBios::equipmentWord() {
    if (state_.diskettes == 0) {
        return 0x0000;
    }
    // Bit 0 means diskettes present, and bits 6-7 hold the count minus one, capped at four. For
    // example, 3 drives give 0001h | (2 << 6) = 0081h.
    const unsigned drives = state_.diskettes > 4 ? 4 : state_.diskettes;
    return static_cast<std::uint16_t>(0x0001 | ((drives - 1) << 6));
}

} // namespace sim
