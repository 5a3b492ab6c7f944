/*
 * Compiles a help source into the binary help file. HelpParser reads the source line by line:
 * lines before the first '==' line are 'title' and 'listed' settings, each '==' line starts a
 * Topic, and later lines build that topic's text by joining paragraphs. buildHelpFile then writes
 * a fixed header, an index of the window title and topic titles, one fixed-size record per topic
 * and the topic texts. It patches record and header offsets once their positions are known.
 * compileHelp ties the two together and returns either the bytes or the first error.
 */
#include "lang_compiler.h"
#include "source_text.h"

#include <charconv>
#include <set>

namespace langc {
namespace {

// Header layout: the signature at offset 0 and four 32-bit values at kCountsAt (bytes 260-275);
// every other header byte stays zero.
constexpr std::size_t kHeaderSize = 284;
constexpr std::size_t kCountsAt = 260;
// Each topic record holds the key (bytes 0-3), the title as 16-bit characters (4-135) and the
// text's offset and length (136-143).
constexpr std::size_t kTopicRecordSize = 144;
constexpr std::size_t kTopicTitleChars = 66; // 65 characters and the 0000h
constexpr std::size_t kIndexTextMax = 254;
constexpr std::string_view kSignature = "Vantrel help file\r\n\x1A";

// paragraph collects the current paragraph's joined lines until flushParagraph moves it into
// lines; an empty string in lines marks a blank line between paragraphs.
struct Topic {
    std::uint32_t key = 0;
    std::u16string title;
    std::vector<std::u16string> lines;
    std::u16string paragraph;
    int line = 0;

    // Clearing after the move leaves paragraph empty whatever state the move left it in, so the
    // next paragraph starts fresh.
    void flushParagraph() {
        if (!paragraph.empty())
            lines.push_back(std::move(paragraph));
        paragraph.clear();
    }
    // Joins the lines with line feeds and drops trailing empty lines; e.g. lines {"A", "", "B",
    // ""} give "A\n\nB".
    std::u16string text() const {
        std::u16string out;
        std::size_t last = lines.size();
        while (last > 0 && lines[last - 1].empty())
            --last;
        for (std::size_t i = 0; i < last; ++i) {
            if (i > 0)
                out.push_back(u'\n');
            out += lines[i];
        }
        return out;
    }
};

struct HelpSource {
    std::u16string title;
    // How many topics the index tells the window to list; when unset, buildHelpFile uses the topic
    // count.
    std::optional<std::uint32_t> listed;
    std::vector<Topic> topics;
};

class HelpParser {
  public:
    explicit HelpParser(std::string_view fileName) : fileName_(fileName) {}
    std::optional<CompileError> parse(std::string_view source);
    HelpSource& result() { return help_; }

  private:
    std::optional<std::string> header(std::string_view text);
    std::optional<std::string> topicStart(std::string_view text, int line);
    std::optional<std::string> textLine(std::string_view text);

    std::string_view fileName_;
    HelpSource help_;
};

// Accepts only a whole decimal number that fits in 32 bits; an empty text, trailing characters or
// overflow give no value.
std::optional<std::uint32_t> parseNumber(std::string_view text) {
    std::uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Lines starting with '#' are skipped anywhere in the file, even inside topic text. The last
// topic's final paragraph is flushed after the loop, since no later '==' line does it.
std::optional<CompileError> HelpParser::parse(std::string_view source) {
    for (const auto& line : splitLines(source)) {
        if (line.text.starts_with("#"))
            continue;
        std::optional<std::string> message;
        // The '==' test comes first, so a topic line is never read as a setting; until the first
        // topic exists, every other line is a header line.
        if (line.text.starts_with("=="))
            message = topicStart(line.text.substr(2), line.number);
        else if (help_.topics.empty())
            message = header(trim(line.text));
        else
            message = textLine(line.text);
        if (message)
            return CompileError{std::string(fileName_), line.number, *message};
    }
    if (help_.title.empty())
        return CompileError{std::string(fileName_), 0, "no 'title = ...' line"};
    if (!help_.topics.empty())
        help_.topics.back().flushParagraph();
    return std::nullopt;
}

// Blank lines are allowed among the settings, and a later 'title' or 'listed' line replaces an
// earlier one.
std::optional<std::string> HelpParser::header(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        return "expected 'title = ...', 'listed = N' or a topic line '== Title'";
    const auto key = trim(text.substr(0, eq));
    const auto value = trim(text.substr(eq + 1));
    std::string message;
    if (key == "title") {
        const auto title = toCp437(value, false, message);
        if (!title)
            return message;
        if (title->empty() || title->size() > kIndexTextMax)
            return "the title must have 1 to " + std::to_string(kIndexTextMax) + " characters";
        help_.title = *title;
        return std::nullopt;
    }
    if (key == "listed") {
        help_.listed = parseNumber(value);
        if (!help_.listed)
            return "'listed' needs a decimal number";
        return std::nullopt;
    }
    return "unknown setting '" + std::string(key) + "'";
}

// The previous topic is flushed before the new one is added, because textLine always appends to
// the last topic. Without '#N' the key is one more than the previous topic's, starting at 1; e.g.
// '== #10 A' then '== B' give keys 10 and 11.
std::optional<std::string> HelpParser::topicStart(std::string_view text, int line) {
    if (!help_.topics.empty())
        help_.topics.back().flushParagraph();
    Topic topic;
    topic.line = line;
    topic.key = help_.topics.empty() ? 1 : help_.topics.back().key + 1;
    text = trim(text);
    if (text.starts_with("#")) {
        const auto end = text.find(' ');
        // With a blank, substr(1, end - 1) takes the digits between '#' and the blank; with none,
        // npos takes the rest of the text.
        const auto key = parseNumber(text.substr(1, end == std::string_view::npos ? end : end - 1));
        if (!key)
            return "a topic key '#N' needs a decimal number";
        topic.key = *key;
        // The rest after the key is the title, so '== #5' alone ends in the empty-title error.
        text = end == std::string_view::npos ? std::string_view{} : trim(text.substr(end));
    }
    std::string message;
    const auto title = toCp437(text, false, message);
    if (!title)
        return message;
    // Keeping the title below kTopicTitleChars leaves room for the 0000h that ends it in the
    // record's 66-character title field.
    if (title->empty() || title->size() >= kTopicTitleChars)
        return "a topic title must have 1 to " + std::to_string(kTopicTitleChars - 1) +
               " characters";
    // Every earlier topic is checked, so an explicit key that matches a key counted up
    // automatically is rejected too.
    for (const auto& other : help_.topics) {
        if (other.key == topic.key)
            return "topic key " + std::to_string(topic.key) + " is used twice";
    }
    topic.title = *title;
    help_.topics.push_back(std::move(topic));
    return std::nullopt;
}

// Paragraph lines are joined with one blank; a blank line separates
// paragraphs; a line indented by two blanks or more keeps its own line.
std::optional<std::string> HelpParser::textLine(std::string_view text) {
    auto& topic = help_.topics.back();
    std::string message;
    // Consecutive blank lines collapse into one empty entry, and a blank line right after the
    // topic line adds none.
    if (trim(text).empty()) {
        topic.flushParagraph();
        if (!topic.lines.empty() && !topic.lines.back().empty())
            topic.lines.emplace_back();
        return std::nullopt;
    }
    // Verbatim lines keep their leading blanks and lose only trailing blanks and tabs; other lines
    // are trimmed on both sides and joined to the paragraph with one blank.
    const bool verbatim = text.starts_with("  ");
    const auto converted = toCp437(
        verbatim ? text.substr(0, text.find_last_not_of(" \t") + 1) : trim(text), false, message);
    if (!converted)
        return message;
    if (verbatim) {
        topic.flushParagraph();
        topic.lines.push_back(*converted);
    } else {
        if (!topic.paragraph.empty())
            topic.paragraph.push_back(u' ');
        topic.paragraph += *converted;
    }
    return std::nullopt;
}

// The index starts right after the 284-byte header. Each topic's text offset is the output size at
// the moment that text is appended, so the texts follow the records in topic order.
std::vector<std::uint8_t> buildHelpFile(const HelpSource& help) {
    std::vector<std::uint8_t> out(kHeaderSize, 0);
    std::copy(kSignature.begin(), kSignature.end(), out.begin());
    const auto topicCount = static_cast<std::uint32_t>(help.topics.size());
    // Index: entry 0 titles the window and says how many topics to list;
    // one entry per topic follows for readers that want an index.
    const std::size_t indexAt = out.size();
    putChars(out, help.title);
    putU16(out, 0);
    putU32(out, help.listed.value_or(topicCount));
    for (const auto& topic : help.topics) {
        putChars(out, topic.title);
        putU16(out, 0);
        putU32(out, topic.key);
    }
    const std::size_t topicsAt = out.size();
    // Records are reserved zero-filled before any text is written, so the texts start after the
    // last record and unused title characters stay 0000h.
    out.resize(topicsAt + kTopicRecordSize * topicCount, 0);
    for (std::size_t i = 0; i < help.topics.size(); ++i) {
        const auto& topic = help.topics[i];
        const std::size_t record = topicsAt + kTopicRecordSize * i;
        const auto text = topic.text();
        patchU32(out, record, topic.key);
        for (std::size_t c = 0; c < topic.title.size(); ++c) {
            // Title characters are written low byte first, the same order as putU16.
            out[record + 4 + 2 * c] = static_cast<std::uint8_t>(topic.title[c] & 0xFF);
            out[record + 5 + 2 * c] = static_cast<std::uint8_t>(topic.title[c] >> 8);
        }
        patchU32(out, record + 136, static_cast<std::uint32_t>(out.size()));
        // The stored length counts characters plus the 0000h terminator, not bytes; e.g. the text
        // "Hi" stores 3.
        patchU32(out, record + 140, static_cast<std::uint32_t>(text.size() + 1));
        putChars(out, text);
        putU16(out, 0);
    }
    // Header values: index entries (the window entry plus one per topic), index offset, topic
    // count and offset of the first record.
    patchU32(out, kCountsAt, static_cast<std::uint32_t>(1 + help.topics.size()));
    patchU32(out, kCountsAt + 4, static_cast<std::uint32_t>(indexAt));
    patchU32(out, kCountsAt + 8, topicCount);
    patchU32(out, kCountsAt + 12, static_cast<std::uint32_t>(topicsAt));
    return out;
}

} // namespace

// Nothing is built when parsing fails, so a result carries either bytes or an error, never both.
CompileResult compileHelp(std::string_view source, std::string_view fileName) {
    HelpParser parser(fileName);
    if (auto error = parser.parse(source))
        return CompileResult{{}, std::move(error)};
    return CompileResult{buildHelpFile(parser.result()), std::nullopt};
}

} // namespace langc
