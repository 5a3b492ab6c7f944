#pragma once

#include "core/run_context.h"
#include "input/token_reader.h"

#include <array>
#include <cstdint>
#include <string>

namespace pellam {

// The identification block that opens every FRU, SDR, TBL and PEF
// description file.
struct FlInfo {
    static constexpr std::size_t kNameLength = 31;   // _LF_NAME characters kept
    static constexpr std::size_t kVersionLength = 7; // _LF_VERSION and _LF_FMT_VER

    std::uint16_t marker = 0; // 00FFh once reading has started
    std::string name;
    std::string version;
    std::string formatVersion;
    // Format 1.3/1.4 files with the version "0100" store the two bytes 01h 00h;
    // every other accepted version is kept as text.
    bool ipmiVersionIsBinary = false;
    std::array<std::uint8_t, 2> ipmiVersionBytes{};
    std::string ipmiVersionText;
};

// Reads _LF_NAME, _LF_VERSION, _LF_FMT_VER and _IPMI_VERSION (or _SDR_VERSION)
// and sets the file-format and new-format flags of the run. Returns 0 or the
// code of the first fault, not yet reported; an unsupported format or version
// is reported here (239, 240, 241) and gives 274.
ErrorCode readIdentificationBlock(TokenReader& tokens, FlInfo& info, RunContext& run);

} // namespace pellam
