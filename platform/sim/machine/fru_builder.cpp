/*
 * Serialises optional chassis, board and product descriptions into one FRU image. Each area goes
 * through an AreaBuilder: version byte, a length byte patched in at finish, fixed bytes,
 * type/length-prefixed text fields, then end marker, padding and checksum. buildFruImage lays the
 * present areas out in chassis, board, product order after an 8-byte header whose slots 2 to 4
 * record each area's offset in 8-byte units. It then pads the result with FFh up to deviceSize.
 */
#include "sim/machine/fru_builder.h"

namespace sim {
namespace {

constexpr std::uint8_t kFormatVersion = 0x01;
constexpr std::uint8_t kEndOfFields = 0xC1;
constexpr std::uint8_t kAscii8 = 0xC0;  // type/length bits 7:6 = 11b, length in bits 5:0
constexpr std::uint8_t kEnglish = 0x19; // language code 25

class AreaBuilder {
  public:
    // Byte 1 holds the area length, which finish fills in once the size is known.
    AreaBuilder() { bytes_ = {kFormatVersion, 0}; }
    void byte(std::uint8_t value) { bytes_.push_back(value); }
    void field(const std::string& text) {
        // Text longer than 63 bytes is cut to 63, the most the 6-bit length can hold; an empty
        // string yields the single byte C0h.
        std::size_t length = text.size() > 63 ? 63 : text.size();
        bytes_.push_back(static_cast<std::uint8_t>(kAscii8 | length));
        bytes_.insert(bytes_.end(), text.begin(),
                      text.begin() + static_cast<std::ptrdiff_t>(length));
    }
    // End marker, zero padding to a multiple of 8 bytes including the
    // checksum byte, the length byte, the checksum.
    Bytes finish() {
        bytes_.push_back(kEndOfFields);
        // Example: 10 bytes after the end marker get five zeros to reach 15, so with the checksum
        // the area is 16 bytes and byte 1 becomes 2.
        while ((bytes_.size() + 1) % 8 != 0) {
            bytes_.push_back(0);
        }
        bytes_[1] = static_cast<std::uint8_t>((bytes_.size() + 1) / 8);
        // Computed over every earlier byte, so the whole area, this byte included, sums to 0
        // modulo 256.
        bytes_.push_back(zeroChecksum(bytes_.data(), bytes_.size()));
        return bytes_;
    }

  private:
    Bytes bytes_;
};

Bytes chassisArea(const FruChassisArea& c) {
    AreaBuilder a;
    a.byte(c.type);
    a.field(c.partNumber);
    a.field(c.serialNumber);
    for (const auto& text : c.custom) {
        a.field(text);
    }
    return a.finish();
}

Bytes boardArea(const FruBoardArea& b) {
    AreaBuilder a;
    a.byte(kEnglish);
    // Three bytes, least significant first; any bits above 23 are dropped.
    a.byte(static_cast<std::uint8_t>(b.manufactured));
    a.byte(static_cast<std::uint8_t>(b.manufactured >> 8));
    a.byte(static_cast<std::uint8_t>(b.manufactured >> 16));
    for (const auto* text :
         {&b.manufacturer, &b.product, &b.serialNumber, &b.partNumber, &b.fileId}) {
        a.field(*text);
    }
    for (const auto& text : b.custom) {
        a.field(text);
    }
    return a.finish();
}

Bytes productArea(const FruProductArea& p) {
    AreaBuilder a;
    a.byte(kEnglish);
    for (const auto* text : {&p.manufacturer, &p.name, &p.partNumber, &p.version, &p.serialNumber,
                             &p.assetTag, &p.fileId}) {
        a.field(*text);
    }
    return a.finish();
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int daysFromCivil(int year, int month, int day) {
    // January and February count as months 11 and 12 of the previous year, so a leap day falls at
    // the end of the shifted year. Trace for 1970-01-01: year 1969, era 4, yearOfEra 369,
    // dayOfYear (153*10+2)/5 = 306, dayOfEra 134685 + 92 - 3 + 306 = 135080, and 584388 + 135080 -
    // 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    int era = year / 400;
    int yearOfEra = year - era * 400;
    int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::uint8_t zeroChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        sum = static_cast<std::uint8_t>(sum + data[i]);
    }
    return static_cast<std::uint8_t>(-sum);
}

std::uint32_t fruMinutes(int year, int month, int day, int hour, int minute) {
    // Example: 1996-01-02 08:30 is 1 day after the base, giving 1440 + 480 + 30 = 1950.
    int days = daysFromCivil(year, month, day) - daysFromCivil(1996, 1, 1);
    return static_cast<std::uint32_t>(days * 1440 + hour * 60 + minute);
}

Bytes buildFruImage(const FruImageParts& parts, std::size_t deviceSize) {
    Bytes header(8, 0);
    header[0] = kFormatVersion;
    Bytes body;
    // Offsets in the common header count 8-byte units from the image start.
    auto place = [&](std::size_t headerIndex, const Bytes& area) {
        // The header fills the first 8 bytes, so the first area sits at offset 1; each area is a
        // multiple of 8 bytes long, which keeps later offsets exact.
        header[headerIndex] = static_cast<std::uint8_t>((8 + body.size()) / 8);
        body.insert(body.end(), area.begin(), area.end());
    };
    if (parts.chassis) {
        place(2, chassisArea(*parts.chassis));
    }
    if (parts.board) {
        place(3, boardArea(*parts.board));
    }
    if (parts.product) {
        place(4, productArea(*parts.product));
    }
    // Covers header bytes 0 to 6; absent areas leave their offset slots at 0.
    header[7] = zeroChecksum(header.data(), 7);
    body.insert(body.begin(), header.begin(), header.end());
    // An image already larger than deviceSize keeps its own size and is not cut.
    if (body.size() < deviceSize) {
        body.resize(deviceSize, 0xFF);
    }
    return body;
}

} // namespace sim
