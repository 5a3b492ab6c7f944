#pragma once

// NetFn Storage: FRU inventory device access by FRU device ID.

#include "ipmi/message.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pellam::ipmi {

Request getFruInventoryAreaInfo(std::uint8_t deviceId);
// The area size in bytes (LS byte first) and whether it is accessed by words.
struct FruAreaInfo {
    std::uint16_t size = 0;
    bool byWords = false;
};
std::optional<FruAreaInfo> fruAreaInfo(const Response& response);

// Read FRU Data: `count` bytes from `offset` (LS byte first). Controllers
// older than IPMI 1.0 messaging take no device ID byte.
struct ReadFruData {
    std::uint8_t deviceId = 0;
    std::uint16_t offset = 0;
    std::uint8_t count = 0;
    bool withDeviceId = true;

    Request request() const;
};
// The answer: the count returned, then the bytes.
// The bytes point into `response`, which must outlive them.
std::optional<std::span<const std::uint8_t>> fruDataRead(const Response& response);
std::optional<std::span<const std::uint8_t>> fruDataRead(const Response&& response) = delete;

// Write FRU Data: `bytes` at `offset` (LS byte first); the device ID byte
// as for Read FRU Data.
struct WriteFruData {
    std::uint8_t deviceId = 0;
    std::uint16_t offset = 0;
    std::span<const std::uint8_t> bytes;
    bool withDeviceId = true;

    Request request() const;
};
// The answer: the count written.
std::optional<std::uint8_t> fruDataWritten(const Response& response);

} // namespace pellam::ipmi
