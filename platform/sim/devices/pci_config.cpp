/*
 * Builds a fixed 256-byte configuration image for each described function at construction and
 * serves it through the mechanism-1 ports. Dword or byte reads of the data window decode the
 * latched address, find the matching slot and assemble the bytes little-endian. Only the address
 * latch takes writes. An unknown function, or a latch without the enable bit, reads all ones.
 */
#include "sim/devices/pci_config.h"

namespace sim {

namespace {

// Registers of the type 0 configuration header the programs and BIOS use.
constexpr std::size_t kVendorId = 0x00;
constexpr std::size_t kDeviceId = 0x02;
constexpr std::size_t kCommand = 0x04;
constexpr std::size_t kSubclass = 0x0A;
constexpr std::size_t kClass = 0x0B;
constexpr std::size_t kBar20 = 0x20;
constexpr std::size_t kHostConfig = 0x40; // SMBus HOSTC: bit 0 host enable
constexpr std::uint8_t kSerialBusClass = 0x0C;
constexpr std::uint8_t kSmbusSubclass = 0x05;

// The value is stored LS byte first at at and at + 1.
void putWord(std::array<std::uint8_t, 256>& space, std::size_t at, std::uint16_t value) {
    space[at] = static_cast<std::uint8_t>(value);
    space[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

std::array<std::uint8_t, 256> PciConfig::configSpace(const PciFunction& function) {
    std::array<std::uint8_t, 256> space{};
    putWord(space, kVendorId, function.vendor);
    putWord(space, kDeviceId, function.deviceId);
    putWord(space, kCommand, function.command);
    space[kSubclass] = function.subclass;
    space[kClass] = function.classCode;
    // The BAR goes in as two words, so 0000F001h becomes the bytes 01 F0 00 00 at 20h-23h.
    putWord(space, kBar20, static_cast<std::uint16_t>(function.bar20));
    putWord(space, kBar20 + 2, static_cast<std::uint16_t>(function.bar20 >> 16));
    // Only an SMBus controller gets bit 0 of HOSTC set; for every other function 40h stays zero.
    if (function.classCode == kSerialBusClass && function.subclass == kSmbusSubclass) {
        space[kHostConfig] = 0x01;
    }
    return space;
}

PciConfig::PciConfig(const std::vector<PciFunction>& functions) {
    for (const PciFunction& f : functions) {
        // Slots keep the given order. find returns the first match, so a repeated bus, device and
        // function is hidden behind the earlier one.
        slots_.push_back({f.bus, f.device, f.function, configSpace(f)});
    }
}

void PciConfig::attachTo(PortBus& bus) {
    bus.attach(kAddressPort, 8, *this);
}

const PciConfig::Slot* PciConfig::find(std::uint8_t bus, std::uint8_t device,
                                       std::uint8_t function) const {
    for (const Slot& slot : slots_) {
        if (slot.bus == bus && slot.device == device && slot.function == function) {
            return &slot;
        }
    }
    return nullptr;
}

std::optional<std::uint32_t> PciConfig::readDword(std::uint8_t bus, std::uint8_t device,
                                                  std::uint8_t function, std::uint8_t reg) const {
    const Slot* slot = find(bus, device, function);
    if (slot == nullptr) {
        return std::nullopt;
    }
    // The register is rounded down to a dword, so a reg of 0Bh reads bytes 08h-0Bh, and at + 3
    // never passes FFh.
    const std::size_t at = reg & 0xFCu;
    std::uint32_t value = 0;
    for (unsigned lane = 0; lane < 4; ++lane) {
        value |= std::uint32_t{slot->space[at + lane]} << (8 * lane);
    }
    return value;
}

std::optional<std::uint32_t> PciConfig::latchedDword() const {
    if ((address_ & kEnable) == 0) {
        return std::nullopt;
    }
    // For example, 8000F840h decodes to bus 0, device 31, function 0, register 40h.
    return readDword(static_cast<std::uint8_t>(address_ >> 16),
                     static_cast<std::uint8_t>((address_ >> 11) & 0x1F),
                     static_cast<std::uint8_t>((address_ >> 8) & 0x07),
                     static_cast<std::uint8_t>(address_ & 0xFC));
}

std::uint32_t PciConfig::in32(std::uint16_t port) {
    if (port == kAddressPort) {
        return address_;
    }
    if (port == kDataPort) {
        return latchedDword().value_or(0xFFFFFFFFu);
    }
    // Any other port falls back to the base device's handling.
    return PortDevice::in32(port);
}

void PciConfig::out32(std::uint16_t port, std::uint32_t value) {
    if (port == kAddressPort) {
        address_ = value & 0xFFFFFFFCu; // the two low bits are reserved and read 0
    }
    // Configuration writes are ignored: the firmware set everything up.
}

std::uint8_t PciConfig::in8(std::uint16_t port) {
    if (port < kDataPort || port > kDataPort + 3) {
        return 0xFF; // only dword accesses reach the address latch
    }
    // For example, with register 08h latched, port 0CFEh is lane 2, which gives the subclass byte
    // at 0Ah.
    const unsigned lane = port - kDataPort;
    return static_cast<std::uint8_t>(latchedDword().value_or(0xFFFFFFFFu) >> (8 * lane));
}

// Byte writes, including those to the data window, change nothing.
void PciConfig::out8(std::uint16_t, std::uint8_t) {}

} // namespace sim
