/*
 * Reads PCI configuration space through the 0CF8h/0CFCh port pair. pciConfigAddress packs bus,
 * device, function and register into the address dword. pciReadConfigDword writes that dword to
 * 0CF8h and reads 0CFCh. The PCI BIOS word read checks its arguments and takes one half of the
 * dword.
 */
#include "hw/pci_config.h"

namespace hw {
namespace {

constexpr std::uint32_t kEnable = 0x80000000;
constexpr std::uint8_t kMaxDevice = 31;
constexpr std::uint8_t kMaxFunction = 7;

} // namespace

std::uint32_t pciConfigAddress(std::uint8_t bus, std::uint8_t device, std::uint8_t function,
                               std::uint8_t reg) {
    // Device and function are masked and the register rounded down to a dword: bus 0, device 1Fh,
    // function 3, register 42h gives 8000FB40h.
    return kEnable | static_cast<std::uint32_t>(bus) << 16 |
           static_cast<std::uint32_t>(device & kMaxDevice) << 11 |
           static_cast<std::uint32_t>(function & kMaxFunction) << 8 | (reg & 0xFCu);
}

bool pciMechanismOnePresent(platform::Ports& ports) {
    // The address port's earlier value is written back afterward, so the probe leaves it as it
    // found it.
    std::uint32_t saved = ports.in32(kPciAddressPort);
    ports.out32(kPciAddressPort, kEnable);
    bool present = ports.in32(kPciAddressPort) == kEnable;
    ports.out32(kPciAddressPort, saved);
    return present;
}

std::uint32_t pciReadConfigDword(platform::Ports& ports, std::uint8_t bus, std::uint8_t device,
                                 std::uint8_t function, std::uint8_t reg) {
    ports.out32(kPciAddressPort, pciConfigAddress(bus, device, function, reg));
    return ports.in32(kPciDataPort);
}

platform::PciBiosWord pciBiosReadConfigWord(platform::Ports& ports, std::uint8_t bus,
                                            std::uint8_t device, std::uint8_t function,
                                            std::uint8_t reg) {
    if ((reg & 1) != 0 || device > kMaxDevice || function > kMaxFunction)
        return {kPciBadRegisterNumber, 0};
    std::uint32_t dword = pciReadConfigDword(ports, bus, device, function, reg);
    // (reg & 2) * 8 shifts by 0 or 16: register 42h takes the upper word of the dword at 40h.
    return {kPciSuccessful, static_cast<std::uint16_t>(dword >> ((reg & 2) * 8))};
}

} // namespace hw
