/*
 * Turns text typed in the file dialog into DOS paths and checks names. components splits a path at
 * every backslash, and resolve rebuilds "X:\" plus the steps left after dropping empty and "."
 * steps and undoing ".." steps. applyDirectory joins a typed part to the current directory and
 * requires a drive root before resolving; parentDirectory is applyDirectory with "..", so both
 * follow one resolution rule.
 */
#include "dosfiles/dos_path.h"

#include <cctype>
#include <vector>

namespace vantrel::dosfiles {
namespace {

constexpr char kSeparator = '\\';
constexpr std::string_view kBadNameChars = " !*/;\\";
constexpr std::size_t kMaxBase = 8;
constexpr std::size_t kMaxExtension = 3;

// "X:\" at the start of a path.
bool startsWithDriveRoot(std::string_view path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
           path[1] == ':' && path[2] == kSeparator;
}

// Empty parts are kept: "A\B\" gives "A", "B" and "", and an empty path gives one empty part,
// because the loop runs while start has not passed the end.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(kSeparator, start), path.size());
        parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// "X:\" followed by the resolved steps of `rest`, with a final "\".
std::string resolve(std::string_view drive, std::string_view rest) {
    std::vector<std::string> steps;
    for (std::string& part : components(rest)) {
        // Empty steps come from doubled or final backslashes.
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // A ".." with no step left is dropped, so "..\.." at a root stays there; resolve("C:",
            // "LOGS\..\A\") gives "C:\A\".
            if (!steps.empty()) {
                steps.pop_back();
            }
            continue;
        }
        steps.push_back(std::move(part));
    }
    std::string out(drive);
    out += kSeparator;
    for (const std::string& step : steps) {
        out += step;
        out += kSeparator;
    }
    return out;
}

} // namespace

SplitName splitAtLastBackslash(std::string_view text) {
    const std::size_t last = text.rfind(kSeparator);
    if (last == std::string_view::npos) {
        return SplitName{"", std::string(text)};
    }
    return SplitName{std::string(text.substr(0, last + 1)), std::string(text.substr(last + 1))};
}

std::optional<std::string> applyDirectory(std::string_view current, std::string_view part) {
    std::string joined;
    // A part starting with a drive root replaces the current directory; any other is appended,
    // which relies on `current` ending in "\".
    if (startsWithDriveRoot(part)) {
        joined = part;
    } else {
        joined = std::string(current) + std::string(part);
    }
    if (!startsWithDriveRoot(joined)) {
        return std::nullopt;
    }
    // The drive letter is kept as typed; only the text after "X:\" is resolved.
    return resolve(joined.substr(0, 2), std::string_view(joined).substr(3));
}

std::string parentDirectory(std::string_view directory) {
    // applyDirectory fails only for a directory without a drive root, which is then returned
    // unchanged; "C:\LOGS\" gives "C:\".
    return applyDirectory(directory, "..").value_or(std::string(directory));
}

bool isDriveRoot(std::string_view directory) {
    return directory.size() == 3 && startsWithDriveRoot(directory);
}

// Any doubled dot is rejected. Only the first "." splits the name, so everything after it counts
// as extension: "README.TXT" passes with 6 and 3, and ".TXT" or an empty name fails with an empty
// base.
bool isValidDosName(std::string_view name) {
    if (name.find_first_of(kBadNameChars) != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        return false;
    }
    const std::size_t dot = name.find('.');
    const std::size_t base = dot == std::string_view::npos ? name.size() : dot;
    const std::size_t extension = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
    return base >= 1 && base <= kMaxBase && extension <= kMaxExtension;
}

// Width 10 with "C:\VERYLONG\DIR\" (16 characters) gives ".." and the last 8: "..ONG\DIR\"; below
// 2 cells only dots are shown.
std::string shortenFromLeft(std::string_view directory, int width) {
    const auto cells = static_cast<std::size_t>(width);
    if (directory.size() <= cells) {
        return std::string(directory);
    }
    if (cells < 2) {
        return std::string(cells, '.');
    }
    return ".." + std::string(directory.substr(directory.size() - (cells - 2)));
}

} // namespace vantrel::dosfiles
