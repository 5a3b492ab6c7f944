/*
 * Reads a help file whole and parses it from memory. The header holds four 32-bit counts and
 * offsets. Index entry 0 gives the window title and how many topics to list. The topic table is a
 * run of fixed-size records, each pointing to its own UTF-16 text elsewhere in the file.
 * ByteReader checks each range before the unchecked reads, and parseHelpFile leaves `out` empty on
 * any failure.
 */
#include "resources/help_file.h"

#include <algorithm>

namespace vantrel {
namespace {

// From here: index entry count, index table offset, topic count and topic table offset, 4 bytes
// each.
constexpr std::size_t kCountsAt = 260;
constexpr std::size_t kHeaderSize = 284;
// A topic record: key at 0, a 66-character title at 4, the text offset at 136 and the text length
// in characters at 140.
constexpr std::size_t kTopicRecordSize = 144;
constexpr std::size_t kTopicTitleChars = 66;
constexpr std::size_t kIndexTextMax = 254;
// Help files are small; a larger file is not one of ours.
constexpr std::uint64_t kMaxHelpFileSize = 4 * 1024 * 1024;

// Bounds-checked little-endian reads over the file's bytes.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Compares count with the bytes left after `at` instead of adding the two, so a huge offset
    // cannot wrap around. u16 and u32 do no checks; callers call has first.
    bool has(std::uint64_t at, std::uint64_t count) const {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    std::uint32_t u32(std::size_t at) const {
        return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    // `count` characters from `at`, cut at the first 0000h.
    std::optional<std::u16string> text(std::uint64_t at, std::uint64_t count) const {
        // All `count` characters must lie inside the file even when a 0000h ends the text earlier.
        if (!has(at, 2 * count))
            return std::nullopt;
        std::u16string out;
        for (std::uint64_t i = 0; i < count; ++i) {
            const char16_t ch = u16(static_cast<std::size_t>(at + 2 * i));
            if (ch == 0)
                break;
            out.push_back(ch);
        }
        return out;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

// Index entry 0: text ended by 0000h (or by a line feed, which stays part of
// it), then its 4-byte value.
bool readIndexEntry(const ByteReader& in, std::size_t at, HelpFile& out) {
    // At most 254 characters may come before the terminator; a 255th ordinary character fails the
    // entry.
    for (std::size_t i = 0; i <= kIndexTextMax; ++i, at += 2) {
        if (!in.has(at, 2))
            return false;
        const char16_t ch = in.u16(at);
        if (ch == 0 || ch == u'\n') {
            if (ch == u'\n')
                out.title.push_back(ch);
            if (!in.has(at + 2, 4))
                return false;
            // The 4 bytes after the terminator are the number of topics to list.
            out.listed = in.u32(at + 2);
            return true;
        }
        if (i == kIndexTextMax)
            return false;
        out.title.push_back(ch);
    }
    return false;
}

bool readTopics(const ByteReader& in, std::uint64_t at, std::uint32_t count, HelpFile& out) {
    // The whole table is checked at once; the 64-bit product keeps 144 times a 32-bit count from
    // overflowing.
    if (!in.has(at, kTopicRecordSize * std::uint64_t{count}))
        return false;
    for (std::uint32_t i = 0; i < count; ++i, at += kTopicRecordSize) {
        const auto record = static_cast<std::size_t>(at);
        HelpTopic topic;
        topic.key = in.u32(record);
        auto title = in.text(record + 4, kTopicTitleChars);
        // Offset and length come from the file; text() rejects a text reaching past the end, which
        // fails the whole parse.
        auto text = in.text(in.u32(record + 136), in.u32(record + 140));
        if (!title || !text)
            return false;
        topic.title = std::move(*title);
        topic.text = std::move(*text);
        out.topics.push_back(std::move(topic));
    }
    return true;
}

} // namespace

const HelpTopic* HelpFile::find(std::uint32_t key) const {
    const auto it =
        std::find_if(topics.begin(), topics.end(), [key](const auto& t) { return t.key == key; });
    return it == topics.end() ? nullptr : &*it;
}

std::optional<std::vector<const HelpTopic*>> HelpFile::listedTopics() const {
    std::vector<const HelpTopic*> out;
    // Keys must run from 1 to listed without gaps; listed 0 gives an empty list, not none.
    for (std::uint32_t key = 1; key <= listed; ++key) {
        const auto* topic = find(key);
        if (!topic)
            return std::nullopt;
        out.push_back(topic);
    }
    return out;
}

bool parseHelpFile(std::span<const std::uint8_t> bytes, HelpFile& out) {
    out = HelpFile{};
    const ByteReader in(bytes);
    if (!in.has(0, kHeaderSize))
        return false;
    const std::uint32_t entries = in.u32(kCountsAt);
    const std::uint32_t indexAt = in.u32(kCountsAt + 4);
    const std::uint32_t topicCount = in.u32(kCountsAt + 8);
    const std::uint32_t topicsAt = in.u32(kCountsAt + 12);
    // Only index entry 0 is read, whatever the entry count; a title partly read before a failure
    // is cleared below.
    if (entries == 0 || !readIndexEntry(in, indexAt, out) ||
        !readTopics(in, topicsAt, topicCount, out)) {
        out = HelpFile{};
        return false;
    }
    return true;
}

bool loadHelpFile(platform::Dos& dos, std::string_view fileName, HelpFile& out) {
    out = HelpFile{};
    auto opened = dos.open(fileName, platform::FileMode::Read, platform::Translation::Binary);
    if (!opened.file)
        return false;
    const auto size = opened.file->size();
    if (size > kMaxHelpFileSize)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto got = opened.file->read(std::span(bytes).subspan(done));
        // A read that returns nothing before the buffer is full means the file ended early.
        if (got == 0)
            return false;
        done += got;
    }
    opened.file->close();
    return parseHelpFile(bytes, out);
}

// Width 10 with "alpha beta gamma": the first 11 characters have a blank at 10, so "alpha beta" is
// one line and "gamma" the next. Looking at limit + 1 characters lets a blank just past the width
// be the break.
std::vector<std::u16string> wrapHelpText(std::u16string_view text, int width) {
    std::vector<std::u16string> lines;
    if (width < 1)
        return lines;
    const auto limit = static_cast<std::size_t>(width);
    while (true) {
        const auto end = text.find(u'\n');
        auto line = text.substr(0, end);
        while (line.size() > limit) {
            const auto blank = line.substr(0, limit + 1).rfind(u' ');
            // A blank only at position 0 would give an empty line, so the line is cut at the width
            // instead.
            if (blank == std::u16string_view::npos || blank == 0) {
                lines.emplace_back(line.substr(0, limit));
                line.remove_prefix(limit);
            } else {
                lines.emplace_back(line.substr(0, blank));
                line.remove_prefix(blank + 1);
            }
        }
        // The rest is always added, so an empty text gives one empty line and a final line feed
        // gives a last empty one.
        lines.emplace_back(line);
        if (end == std::u16string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace vantrel
