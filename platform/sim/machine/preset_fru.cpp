/*
 * Builds the preset FRU contents: two formatted FRU images assembled from area parts by
 * buildFruImage, and two raw 256-byte EEPROM images that are FFh except for a few leading bytes.
 */
#include "sim/machine/fru_builder.h"
#include "sim/machine/preset_parts.h"

namespace sim::preset {

// Only the board product name varies; the chassis serial, product serial and board part number
// match the strings the preset SMBIOS tables report.
Bytes baseboardFru(const char* boardName) {
    FruImageParts parts;
    parts.chassis = FruChassisArea{0x17, "CS2400CHS", "QCHS71340022", {"Rack 2U"}};
    parts.board = FruBoardArea{fruMinutes(2007, 7, 3, 14, 26),
                               "Calder Systems",
                               boardName,
                               "BQCS72400115",
                               "D31427-205",
                               "FRU Ver 0.05",
                               {}};
    parts.product = FruProductArea{"Calder Systems", "CS2400 Server", "CS2400-R",    "1.1",
                                   "QSRV71340022",   "Asset 0042",    "FRU Ver 0.05"};
    return buildFruImage(parts, 2048);
}

Bytes backplaneFru() {
    FruImageParts parts;
    parts.board = FruBoardArea{fruMinutes(2007, 5, 21, 9, 2),
                               "Calder Systems",
                               "CS2400 HSBP",
                               "HSBP72130467",
                               "C28891-102",
                               "HSBP FRU 0.02",
                               {}};
    // The backplane image has only a board area and is sized for a 256-byte device instead of
    // 2048.
    return buildFruImage(parts, 256);
}

// Board configuration EEPROM: a 16-byte identification block, the rest erased.
Bytes spdEeprom() {
    Bytes data(256, 0xFF);
    const std::uint8_t id[] = {'C',  'F',  'G',  '1',  0x01, 0x00, 0x24, 0x00,
                               0x10, 0x20, 0x30, 0x40, 0x00, 0x00, 0x00, 0x00};
    // The 16 identification bytes overwrite offsets 0-15, and bytes 16-255 stay FFh.
    std::copy(std::begin(id), std::end(id), data.begin());
    return data;
}

// DS1624S: the 256-byte EEPROM, as shipped (erased) but for a calibration word.
Bytes ds1624Eeprom() {
    Bytes data(256, 0xFF);
    data[0] = 0x19;
    data[1] = 0x80;
    return data;
}

} // namespace sim::preset
