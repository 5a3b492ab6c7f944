#pragma once

#include "core/run_context.h"
#include "input/token_reader.h"

#include <array>
#include <cstdint>
#include <optional>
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

    // What the block said about the file format, as far as it was read:
    // the format version once read (format 1.5 or not), and whether the
    // version tag was reached and the version accepted under format 1.5.
    std::optional<bool> format15;
    bool versionReached = false;
    bool versionAccepted15 = false;
};

// Reads _LF_NAME, _LF_VERSION, _LF_FMT_VER and _IPMI_VERSION (or _SDR_VERSION)
// into `info`. Returns 0 or the code of the first fault, not yet reported; an
// unsupported format or version is reported here (kUnsupportedFileFormat, kUnsupportedSdrVersion,
// kSdrVersionTooOld) and gives kAlreadyReported. The run's flags are left alone: see
// applyFileFormat.
ErrorCode readIdentificationBlock(TokenReader& tokens, FlInfo& info, PrgError& errors);

// Sets the run's file-format and new-format flags from what the block read
// (also after a fault: what was read before it counts).
void applyFileFormat(RunContext& run, const FlInfo& info);

} // namespace pellam
