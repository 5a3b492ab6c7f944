/*
 * Builds the file and directory lists of a DOS file dialog and checks chosen directories and typed
 * file names. directories() refills entries_ with the parent row, subdirectories and drives, in
 * that order, and returns their names. target() maps a row index back to a path through that same
 * entries_, so it must follow a directories() call for the same directory. Name comparisons ignore
 * case.
 */
#include "dosfiles/dialog_lists.h"

#include "dosfiles/dos_path.h"

#include <algorithm>
#include <cctype>

namespace vantrel::dosfiles {
namespace {

// INT 11h equipment word: bit 0 diskettes present, bits 7-6 their count - 1.
constexpr std::uint16_t kDiskettesPresent = 0x0001;
// Bits 7–6 hold the diskette count minus one, so a field value of 1 or more means a second drive.
constexpr int kDisketteCountShift = 6;
constexpr std::uint16_t kDisketteCountMask = 0x3;

constexpr std::string_view kParentName = "..";
constexpr std::string_view kAllEntries = "*.*";

// Both ranges are given, so names of different length never compare equal.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

std::string driveName(char letter) {
    return std::string(1, letter) + ":";
}

} // namespace

std::vector<std::string> DialogLists::files(const std::string& directory,
                                            std::string_view pattern) {
    std::vector<std::string> names;
    // The pattern is appended as it stands, so `directory` must end in a backslash, as in
    // "C:\LOGS\" + "*.TXT". Directory entries are dropped.
    for (const platform::DirEntry& entry : dos_.find(directory + std::string(pattern))) {
        if (!entry.directory) {
            names.push_back(entry.name);
        }
    }
    return names;
}

// Selecting a drive and going back leaves the DOS state as it was; a drive
// that is selectable but not ready is listed too (the drive check then
// refuses it).
bool DialogLists::canSelect(char letter) {
    const char current = dos_.currentDrive();
    // A drive that cannot be selected is not listed. After a successful probe the previous current
    // drive is selected again.
    if (!dos_.selectDrive(letter)) {
        return false;
    }
    dos_.selectDrive(current);
    return true;
}

bool DialogLists::twoDiskettes() {
    const std::uint16_t word = bios_.equipmentWord();
    // For example, word 0041h has bit 0 set and a count field of 1, so there are two diskettes;
    // 0001h has a count field of 0, so there is only one.
    return (word & kDiskettesPresent) != 0 &&
           ((word >> kDisketteCountShift) & kDisketteCountMask) >= 1;
}

std::vector<std::string> DialogLists::directories(const std::string& directory) {
    entries_.clear();
    if (!isDriveRoot(directory)) {
        // ".." is offered everywhere except at a drive root.
        entries_.push_back(Entry{DirectoryKind::kParent, std::string(kParentName)});
    }
    for (const platform::DirEntry& entry : dos_.find(directory + std::string(kAllEntries))) {
        if (entry.directory) {
            entries_.push_back(Entry{DirectoryKind::kSubdirectory, entry.name});
        }
    }
    // A is always listed and B only with a second diskette. C to Z are each probed by selecting
    // them.
    entries_.push_back(Entry{DirectoryKind::kDrive, driveName('A')});
    if (twoDiskettes()) {
        entries_.push_back(Entry{DirectoryKind::kDrive, driveName('B')});
    }
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (canSelect(letter)) {
            entries_.push_back(Entry{DirectoryKind::kDrive, driveName(letter)});
        }
    }
    std::vector<std::string> rows;
    for (const Entry& entry : entries_) {
        rows.push_back(entry.name);
    }
    return rows;
}

DirectoryTarget DialogLists::target(const std::string& directory, int index) const {
    // An index outside the last directories() result throws std::out_of_range, and a negative
    // index becomes a huge one and throws too.
    const Entry& entry = entries_.at(static_cast<std::size_t>(index));
    switch (entry.kind) {
    case DirectoryKind::kParent:
        return DirectoryTarget{entry.kind, parentDirectory(directory)};
    case DirectoryKind::kSubdirectory:
        return DirectoryTarget{entry.kind, directory + entry.name + "\\"};
    case DirectoryKind::kDrive:
        break;
    }
    // A drive row such as "D:" becomes "D:\".
    return DirectoryTarget{entry.kind, entry.name + "\\"};
}

bool DialogLists::canEnter(const std::string& directory) {
    // At a root, only the drive letter is checked, after uppercasing.
    if (isDriveRoot(directory)) {
        return dos_.driveExists(
            static_cast<char>(std::toupper(static_cast<unsigned char>(directory[0]))));
    }
    // "C:\LOGS\SUB\" is entered when "C:\LOGS" lists SUB as a directory.
    const std::string path = directory.substr(0, directory.size() - 1);
    // Without its trailing backslash, the path makes find list the directory itself, and the split
    // gives the name to compare.
    const SplitName parts = splitAtLastBackslash(path);
    return std::ranges::any_of(dos_.find(path), [&](const platform::DirEntry& entry) {
        return entry.directory && sameName(entry.name, parts.name);
    });
}

bool DialogLists::fileExists(const std::string& directory, std::string_view name) {
    // Exact names only: "?" in a typed name must not match other files.
    return std::ranges::any_of(dos_.find(directory + std::string(name)),
                               [&](const platform::DirEntry& entry) {
                                   // An entry found by wildcard that has a different name is
                                   // rejected, and so is a directory with the same name.
                                   return !entry.directory && sameName(entry.name, name);
                               });
}

} // namespace vantrel::dosfiles
