#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The IPMI requests of FRU device access, built in one place. Request
// messages are NetFn/LUN, command, data; multi-byte fields LS byte first.
namespace pellam::fru_request {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kStorage = 0x28; // NetFn 0Ah << 2
inline constexpr std::uint8_t kApp = 0x18;     // NetFn 06h << 2
inline constexpr std::uint8_t kReadFruData = 0x11;
inline constexpr std::uint8_t kWriteFruData = 0x12;
inline constexpr std::uint8_t kMasterWriteRead = 0x52;
inline constexpr std::uint8_t kLegacyByteWrite = 0x50; // before IPMI 1.0 messaging
inline constexpr std::uint8_t kDs1624sMemoryAccess = 0x17;

// Read FRU Data: [device ID], offset, count. The response data is the count
// returned, then the bytes.
Bytes readFruData(bool withDeviceId, std::uint8_t deviceId, std::uint16_t offset,
                  std::uint8_t count);
// Write FRU Data: [device ID], offset, the bytes. The response data is the
// count written.
Bytes writeFruData(bool withDeviceId, std::uint8_t deviceId, std::uint16_t offset,
                   std::span<const std::uint8_t> bytes);
// The write part of an EEPROM transfer: DS1624S parts take their memory
// access command 17h first, AT24C02 parts only the offset (one byte).
Bytes eepromWritePart(bool ds1624s, std::uint8_t offset, std::span<const std::uint8_t> bytes = {});
// A bridged Master Write-Read of one byte: bus, slave, read count 1, offset.
Bytes bridgedByteRead(std::uint8_t bus, std::uint8_t slave, std::uint8_t offset);
// A bridged one-byte write: with command 52h bus, slave, read count 0,
// offset, byte; with the legacy 50h bus, slave, offset, byte.
Bytes bridgedByteWrite(bool ipmi10, std::uint8_t bus, std::uint8_t slave, std::uint8_t offset,
                       std::uint8_t byte);
inline std::uint8_t byteWriteCommand(bool ipmi10) {
    return ipmi10 ? kMasterWriteRead : kLegacyByteWrite;
}
// A whole request message.
Bytes message(std::uint8_t netFnLun, std::uint8_t command, std::span<const std::uint8_t> data);

} // namespace pellam::fru_request
