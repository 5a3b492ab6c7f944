#pragma once

// Small SDR description files for the tests: the identification block and
// repository header every file starts with, and record texts.

#include <cstdio>
#include <string>
#include <string_view>

namespace pellam::test {

inline const std::string kSdrFileHead = "_LF_NAME 'Test board' _LF_VERSION '1.00'\n"
                                        "_LF_FMT_VER '1.5' _IPMI_VERSION '1.50'\n";
inline const std::string kSdrRepositoryHead =
    "_SDR (\n"
    "  _START_ADDR 0000 _DATA_LEN 0800 _NVS_TYPE 'IMBDEVICE'\n"
    "  _DEV_BUS FF _DEV_ADDRESS 20\n";

// A whole file around `records` (the text between the header and ")").
inline std::string sdrFile(std::string_view records) {
    return kSdrFileHead + kSdrRepositoryHead + std::string(records) + ")\n";
}

// A compact-sensor-like record of `total` bytes (record ID 0000h, version
// 51h, type 02h, length byte total - 5, then a counting body) as data lines.
inline std::string countingRecord(std::size_t total, std::string_view tags = "") {
    std::string text = "_SDR_TYPE 02 " + std::string(tags);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02zX", total);
    text += " _REC_LEN " + std::string(buffer) + "\n  00 00 51 02";
    std::snprintf(buffer, sizeof buffer, " %02zX", total - 5);
    text += buffer;
    for (std::size_t i = 5; i < total; ++i) {
        std::snprintf(buffer, sizeof buffer, " %02zX", (i * 3) & 0xFF);
        text += buffer;
    }
    return text + "\n";
}

} // namespace pellam::test
