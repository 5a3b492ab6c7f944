#include "core/json_output.h"
#include "core/text_format.h"
#include "smbios/smb_file.h"
#include "smbios/smbios_json.h"

#include <limits>
#include <new>

namespace pellam {

namespace {

constexpr std::uint8_t kSystemType = 1;
constexpr std::uint8_t kBoardType = 2;
constexpr std::uint8_t kChassisType = 3;

// The chassis structure's type byte; bit 7 is the lock flag.
constexpr std::size_t kChassisTypeOffset = 5;

// The table display takes the first strings of a structure's set, each cut
// to this many characters.
constexpr std::size_t kTableStrings = 10;
constexpr std::size_t kTableStringLength = 64;

// String fields shown for each structure by the BIOS display, in the order
// of the lines printed.
struct StringFields {
    std::uint8_t type;
    std::array<std::size_t, 4> offsets;
};
constexpr std::array<StringFields, 3> kStringFields = {{
    {kSystemType, {4, 5, 6, 7}},  // manufacturer, product, version, serial number
    {kBoardType, {4, 5, 6, 7}},   // manufacturer, product, version, serial number
    {kChassisType, {4, 6, 7, 8}}, // manufacturer, version, serial number, asset tag
}};

// The heading of the system and board blocks.
struct BlockTitle {
    std::uint8_t type;
    const char* title;
};
constexpr std::array<BlockTitle, 2> kBlockTitles = {{
    {kSystemType, "System Information"},
    {kBoardType, "Board Information"},
}};

constexpr std::uint16_t kLastHandle = 0xFFFF;
// More fetches than there can be handles means the BIOS repeats itself.
constexpr std::size_t kMaxFetches = std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1;

bool isShown(std::uint8_t type) {
    return type == kSystemType || type == kBoardType || type == kChassisType;
}

// Revisions the BIOS display accepts: BCD major and minor, minor at most 10.
bool revisionValid(std::uint8_t revision) {
    return revision < 0x60 && (revision & 0x0F) <= 10;
}

// The structure buffer is the one allocation a BIOS answer can size.
bool reserveBuffer(std::vector<std::uint8_t>& buffer, std::size_t size) {
    try {
        buffer.reserve(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

ErrorCode SMBFile::displaySmbios() {
    return run().bmc.newFormat ? displaySmbiosFromTable() : displaySmbiosFromBios();
}

ErrorCode SMBFile::showBlock(const SmbiosStructure& structure,
                             const std::array<std::string, 4>& text) {
    std::array<std::string, 4> shown;
    for (std::size_t i = 0; i < text.size(); ++i)
        shown[i] = cleanText(text[i]);
    if (run().json != nullptr && isShown(structure.type())) {
        jsonBlocks_.push_back(smbiosBlockJson(structure, shown));
        return ErrorCode::kSuccess;
    }
    const int length = structure.length();
    if (structure.type() == kChassisType) {
        const std::uint8_t chassis = structure.byteAt(kChassisTypeOffset);
        const bool locked = (chassis & smbios::kChassisLockBit) != 0;
        const std::string name(chassisTypeName(chassis));
        return lib_.say(formatText("\nChassis Information (Type 3, %d bytes)\n"
                                   "  Manufacturer   = %s\n"
                                   "  Type           = %s%s\n"
                                   "  Version Number = %s\n"
                                   "  Serial Number  = %s\n"
                                   "  Asset Tag      = %s\n%s",
                                   length, shown[0].c_str(), name.c_str(), locked ? " /w lock" : "",
                                   shown[1].c_str(), shown[2].c_str(), shown[3].c_str(),
                                   locked ? "Chassis Lock Present\n" : ""));
    }
    for (const BlockTitle& block : kBlockTitles) {
        if (block.type != structure.type())
            continue;
        return lib_.say(formatText("\n%s (Type %d, %d bytes)\n"
                                   "  Manufacturer   = %s\n"
                                   "  Product Name   = %s\n"
                                   "  Version Number = %s\n"
                                   "  Serial Number  = %s\n",
                                   block.title, block.type, length, shown[0].c_str(),
                                   shown[1].c_str(), shown[2].c_str(), shown[3].c_str()));
    }
    return ErrorCode::kSuccess;
}

ErrorCode SMBFile::displaySmbiosFromTable() {
    const auto table = tableOrMessage();
    if (!table) {
        writeJson("table", false);
        return ErrorCode::kSuccess;
    }
    ErrorCode result = lib_.say("Displaying SM BIOS Area...\n\n");
    for (const std::uint8_t type : {kSystemType, kBoardType, kChassisType}) {
        const auto structure = findStructure(*table, type);
        if (!structure)
            continue;
        // Here the lines show the set's first strings in order, whatever the
        // structure's string fields say.
        const std::vector<std::string> strings = structure->strings(kTableStrings);
        std::array<std::string, 4> text;
        for (std::size_t i = 0; i < text.size() && i < strings.size(); ++i)
            text[i] = strings[i].substr(0, kTableStringLength);
        const ErrorCode shown = showBlock(*structure, text);
        if (result == ErrorCode::kSuccess)
            result = shown;
    }
    writeJson("table", true);
    return result;
}

ErrorCode SMBFile::displaySmbiosFromBios() {
    ErrorCode result = lib_.say("Displaying SM BIOS Area...   \n");
    PnpArguments args;
    const std::uint16_t status = pnpBiosCall(PnpFunction::GetSmbiosInformation, args);
    if (status != platform::kPnpSuccess || !revisionValid(args.info.revision))
        return run().report(ErrorCode::kSmbiosInfoFailed);
    // Structure buffers are twice the largest structure the BIOS announces;
    // the storage base in paragraphs selects the structure storage.
    if (!reserveBuffer(args.structure, std::size_t{args.info.largestStructure} * 2))
        return run().report(ErrorCode::kInsufficientMemory);
    args.selector = static_cast<std::uint16_t>(args.info.storageBase >> 4);
    args.handle = 0;
    const ErrorCode fetched = fetchAndShowAll(args);
    if (fetched != ErrorCode::kSuccess)
        return fetched;
    writeJson("bios", true);
    return result;
}

// One object for the whole display: where the structures came from, whether
// the table was found, and the structures shown, in the display's order.
void SMBFile::writeJson(std::string_view source, bool tableFound) {
    if (run().json == nullptr)
        return;
    nlohmann::ordered_json out{{"source", source}, {"table_found", tableFound}};
    out["structures"] = nlohmann::ordered_json::array();
    for (nlohmann::ordered_json& block : jsonBlocks_)
        out["structures"].push_back(std::move(block));
    jsonBlocks_.clear();
    writeJsonLine(run(), out);
}

// Fetches every structure from handle 0 until the BIOS names FFFFh as the
// next one, showing the system, board and chassis structures.
ErrorCode SMBFile::fetchAndShowAll(PnpArguments& args) {
    ErrorCode result = ErrorCode::kSuccess;
    for (std::size_t fetches = 0; fetches < kMaxFetches; ++fetches) {
        args.structure.clear();
        if (pnpBiosCall(PnpFunction::GetSmbiosStructure, args) != platform::kPnpSuccess)
            return run().report(ErrorCode::kSmbiosStructureFailed);
        const auto structure = structureAt(args.structure, 0);
        if (structure && isShown(structure->type())) {
            const StringFields& fields = kStringFields[structure->type() - kSystemType];
            std::array<std::string, 4> text;
            for (std::size_t i = 0; i < text.size(); ++i)
                text[i] = structure->stringField(fields.offsets[i]);
            const ErrorCode shown = showBlock(*structure, text);
            if (result == ErrorCode::kSuccess)
                result = shown;
        }
        if (args.handle == kLastHandle)
            return result;
    }
    return run().report(ErrorCode::kSmbiosStructureFailed);
}

} // namespace pellam
