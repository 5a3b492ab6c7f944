#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::dosfiles {

// A text typed into the file dialog, split at its last "\": the directory
// part keeps that "\" ("LOGS\", "C:\", or empty) and the name follows it.
struct SplitName {
    std::string directory;
    std::string name;
};

SplitName splitAtLastBackslash(std::string_view text);

// Applies a typed directory part to the directory `current` ("C:\LOGS\",
// always with its drive and final "\"): a part with a drive and ":\"
// replaces it, any other is appended; "." and ".." steps and doubled "\"
// are resolved (".." at the root stays there). The result ends in "\".
// None when the result names no drive.
std::optional<std::string> applyDirectory(std::string_view current, std::string_view part);

// The parent of a directory with a final "\"; a root is its own parent.
std::string parentDirectory(std::string_view directory);

bool isDriveRoot(std::string_view directory);

// DOS 8.3 rule of the file dialog: no blank, "!", "*", "/", ";", "\" or
// "..", 1 to 8 characters before the first "." and at most 3 after it.
bool isValidDosName(std::string_view name);

// The directory as shown in `width` cells: longer ones lose their start and
// show ".." followed by their last characters.
std::string shortenFromLeft(std::string_view directory, int width);

} // namespace vantrel::dosfiles
