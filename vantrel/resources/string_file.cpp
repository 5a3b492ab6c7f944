/*
 * Loads the language string file through a chain of checks and keeps the text of every string in
 * memory. load checksums the whole file. readTables then reads the count, the offsets and the
 * lengths, and proves that the strings lie back to back. preload reads all characters from the
 * first offset on into one block. Any failure releases everything, so a StringFile is either fully
 * loaded or empty. uiString slices the block by offset and length without touching the file, and
 * narrowText and widenText convert between these 16-bit characters and bytes.
 */
#include "resources/string_file.h"

#include <array>
#include <new>

namespace vantrel {
namespace {

constexpr std::size_t kChunk = 4096;

std::uint32_t le32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Reads exactly out.size() bytes; false when the file ends first.
bool readExact(platform::DosFile& file, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const auto got = file.read(out.subspan(done));
        if (got == 0)
            return false;
        done += got;
    }
    return true;
}

// Adds up the file's 16-bit little-endian words; an odd last byte is left
// out. None when the file cannot be read to its end.
std::optional<std::uint16_t> wordSum(platform::DosFile& file, std::uint64_t size) {
    if (!file.seek(0))
        return std::nullopt;
    std::array<std::uint8_t, kChunk> buffer{};
    std::uint16_t sum = 0;
    // The odd last byte is masked off. For example, bytes 01 00 FF FF sum to 0001h + FFFFh, which
    // wraps to 0 and passes.
    std::uint64_t left = size & ~std::uint64_t{1};
    while (left > 0) {
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
        if (!readExact(file, std::span(buffer.data(), part)))
            return std::nullopt;
        for (std::size_t i = 0; i < part; i += 2)
            sum = static_cast<std::uint16_t>(sum + (buffer[i] | (buffer[i + 1] << 8)));
        left -= part;
    }
    return sum;
}

bool readTable(platform::DosFile& file, std::uint32_t count, std::vector<std::uint32_t>& out) {
    std::vector<std::uint8_t> bytes(std::size_t{4} * count);
    if (!readExact(file, bytes))
        return false;
    out.resize(count);
    for (std::uint32_t k = 0; k < count; ++k)
        out[k] = le32(&bytes[std::size_t{4} * k]);
    return true;
}

} // namespace

StringFileStatus StringFile::load(platform::Dos& dos, std::string_view fileName) {
    // Releasing first means a failed load leaves nothing loaded, rather than the previous file.
    release();
    if (fileName.empty())
        return StringFileStatus::kNoName;
    auto opened = dos.open(fileName, platform::FileMode::Read, platform::Translation::Binary);
    if (!opened.file)
        return StringFileStatus::kOpenFailed;
    auto& file = *opened.file;
    const std::uint64_t size = file.size();
    const auto sum = wordSum(file, size);
    if (!sum)
        return StringFileStatus::kReadFailed;
    if (*sum != 0)
        return StringFileStatus::kBadSum;
    auto status = readTables(file, size);
    if (status == StringFileStatus::kOk)
        status = preload(file);
    if (status != StringFileStatus::kOk) {
        release();
        return status;
    }
    name_ = fileName;
    file_ = std::move(opened.file);
    return StringFileStatus::kOk;
}

StringFileStatus StringFile::readTables(platform::DosFile& file, std::uint64_t size) {
    std::array<std::uint8_t, 4> countBytes{};
    if (!file.seek(0) || !readExact(file, countBytes))
        return StringFileStatus::kReadFailed;
    const std::uint32_t count = le32(countBytes.data());
    if (count == 0)
        return StringFileStatus::kNoStrings;
    // Tables that cannot fit in the file cannot be read: refuse them before
    // allocating room for them.
    if (4 + std::uint64_t{8} * count > size)
        return StringFileStatus::kReadFailed;
    if (!readTable(file, count, offsets_))
        return StringFileStatus::kReadFailed;
    for (const auto offset : offsets_) {
        if (offset % 2 != 0)
            return StringFileStatus::kBadOffset;
    }
    if (!readTable(file, count, lengths_))
        return StringFileStatus::kReadFailed;
    // Strings must follow the tables and each other with no gap. With 3 strings the first starts
    // at 4 + 24 = 28, and lengths 5, 2 and 4 put the next two at 38 and 42.
    std::uint64_t expected = 4 + std::uint64_t{8} * count;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (offsets_[k] != expected)
            return StringFileStatus::kBadOffset;
        expected += std::uint64_t{2} * lengths_[k];
    }
    count_ = count;
    return StringFileStatus::kOk;
}

StringFileStatus StringFile::preload(platform::DosFile& file) {
    std::uint64_t total = 0;
    for (const auto length : lengths_)
        total += length;
    // The whole string area must lie inside the file before room is allocated for it; the lengths
    // are added in 64 bits.
    if (offsets_[0] + 2 * total > file.size())
        return StringFileStatus::kReadFailed;
    std::vector<std::uint8_t> bytes;
    // An allocation failure becomes kOutOfMemory instead of an exception leaving load.
    try {
        bytes.resize(static_cast<std::size_t>(2 * total));
        block_.assign(static_cast<std::size_t>(total), u'\0');
    } catch (const std::bad_alloc&) {
        return StringFileStatus::kOutOfMemory;
    }
    if (!file.seek(offsets_[0]) || !readExact(file, bytes))
        return StringFileStatus::kReadFailed;
    for (std::size_t i = 0; i < block_.size(); ++i)
        block_[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return StringFileStatus::kOk;
}

void StringFile::release() {
    // The file is closed before the pointer is dropped, and every table is cleared, so loaded()
    // turns false.
    if (file_)
        file_->close();
    file_.reset();
    name_.clear();
    count_ = 0;
    offsets_.clear();
    lengths_.clear();
    block_.clear();
}

std::optional<std::u16string_view> StringFile::uiString(std::uint32_t number) const {
    if (number >= count_)
        return std::nullopt;
    // Offsets count bytes and the block starts at the first offset: with offsets 28 and 38, string
    // 1 starts at character (38 - 28) / 2 = 5.
    const std::size_t start = (offsets_[number] - offsets_[0]) / 2;
    std::u16string_view text(block_.data() + start, lengths_[number]);
    // Lengths include the terminator, so the view is cut at the first 0000h; with no 0000h the
    // whole length is kept.
    return text.substr(0, text.find(u'\0'));
}

std::string narrowText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char16_t ch : text)
        out.push_back(static_cast<char>(ch & 0xFF));
    return out;
}

std::u16string widenText(std::string_view cp437) {
    std::u16string out;
    out.reserve(cp437.size());
    for (const char ch : cp437)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace vantrel
