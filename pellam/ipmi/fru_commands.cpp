/*
 * Builds the Storage NetFn FRU requests and reads their answers. The read and write requests share
 * an optional leading device ID byte, followed by a two-byte offset sent LS byte first.
 */
#include "ipmi/fru_commands.h"

namespace pellam::ipmi {

Request getFruInventoryAreaInfo(std::uint8_t deviceId) {
    return {kNetFnStorage, kGetFruInventoryAreaInfo, {deviceId}};
}

// Three bytes: the area size LS first, then the access byte, whose bit 0 tells word access.
std::optional<FruAreaInfo> fruAreaInfo(const Response& response) {
    if (!response.holds(3))
        return std::nullopt;
    ByteReader reader = response.reader();
    FruAreaInfo info;
    info.size = reader.u16();
    info.byWords = (reader.u8() & 0x01) != 0;
    return info;
}

namespace {

// Starts the data with the device ID only when withDeviceId is set.
ByteWriter deviceIdByte(bool withDeviceId, std::uint8_t deviceId) {
    ByteWriter out;
    if (withDeviceId)
        out.u8(deviceId);
    return out;
}

} // namespace

Request ReadFruData::request() const {
    return {kNetFnStorage, kReadFruData,
            deviceIdByte(withDeviceId, deviceId).u16(offset).u8(count).take()};
}

// The first byte is the count returned; the result covers that many following bytes. Fewer bytes
// than the count give nothing, and extra bytes are ignored.
std::optional<std::span<const std::uint8_t>> fruDataRead(const Response& response) {
    if (!response.holds(1))
        return std::nullopt;
    ByteReader reader = response.reader();
    const std::uint8_t count = reader.u8();
    const std::span<const std::uint8_t> rest = reader.rest();
    if (rest.size() < count)
        return std::nullopt;
    return rest.first(count);
}

Request WriteFruData::request() const {
    return {kNetFnStorage, kWriteFruData,
            deviceIdByte(withDeviceId, deviceId).u16(offset).bytes(bytes).take()};
}

std::optional<std::uint8_t> fruDataWritten(const Response& response) {
    if (!response.holds(1))
        return std::nullopt;
    return response.reader().u8();
}

} // namespace pellam::ipmi
