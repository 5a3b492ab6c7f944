#include "sim/bmc/bmc_runtime.h"

#include <algorithm>
#include <array>

// Master Write-Read to the EEPROMs on a controller's private buses
// (NetFn Application).
namespace sim::bmc {

namespace {

constexpr std::uint8_t kNakOnWrite = 0x83;
constexpr std::uint8_t kDs1624sAccessMemory = 0x17;
constexpr std::size_t kPageBytes = 8;

I2cDevice* findDevice(const Controller& target, std::uint8_t bus, std::uint8_t address) {
    auto& devices = *target.i2c;
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const I2cDevice& d) {
        return d.bus == bus && d.address == address;
    });
    return found == devices.end() ? nullptr : &*found;
}

// Writes go into the current 8-byte page: the address counter wraps at the
// page boundary as in the parts themselves.
void pageWrite(I2cDevice& device, std::uint8_t& pointer, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        if (pointer < device.data.size() && !device.writeProtected)
            device.data[pointer] = byte;
        const std::uint8_t page = static_cast<std::uint8_t>(pointer & ~(kPageBytes - 1));
        pointer = static_cast<std::uint8_t>(page | ((pointer + 1) & (kPageBytes - 1)));
    }
}

// Sequential reads run on across pages and wrap at the end of the part.
Bytes sequentialRead(const I2cDevice& device, std::uint8_t& pointer, std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(pointer < device.data.size() ? device.data[pointer] : 0xFF);
        const std::size_t size = std::clamp<std::size_t>(device.data.size(), 1, 256);
        pointer = static_cast<std::uint8_t>((pointer + 1) % size);
    }
    return out;
}

Reply eepromTransfer(Runtime& runtime, const Controller& target, I2cDevice& device,
                     std::size_t readCount, std::span<const std::uint8_t> write) {
    if (device.type == "DS1624S" && !write.empty()) {
        // The DS1624S takes a command byte first; only memory access is modelled.
        if (write[0] != kDs1624sAccessMemory)
            return fail(Cc::InvalidField);
        write = write.subspan(1);
    }
    std::uint8_t& pointer = runtime.eepromPointer[{target.address, device.bus, device.address}];
    if (!write.empty()) {
        pointer = write[0];
        if (write.size() > 1) {
            pageWrite(device, pointer, write.subspan(1));
            runtime.changed = true;
        }
    }
    return ok(sequentialRead(device, pointer, readCount));
}

constexpr std::array kCommands{
    Command{netfn::kApp, 0x52, 3, kAnyLength, masterWriteRead},
};

} // namespace

// Request: bus ID, slave address (8-bit write form), read count, bytes to
// write. Reply: the bytes read. An absent device does not acknowledge: 83h.
Reply masterWriteRead(Runtime& runtime, const Controller& target, const Request& request) {
    const std::uint8_t bus = request.data[0];
    const std::uint8_t address = request.data[1];
    const std::size_t readCount = request.data[2];
    const auto write = request.data.subspan(3);
    if (readCount > target.maxReplyData)
        return fail(Cc::CannotReturnCount);
    if (target.isBmc && bus == kMbmcMemoryBus && address == kMbmcMemorySlave)
        return mbmcMemoryTransfer(runtime, readCount, write);
    I2cDevice* device = findDevice(target, bus, address);
    if (!device)
        return fail(kNakOnWrite);
    return eepromTransfer(runtime, target, *device, readCount, write);
}

// Before IPMI 1.0 a controller wrote one byte with command 50h: bus, slave
// address, offset, byte.
Reply legacyByteWrite(Runtime& runtime, const Controller& target, const Request& request) {
    const std::array<std::uint8_t, 3> header{request.data[0], request.data[1], 0};
    Bytes converted(header.begin(), header.end());
    converted.insert(converted.end(), request.data.begin() + 2, request.data.end());
    return masterWriteRead(runtime, target, {request.netfn, request.lun, 0x52, converted});
}

std::span<const Command> i2cCommands() {
    return kCommands;
}

} // namespace sim::bmc
