/*
 * Builds the data of the FRU access requests as byte vectors, and message() wraps any of them with
 * the NetFn/LUN and command bytes in front. Each builder appends its fields in request order. The
 * 16-bit FRU offsets go through putOffset, low byte first. The optional leading bytes, the device
 * ID and the DS1624S access command, are added only when their flag is set.
 */
#include "fru/fru_requests.h"

namespace pellam::fru_request {
namespace {

// Offset 0123h appends 23h and then 01h.
void putOffset(Bytes& out, std::uint16_t offset) {
    out.push_back(static_cast<std::uint8_t>(offset));
    out.push_back(static_cast<std::uint8_t>(offset >> 8));
}

} // namespace

Bytes readFruData(bool withDeviceId, std::uint8_t deviceId, std::uint16_t offset,
                  std::uint8_t count) {
    Bytes data;
    if (withDeviceId)
        data.push_back(deviceId);
    putOffset(data, offset);
    data.push_back(count);
    return data;
}

Bytes writeFruData(bool withDeviceId, std::uint8_t deviceId, std::uint16_t offset,
                   std::span<const std::uint8_t> bytes) {
    Bytes data;
    if (withDeviceId)
        data.push_back(deviceId);
    putOffset(data, offset);
    data.insert(data.end(), bytes.begin(), bytes.end());
    return data;
}

Bytes eepromWritePart(bool ds1624s, std::uint8_t offset, std::span<const std::uint8_t> bytes) {
    Bytes data;
    if (ds1624s)
        data.push_back(kDs1624sMemoryAccess);
    data.push_back(offset);
    data.insert(data.end(), bytes.begin(), bytes.end());
    return data;
}

Bytes bridgedByteRead(std::uint8_t bus, std::uint8_t slave, std::uint8_t offset) {
    return {bus, slave, 0x01, offset};
}

// The ipmi10 flag must be the one given to byteWriteCommand, or the command and this data layout
// disagree.
Bytes bridgedByteWrite(bool ipmi10, std::uint8_t bus, std::uint8_t slave, std::uint8_t offset,
                       std::uint8_t byte) {
    if (ipmi10)
        return {bus, slave, 0x00, offset, byte};
    return {bus, slave, offset, byte};
}

Bytes message(std::uint8_t netFnLun, std::uint8_t command, std::span<const std::uint8_t> data) {
    Bytes out{netFnLun, command};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace pellam::fru_request
