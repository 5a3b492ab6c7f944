#pragma once

// Table files on the real simulated machine: description files are put into
// the in-memory DOS layer, the mBMC or BMC answers as the board would.

#include "../pellam_mbmc/mbmc_rig.h"
#include "tables/pef_file.h"
#include "tables/tbl_file.h"

#include <string>
#include <string_view>

namespace pellam::test {

inline constexpr std::string_view kIdentification = "_LF_NAME 'Board tables'\n"
                                                    "_LF_VERSION '1.0'\n"
                                                    "_LF_FMT_VER '1.5'\n"
                                                    "_IPMI_VERSION '1.50'\n";

// The storage header of a TBL file starting at `start`.
inline std::string tblHeader(std::string_view start = "01FC") {
    return std::string("_ACCESSTABLE (\n_START_ADDR ") + std::string(start) +
           "\n_DATA_LEN 000D\n_NVS_TYPE 'MBMC_TABLE'\n_DEV_BUS 12\n_DEV_ADDRESS 00\n";
}

inline std::string tblFile(std::string_view records, std::string_view start = "01FC") {
    return std::string(kIdentification) + tblHeader(start) + std::string(records) + ")\n";
}

inline std::string pefFile(std::string_view records) {
    return std::string(kIdentification) + "_PEFTABLE (\n_DATA_LEN 0010\n_NVS_TYPE 'PEF_TABLE'\n" +
           std::string(records) + ")\n";
}

// `count` data tokens of one byte each, counting up from `first`.
inline std::string byteTokens(std::size_t count, std::uint8_t first = 1) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        const auto value = static_cast<std::uint8_t>(first + i);
        text += ' ';
        text += kDigits[value >> 4];
        text += kDigits[value & 0x0F];
    }
    return text;
}

} // namespace pellam::test
