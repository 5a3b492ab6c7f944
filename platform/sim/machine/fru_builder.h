#pragma once

#include "sim/machine/machine_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds FRU inventory images: the 8-byte common header and the chassis,
// board and product info areas, each with its version, length in 8-byte
// units, 8-bit ASCII type/length fields, the C1h end marker, zero padding
// and a zero checksum.
namespace sim {

struct FruChassisArea {
    std::uint8_t type = 0x17; // SMBIOS chassis type (17h rack mount)
    std::string partNumber;
    std::string serialNumber;
    std::vector<std::string> custom;
};

struct FruBoardArea {
    std::uint32_t manufactured = 0; // minutes since 1996-01-01 00:00, 24 bits, LS byte first
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    std::string partNumber;
    std::string fileId;
    std::vector<std::string> custom;
};

struct FruProductArea {
    std::string manufacturer;
    std::string name;
    std::string partNumber;
    std::string version;
    std::string serialNumber;
    std::string assetTag;
    std::string fileId;
};

struct FruImageParts {
    std::optional<FruChassisArea> chassis;
    std::optional<FruBoardArea> board;
    std::optional<FruProductArea> product;
};

// The image, padded with FFh to `deviceSize` bytes.
Bytes buildFruImage(const FruImageParts& parts, std::size_t deviceSize);

// Minutes from 1996-01-01 00:00 to the given UTC date and time.
std::uint32_t fruMinutes(int year, int month, int day, int hour, int minute);

// The two's complement of the byte sum, so that the bytes plus it sum to 0.
std::uint8_t zeroChecksum(const std::uint8_t* data, std::size_t size);

} // namespace sim
