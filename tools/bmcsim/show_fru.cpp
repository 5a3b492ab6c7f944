/*
 * Prints a FRU device image for show fru. After findFru picks the device, showFru checks the
 * 8-byte common header. When the header is valid, it decodes the chassis, board and product areas
 * described in kAreas, then dumps the raw bytes. Area offsets and lengths are stored in units of 8
 * bytes, and each area's bytes must sum to zero. Fields are type/length-prefixed and end at C1h.
 * Reads are checked against the area or device end, so a damaged image prints a note instead of
 * being read past its end.
 */
#include "bmcsim.h"

#include <ctime>
#include <iostream>

namespace bmcsim {
namespace {

using sim::Bytes;

// Minutes since 1996-01-01 00:00 = 820454400 seconds since 1970.
constexpr std::time_t kFruEpoch = 820454400;

struct AreaKind {
    std::size_t headerIndex;
    const char* name;
    std::size_t fixedBytes; // bytes between the length byte and the first field
    std::vector<const char*> fields;
};

// fixedBytes is 1 for chassis (its type byte), 4 for board (language plus a three-byte date) and 1
// for product (language).
const AreaKind kAreas[] = {
    {2, "Chassis", 1, {"Part number", "Serial number"}},
    {3,
     "Board",
     4,
     {"Manufacturer", "Product name", "Serial number", "Part number", "FRU file ID"}},
    {4,
     "Product",
     1,
     {"Manufacturer", "Product name", "Part/model number", "Version", "Serial number", "Asset tag",
      "FRU file ID"}},
};

std::uint8_t byteSum(const Bytes& data, std::size_t from, std::size_t size) {
    std::uint8_t sum = 0;
    // The sum wraps modulo 256, so a block is valid when all its bytes, checksum included, add up
    // to 00h.
    for (std::size_t i = from; i < from + size; ++i) {
        sum = static_cast<std::uint8_t>(sum + data[i]);
    }
    return sum;
}

// Type/length byte: bits 7:6 type (0 binary, 1 BCD plus, 2 6-bit ASCII,
// 3 8-bit ASCII), bits 5:0 length.
std::string fieldText(const Bytes& data, std::size_t at, std::size_t length) {
    // Only type 3 is shown as text; the other types print their type number and the raw bytes.
    std::uint8_t type = data[at] >> 6;
    if (type == 3) {
        return "\"" +
               std::string(data.begin() + static_cast<std::ptrdiff_t>(at + 1),
                           data.begin() + static_cast<std::ptrdiff_t>(at + 1 + length)) +
               "\"";
    }
    return format("type %u: ", type) + hexBytes(data.data() + at + 1, length);
}

std::string dateText(const Bytes& data, std::size_t at) {
    // The date is three bytes, least significant first. 1440 minutes prints as 1996-01-02 00:00.
    std::uint32_t minutes = data[at] | data[at + 1] << 8 | data[at + 2] << 16;
    std::time_t seconds = kFruEpoch + static_cast<std::time_t>(minutes) * 60;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return format("%04d-%02d-%02d %02d:%02d (%u minutes)", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, minutes);
}

void showFields(const Bytes& data, std::size_t at, std::size_t end, const AreaKind& kind) {
    std::size_t index = 0;
    // C1h ends the list, even though as a type/length byte it would read as a one-byte 8-bit ASCII
    // field. The length is the low six bits, so C5h means five bytes of text.
    while (at < end && data[at] != 0xC1) {
        std::size_t length = data[at] & 0x3F;
        // A field that runs past the area stops the listing here, so the end-marker note below is
        // not printed.
        if (at + 1 + length > end) {
            std::cout << "  (field at " << format("%04zXh", at) << " runs past the area)\n";
            return;
        }
        // Fields beyond the named list are labelled "Custom field".
        const char* label = index < kind.fields.size() ? kind.fields[index] : "Custom field";
        std::cout << format("  %-18s ", (std::string(label) + ":").c_str())
                  << fieldText(data, at, length) << "\n";
        at += 1 + length;
        ++index;
    }
    if (at >= end) {
        std::cout << "  (no end marker C1h)\n";
    }
}

void showArea(const Bytes& data, const AreaKind& kind) {
    // A header byte of 0 means the area is absent, and nothing is printed; a byte of 2 puts the
    // area at 0010h.
    std::size_t start = data[kind.headerIndex] * std::size_t{8};
    if (start == 0) {
        return;
    }
    // The version byte and the length byte must both lie inside the device.
    if (start + 2 > data.size()) {
        std::cout << format("%s area at %04zXh: outside the device\n", kind.name, start);
        return;
    }
    std::size_t size = data[start + 1] * std::size_t{8};
    // A nonzero size is at least 8, so the fixed bytes read below, including the board date at
    // start+3 to start+5, lie inside the checked area.
    if (size == 0 || start + size > data.size()) {
        std::cout << format("%s area at %04zXh: bad length %zu bytes\n", kind.name, start, size);
        return;
    }
    std::cout << format("%s area at %04zXh: version %02Xh, %zu bytes, checksum %s\n", kind.name,
                        start, data[start], size, byteSum(data, start, size) == 0 ? "OK" : "BAD");
    std::size_t fields = start + 2 + kind.fixedBytes;
    if (kind.headerIndex == 2) {
        std::cout << format("  %-18s %02Xh\n", "Chassis type:", data[start + 2]);
    } else {
        std::cout << format("  %-18s %02Xh\n", "Language:", data[start + 2]);
    }
    if (kind.headerIndex == 3) {
        std::cout << format("  %-18s ", "Manufactured:") << dateText(data, start + 3) << "\n";
    }
    showFields(data, fields, start + size, kind);
}

} // namespace

bool showFru(sim::MachineState& state, const std::string& which, std::string& error) {
    const sim::FruDevice* device = findFru(state, which, error);
    if (device == nullptr) {
        return false;
    }
    const Bytes& data = device->data;
    std::cout << "FRU " << which << ": " << data.size() << " bytes\n";
    // The header must be at least 8 bytes, start with version 01h and sum to zero; otherwise the
    // areas are skipped and only the dump is shown.
    if (data.size() < 8 || data[0] != 0x01 || byteSum(data, 0, 8) != 0) {
        std::cout << "No valid common header.\n";
    } else {
        std::cout << format(
            "Common header: version 01h, internal %02Xh, chassis %02Xh, board %02Xh, "
            "product %02Xh, multirecord %02Xh, checksum OK\n",
            data[1], data[2], data[3], data[4], data[5]);
        for (const auto& kind : kAreas) {
            showArea(data, kind);
        }
    }
    std::cout << "Data (rows of FFh left out):\n";
    hexDump(data, true);
    return true;
}

} // namespace bmcsim
