/*
 * Answers SMBFile's hardware questions from the SMBIOS table: each query first calls
 * tableOrMessage, then walks the structures of one type with findStructure, passing the previous
 * structure to reach the next one, and reads fields through the structure accessors, which give 0
 * past a short structure's formatted area. A missing table gives an empty answer, a missing type
 * gives kTypeNotFound, and otherwise kSuccess comes with the found flag.
 */
#include "core/text_format.h"
#include "smbios/smb_file.h"

#include <algorithm>
#include <cctype>

namespace pellam {

namespace {

constexpr std::uint8_t kBiosType = 0;
constexpr std::uint8_t kBoardType = 2;
constexpr std::uint8_t kProcessorType = 4;
constexpr std::uint8_t kCacheType = 7;
constexpr std::uint8_t kOemStringsType = 11;
constexpr std::uint8_t kMemoryDeviceType = 17;

// Holds a string number counted from 1, so 0 means no version string.
constexpr std::size_t kBiosVersionField = 0x05; // string number
constexpr std::size_t kBiosVersionLength = 64;  // characters kept
constexpr std::size_t kBoardProductField = 0x05;

constexpr std::size_t kProcessorFamilyOffset = 0x06;
constexpr std::size_t kProcessorIdOffset = 0x08; // 32 bits, LS byte first
constexpr std::size_t kProcessorSpeedTagOffset = 0x1A;
constexpr std::size_t kProcessorPresentOffset = 0x1E;

constexpr std::size_t kCacheSocketField = 0x04;
constexpr std::size_t kCacheMaximumSizeOffset = 0x07; // 16 bits
constexpr std::size_t kCacheInstalledSizeOffset = 0x09;
constexpr std::string_view kL3CacheName = "L3-Cache";

constexpr std::size_t kMemorySizeOffset = 0x0C;       // 16 bits
constexpr std::size_t kMemoryFormFactorOffset = 0x0E; // 09h: DIMM
constexpr std::uint8_t kDimmFormFactor = 0x09;
// Bit 15 of the memory size word.
constexpr std::uint16_t kSizeInKilobytes = 0x8000;

constexpr const char* kNoTable = "Unable to locate the SM BIOS table information\n";

// Sizes must match first, and the cast to unsigned char keeps bytes above 7Fh from reaching
// toupper as negative values.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Strips only trailing spaces: "S2600  " gives "S2600", and an all-blank text gives an empty view.
std::string_view withoutTrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

} // namespace

// Every query calls this first, so a missing table prints the message once per query.
std::optional<SmbiosTable> SMBFile::tableOrMessage() {
    auto table = locateSmbiosTable();
    if (!table)
        lib_.say(kNoTable);
    return table;
}

ProbeAnswer SMBFile::queryOemString(std::string_view text, OemMatch match) {
    const auto table = tableOrMessage();
    if (!table)
        return {};
    const auto oem = findStructure(*table, kOemStringsType);
    if (!oem)
        return {ErrorCode::kTypeNotFound, false};
    // At most 255 strings, stopping at the first missing one.
    const auto strings = oem->strings(0xFF);
    const bool found = std::any_of(strings.begin(), strings.end(), [&](const std::string& s) {
        // Exact needs equality, otherwise a substring is enough; an empty text then matches any
        // existing string.
        return match == OemMatch::Exact ? s == text : s.find(text) != std::string::npos;
    });
    return {ErrorCode::kSuccess, found};
}

ProbeAnswer SMBFile::queryMemorySize(std::uint32_t minimumSize) {
    const auto table = tableOrMessage();
    if (!table)
        return {};
    std::optional<std::uint16_t> largest;
    for (auto device = findStructure(*table, kMemoryDeviceType); device;
         device = findStructure(*table, kMemoryDeviceType, &*device)) {
        // A structure too short to hold the form factor reads 0 here and is skipped.
        if (device->byteAt(kMemoryFormFactorOffset) != kDimmFormFactor)
            continue;
        // Raw words are compared, so 0x0800 and 0x1000 give 0x1000, while any word with bit 15 set
        // outranks every megabyte size.
        largest = std::max(largest.value_or(0), device->wordAt(kMemorySizeOffset));
    }
    if (!largest)
        return {ErrorCode::kTypeNotFound, false};
    // Bit 15 gives the size in kilobytes instead of megabytes; such a module
    // never meets a size given in megabytes.
    const bool found = (*largest & kSizeInKilobytes) == 0 && *largest >= minimumSize;
    return {ErrorCode::kSuccess, found};
}

ProbeAnswer SMBFile::queryBaseboardName(std::string_view name) {
    const auto table = tableOrMessage();
    if (!table)
        return {};
    const auto board = findStructure(*table, kBoardType);
    if (!board)
        return {ErrorCode::kTypeNotFound, false};
    const std::string product = board->stringField(kBoardProductField);
    return {ErrorCode::kSuccess, equalNoCase(withoutTrailingBlanks(product), name)};
}

std::optional<ProcessorInfo> SMBFile::queryProcessor(std::uint8_t index) {
    const auto table = tableOrMessage();
    if (!table)
        return std::nullopt;
    auto processor = findStructure(*table, kProcessorType);
    // Index 0 is the first processor structure; fewer structures than index+1 ends with no
    // processor.
    for (std::uint8_t n = 0; processor && n < index; ++n)
        processor = findStructure(*table, kProcessorType, &*processor);
    // A zero presence byte, or one beyond the formatted area, counts as no processor.
    if (!processor || processor->byteAt(kProcessorPresentOffset) == 0)
        return std::nullopt;
    const std::uint32_t id = processor->dwordAt(kProcessorIdOffset);
    const int number = index + 1;
    ProcessorInfo info;
    info.idBits11To4 = static_cast<std::uint8_t>(id >> 4);
    info.idBits7To0 = static_cast<std::uint8_t>(id);
    info.family = processor->byteAt(kProcessorFamilyOffset);
    info.id = id;
    info.typeTag = formatText("P%d_%02X", number, info.idBits11To4);
    // Printed in decimal with four digits, so a value of 2400 gives "P1_2400".
    info.speedTag = formatText("P%d_%04d", number,
                               static_cast<int>(processor->dwordAt(kProcessorSpeedTagOffset)));
    return info;
}

bool SMBFile::queryL3Cache() {
    const auto table = tableOrMessage();
    if (!table)
        return false;
    for (auto cache = findStructure(*table, kCacheType); cache;
         cache = findStructure(*table, kCacheType, &*cache)) {
        // Whole-name match without trimming, so "l3-cache" matches but "L3-Cache " does not.
        if (!equalNoCase(cache->stringField(kCacheSocketField), kL3CacheName))
            continue;
        // The first level-3 cache decides: present when either size is set.
        return cache->wordAt(kCacheMaximumSizeOffset) != 0 ||
               cache->wordAt(kCacheInstalledSizeOffset) != 0;
    }
    return false;
}

BiosVersionAnswer SMBFile::queryBiosVersion() {
    BiosVersionAnswer answer;
    const auto table = tableOrMessage();
    if (!table)
        return answer;
    const auto bios = findStructure(*table, kBiosType);
    // No BIOS structure gives number 0, which the check below refuses.
    const std::uint8_t number = bios ? bios->byteAt(kBiosVersionField) : 0;
    const auto strings = bios ? bios->strings(0xFF) : std::vector<std::string>{};
    // Also refuses a string number past the last string of the set.
    if (number == 0 || number > strings.size()) {
        answer.code = ErrorCode::kSmbiosInfoFailed;
        return answer;
    }
    answer.found = true;
    // The version keeps at most 64 characters; cut is the part before the first dot, so "A12.3"
    // gives "A12", and a version without a dot is kept whole.
    answer.version = strings[number - 1].substr(0, kBiosVersionLength);
    answer.cut = answer.version.substr(0, answer.version.find('.'));
    return answer;
}

} // namespace pellam
