#pragma once

#include "platform/dos.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct HelpTopic {
    std::uint32_t key = 0;
    std::u16string title;
    std::u16string text; // lines end with 000Ah
};

// A help file read whole: the window title and the number of topics to list
// (index entry 0), and every topic of the topic table with its text.
struct HelpFile {
    std::u16string title;
    std::uint32_t listed = 0;
    std::vector<HelpTopic> topics;

    const HelpTopic* find(std::uint32_t key) const;
    // Topics 1 to `listed`, looked up by key; none when one is missing.
    std::optional<std::vector<const HelpTopic*>> listedTopics() const;
};

// Reads the header, the index table and the topic table with all topic
// texts. False when the file cannot be opened or is cut short or
// inconsistent (a table or text beyond its end).
bool loadHelpFile(platform::Dos& dos, std::string_view fileName, HelpFile& out);

// Parses a help file held in memory (the same checks as loadHelpFile).
bool parseHelpFile(std::span<const std::uint8_t> bytes, HelpFile& out);

// Breaks a topic text into lines of at most `width` characters: a line feed
// ends a line; a longer line breaks at the last blank that fits (the blank
// is dropped) or, without one, is cut at the width.
std::vector<std::u16string> wrapHelpText(std::u16string_view text, int width);

} // namespace vantrel
