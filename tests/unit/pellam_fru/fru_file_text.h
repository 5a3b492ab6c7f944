#pragma once

// FRU description file texts for the loader and programming tests: the
// identification block, and a whole file written from image parts.

#include "fru_images.h"

#include <string>

namespace pellam::test {

inline const std::string kIdBlock = "_LF_NAME 'BOARD'\n_LF_VERSION '1.0'\n_LF_FMT_VER '1.5'\n"
                                    "_IPMI_VERSION '1.50'\n";

// A description file of the image parts (new format), with its header and
// sections written out.
inline std::string sectionText(const Bytes& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        static const char* const kDigits = "0123456789ABCDEF";
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
        text += ' ';
    }
    return text + "\n";
}

struct FileParts {
    Bytes header = {0x01, 0x01, 0x02, 0x04, 0x08, 0x00, 0x00, 0x00};
    test::ImageParts parts;
    std::string dataLen = "68";
    std::string nvsLine = "_NVS_TYPE 'IMBDEVICE'\n";
    std::string chassisTag = "_SEE_CHASSIS";
    std::string boardTag = "_SEE_BOARD";
    bool boardFirst = false;
    std::uint8_t sumError = 0;
    std::string addressing = "_DEV_ADDRESS 20\n";
    Bytes records; // the MultiRecord section, when not empty

    std::string text() {
        header[7] = static_cast<std::uint8_t>(zeroChecksum(std::span(header).first(7)) + sumError);
        std::string out =
            kIdBlock + "_FRU (\n_START_ADDR 0\n_DATA_LEN " + dataLen + "\n" + nvsLine + addressing;
        out += "_SEE_COMMON " + sectionText(header);
        out += "_SEE_INTERNAL " + sectionText(parts.internalUse);
        const std::string chassis = chassisTag + " " + sectionText(parts.chassis);
        const std::string board = boardTag + " " + sectionText(parts.board);
        out += boardFirst ? board + chassis : chassis + board;
        out += "_SEE_PRODUCT " + sectionText(parts.product);
        if (!records.empty())
            out += "_SEE_MULTIREC " + sectionText(records);
        out += ")\n";
        return out;
    }
};
} // namespace pellam::test
