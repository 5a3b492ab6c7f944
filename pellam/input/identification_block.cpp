/*
 * Reads the four tagged entries that open a description file into an FlInfo and decides which file
 * format and IPMI version the file declares. readIdentificationBlock resets the FlInfo and reads
 * the three tagged texts in table order. It then checks the format version, and finally the
 * version tag and its value, stopping at the first fault. applyFileFormat later copies the settled
 * flags into the run, including those left when reading stopped early.
 */
#include "input/identification_block.h"

#include <algorithm>

namespace pellam {
namespace {

// One tag followed by one quoted text.
struct TaggedText {
    TokenClass tag;
    ErrorCode missingTag;
    ErrorCode missingText;
    std::size_t keep; // characters stored
    std::string FlInfo::*field;
};

// Read in this order; the first entry whose tag or text is missing ends the block with that
// entry's code.
constexpr std::array<TaggedText, 3> kTaggedTexts = {{
    {TokenClass::LfName, ErrorCode::kLfNameFirst, ErrorCode::kTextAfterName, FlInfo::kNameLength,
     &FlInfo::name},
    {TokenClass::LfVersion, ErrorCode::kVersionAfterName, ErrorCode::kTextAfterVersion,
     FlInfo::kVersionLength, &FlInfo::version},
    // A format version of four or more characters is read by its first three.
    {TokenClass::LfFmtVer, ErrorCode::kFmtVerAfterVersion, ErrorCode::kTextAfterFmtVer, 3,
     &FlInfo::formatVersion},
}};

constexpr std::array<std::string_view, 3> kNewFormatVersions = {"1.00", "1.50", "2.00"};

// Takes two tokens, the tag and then a quoted text, and keeps at most keep characters: a
// 40-character name keeps its first 31.
ErrorCode readTaggedText(TokenReader& tokens, const TaggedText& item, FlInfo& info) {
    if (tokens.read().cls != item.tag)
        return item.missingTag;
    const TokenTbl text = tokens.read();
    if (text.cls != TokenClass::QuotedText)
        return item.missingText;
    info.*item.field = text.text.substr(0, item.keep);
    return ErrorCode::kSuccess;
}

ErrorCode checkFormat(FlInfo& info, PrgError& errors) {
    const std::string& format = info.formatVersion;
    // The format version was cut to three characters, so both "1.5" and "1.50" set format15; "1.3"
    // and "1.4" are accepted as not 1.5.
    info.format15 = format == "1.5";
    if (*info.format15 || format == "1.3" || format == "1.4")
        return ErrorCode::kSuccess;
    errors.report(ErrorCode::kUnsupportedFileFormat, false, 0, "1.5");
    return ErrorCode::kAlreadyReported;
}

ErrorCode checkVersion(const std::string& version, FlInfo& info, PrgError& errors) {
    // checkFormat sets format15 before this runs; under format 1.5 only the three listed version
    // texts are accepted.
    if (info.format15.value_or(false)) {
        if (std::find(kNewFormatVersions.begin(), kNewFormatVersions.end(), version) ==
            kNewFormatVersions.end()) {
            errors.report(ErrorCode::kSdrVersionTooOld, false, 0, "1.00");
            return ErrorCode::kAlreadyReported;
        }
        info.versionAccepted15 = true;
        info.ipmiVersionText = version;
        return ErrorCode::kSuccess;
    }
    if (version == "0100") {
        info.ipmiVersionIsBinary = true;
        info.ipmiVersionBytes = {0x01, 0x00};
        return ErrorCode::kSuccess;
    }
    if (version == "0.90") {
        info.ipmiVersionText = version;
        return ErrorCode::kSuccess;
    }
    errors.report(ErrorCode::kUnsupportedSdrVersion, false, 0, "0.90");
    return ErrorCode::kAlreadyReported;
}

} // namespace

ErrorCode readIdentificationBlock(TokenReader& tokens, FlInfo& info, PrgError& errors) {
    info = FlInfo{};
    info.marker = 0x00FF;
    for (const TaggedText& item : kTaggedTexts) {
        if (const ErrorCode code = readTaggedText(tokens, item, info); code != ErrorCode::kSuccess)
            return code;
    }
    if (const ErrorCode code = checkFormat(info, errors); code != ErrorCode::kSuccess)
        return code;
    const TokenClass tag = tokens.read().cls;
    if (tag != TokenClass::IpmiVersion && tag != TokenClass::SdrVersion)
        return ErrorCode::kIpmiVersionAfterFmtVer;
    // Set before the value is checked, so applyFileFormat still updates the new-format flags when
    // the value is refused.
    info.versionReached = true;
    const TokenTbl version = tokens.read();
    if (version.cls != TokenClass::HexNumber && version.text.size() != 4)
        return ErrorCode::kTextAfterIpmiVersion;
    return checkVersion(version.text, info, errors);
}

void applyFileFormat(RunContext& run, const FlInfo& info) {
    // format15 stays empty when reading stopped before the format version, and the run's flag is
    // then left as it was.
    if (info.format15)
        run.bmc.fileFormat15 = *info.format15;
    // newFormat becomes true only when a format 1.5 file's version was accepted; a 1.3 or 1.4 file
    // that reached the version tag sets it false.
    if (info.versionReached) {
        run.bmc.newFormat = info.versionAccepted15;
        run.bmc.fileVersionAccepted = info.versionAccepted15;
    }
}

} // namespace pellam
