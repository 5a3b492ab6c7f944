#include "bmc/smbus_interface.h"

#include "bmc/refresh_wait.h"

#include <algorithm>
#include <array>

namespace vantrel {

namespace {

constexpr std::uint16_t kPciAddressPort = 0xCF8;
constexpr std::uint16_t kPciDataPort = 0xCFC;
constexpr std::uint32_t kPciEnable = 0x80000000;
constexpr std::uint8_t kPciIdRegister = 0x00;
constexpr std::uint8_t kPciSmbusBaseRegister = 0x20;

// Host controller registers, offsets from the I/O base.
constexpr std::uint16_t kHostStatus = 0;
constexpr std::uint16_t kHostControl = 2;
constexpr std::uint16_t kHostCommand = 3;
constexpr std::uint16_t kSlaveAddress = 4;
constexpr std::uint16_t kByteCount = 5;
constexpr std::uint16_t kBlockData = 7;

constexpr std::uint8_t kStatusClearAll = 0xBE;
constexpr std::uint8_t kStatusByteDone = 0x80;
constexpr std::uint8_t kStatusWaitMask = 0x9C; // byte done, failed, bus error, device error
constexpr std::uint8_t kStatusErrors = 0x1C;   // failed, bus error, device error
constexpr std::uint8_t kControlBlock = 0x14;
constexpr std::uint8_t kControlBlockStart = 0x54;
constexpr std::uint8_t kControlLastByte = 0x20;

// The mini-BMC: write and read slave addresses and its block commands.
constexpr std::uint8_t kMbmcWriteAddress = 0x84;
constexpr std::uint8_t kMbmcReadAddress = 0x85;
constexpr std::uint8_t kMbmcWriteCommand = 0x02;
constexpr std::uint8_t kMbmcReadCommand = 0x03;

enum class PciMatch { Refused, SmbusHost };

struct PciId {
    std::uint16_t vendor;
    std::uint16_t device;
    PciMatch match;
};

// Three south bridges of vendor 1166 whose SMBus is not driven here, and the
// SMBus functions of seven generations of Intel I/O controller hubs (ICH7 to
// the C600 chipset; ICH9 is the one of QEMU's q35 machine).
constexpr std::array kPciIds{
    PciId{0x1166, 0x0200, PciMatch::Refused},   PciId{0x1166, 0x0201, PciMatch::Refused},
    PciId{0x1166, 0x0203, PciMatch::Refused},   PciId{0x8086, 0x27DA, PciMatch::SmbusHost},
    PciId{0x8086, 0x283E, PciMatch::SmbusHost}, PciId{0x8086, 0x2930, PciMatch::SmbusHost},
    PciId{0x8086, 0x3A30, PciMatch::SmbusHost}, PciId{0x8086, 0x3B30, PciMatch::SmbusHost},
    PciId{0x8086, 0x1C22, PciMatch::SmbusHost}, PciId{0x8086, 0x1D22, PciMatch::SmbusHost},
};

std::uint32_t readConfig(platform::Ports& ports, std::uint32_t function, std::uint8_t reg) {
    ports.out32(kPciAddressPort, kPciEnable | function | reg);
    return ports.in32(kPciDataPort);
}

const PciId* lookUp(std::uint32_t id) {
    const auto vendor = static_cast<std::uint16_t>(id & 0xFFFF);
    const auto device = static_cast<std::uint16_t>(id >> 16);
    for (const PciId& entry : kPciIds)
        if (entry.vendor == vendor && entry.device == device)
            return &entry;
    return nullptr;
}

} // namespace

std::optional<std::uint16_t> findSmbusController(platform::Ports& ports) {
    for (std::uint32_t device = 0; device < 32; ++device) {
        for (std::uint32_t function = 0; function < 8; ++function) {
            const std::uint32_t address = device << 11 | function << 8;
            const PciId* entry = lookUp(readConfig(ports, address, kPciIdRegister));
            if (entry == nullptr)
                continue;
            if (entry->match == PciMatch::Refused)
                return std::nullopt;
            const std::uint32_t bar = readConfig(ports, address, kPciSmbusBaseRegister);
            return static_cast<std::uint16_t>(bar & 0xFFFE);
        }
    }
    return std::nullopt;
}

// Polls the host status every kPollCycles refresh cycles until one of the
// wait bits shows; the time bound counts as a failed status.
SmbusInterface::Wait SmbusInterface::waitStatus() {
    const std::uint64_t deadline = clock_.millis() + kStatusWaitMillis;
    for (;;) {
        const std::uint8_t s = in(kHostStatus);
        if ((s & kStatusWaitMask) != 0)
            return {(s & kStatusErrors) == 0, s};
        if (clock_.millis() >= deadline)
            return {false, s};
        waitRefreshCycles(ports_, clock_, kPollCycles);
    }
}

BmcResult SmbusInterface::blockWrite(std::span<const std::uint8_t> message) {
    out(kHostStatus, kStatusClearAll);
    out(kHostControl, kControlBlock);
    out(kSlaveAddress, kMbmcWriteAddress);
    out(kHostCommand, kMbmcWriteCommand);
    out(kByteCount, static_cast<std::uint8_t>(message.size()));
    out(kBlockData, message[0]);
    out(kHostControl, kControlBlockStart);
    for (std::size_t i = 1; i < message.size(); ++i) {
        if (!waitStatus().ok)
            return BmcResult::SmbusFailed;
        out(kBlockData, message[i]);
        out(kHostStatus, kStatusByteDone);
    }
    waitRefreshCycles(ports_, clock_, kPollCycles);
    return BmcResult::Ok;
}

SmbusReadResult SmbusInterface::blockRead(std::array<std::uint8_t, kSmbusBufferSize>& buffer) {
    out(kHostStatus, kStatusClearAll);
    out(kHostControl, kControlBlock);
    out(kSlaveAddress, kMbmcReadAddress);
    out(kHostCommand, kMbmcReadCommand);
    in(kHostControl); // resets the controller's block buffer index
    out(kHostControl, kControlBlockStart);
    Wait w = waitStatus();
    if (!w.ok)
        return {BmcResult::SmbusFailed, 0};
    const std::size_t count =
        std::min<std::size_t>({in(kByteCount), kSmbusMaxBlock, buffer.size()});
    out(kHostStatus, w.status & kStatusClearAll);
    buffer[0] = in(kBlockData);
    for (std::size_t i = 1; i < count; ++i) {
        if (i + 1 == count)
            out(kHostControl,
                kControlBlock | kControlLastByte); // a read of +2 would restart the block
        out(kHostStatus, w.status & kStatusClearAll);
        w = waitStatus();
        if (!w.ok)
            return {BmcResult::SmbusFailed, 0};
        buffer[i] = in(kBlockData);
    }
    return {BmcResult::Ok, count};
}

} // namespace vantrel
