#pragma once

// Hand-made FRU storage images for the reader and rebuild tests.

#include "fru/field_codec.h"
#include "fru/fru_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pellam::test {

using Bytes = std::vector<std::uint8_t>;

// An 8-bit ASCII field.
inline Bytes asciiField(const std::string& text) {
    Bytes out(text.size() + 1);
    out[0] = static_cast<std::uint8_t>(0xC0 | text.size());
    std::copy(text.begin(), text.end(), out.begin() + 1);
    return out;
}

// An information area of `units` x 8 bytes: its leading bytes (version and
// length come first), the fields, C1h, padding and checksum.
inline Bytes infoArea(std::uint8_t units, Bytes leading, const std::vector<Bytes>& fields) {
    Bytes area;
    area.reserve(256);
    area.push_back(0x01);
    area.push_back(units);
    for (const std::uint8_t byte : leading)
        area.push_back(byte);
    for (const Bytes& field : fields) {
        for (const std::uint8_t byte : field)
            area.push_back(byte);
    }
    area.push_back(kEndOfFields);
    area.resize(units * 8U - 1, 0x00);
    area.push_back(zeroChecksum(area));
    return area;
}

inline Bytes multiRecord(std::uint8_t type, bool last, const Bytes& data) {
    Bytes record = {type, static_cast<std::uint8_t>((last ? 0x80 : 0x00) | 0x02),
                    static_cast<std::uint8_t>(data.size()), 0, 0};
    record[3] = data.empty() ? 0 : zeroChecksum(data);
    record[4] = zeroChecksum(std::span(record).first(4));
    record.insert(record.end(), data.begin(), data.end());
    return record;
}

// A whole image: header, internal use (8 bytes), chassis, board, product and
// two MultiRecords (lengths in bytes, new format), in `size` bytes of FFh.
struct ImageParts {
    Bytes internalUse = {0x01, 'I', 'U', 0, 0, 0, 0, 0};
    Bytes chassis = infoArea(2, {0x17}, {asciiField("PN1"), asciiField("SN1")});
    Bytes board = infoArea(4, {0x19, 0x10, 0x20, 0x30},
                           {asciiField("Maker"), asciiField("Board"), asciiField("BSN"),
                            asciiField("BPN"), asciiField("F1")});
    Bytes product =
        infoArea(5, {0x19},
                 {asciiField("Maker"), asciiField("Server"), asciiField("PPN"), asciiField("V1"),
                  asciiField("PSN"), asciiField("TAG"), asciiField("F1")});
    Bytes records = [] {
        Bytes r = multiRecord(0xC0, false, {1, 2, 3});
        const Bytes last = multiRecord(0xC1, true, {4, 5});
        r.insert(r.end(), last.begin(), last.end());
        return r;
    }();
};

inline Bytes fruImageBytes(const ImageParts& parts, std::size_t size = 2048) {
    Bytes image(8, 0);
    std::array<std::uint8_t, 5> offsets{};
    const std::vector<const Bytes*> areas = {&parts.internalUse, &parts.chassis, &parts.board,
                                             &parts.product, &parts.records};
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (areas[i]->empty())
            continue;
        offsets[i] = static_cast<std::uint8_t>(image.size() / 8);
        image.insert(image.end(), areas[i]->begin(), areas[i]->end());
        image.resize((image.size() + 7) / 8 * 8, 0x00);
    }
    image[0] = 0x01;
    std::copy(offsets.begin(), offsets.end(), image.begin() + 1);
    image[7] = zeroChecksum(std::span(image).first(7));
    image.resize(size, 0xFF);
    return image;
}

} // namespace pellam::test
