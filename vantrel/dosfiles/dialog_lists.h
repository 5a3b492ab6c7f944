#pragma once

#include "platform/bios.h"
#include "platform/dos.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::dosfiles {

enum class DirectoryKind { kParent, kSubdirectory, kDrive };

// Where an entry of the directory list leads: the directory with its final "\".
struct DirectoryTarget {
    DirectoryKind kind = DirectoryKind::kParent;
    std::string path;
};

// The file dialog's view of the DOS drives: the rows of its two lists and
// the checks behind its choices.
class DialogLists {
  public:
    DialogLists(platform::Dos& dos, platform::Bios& bios) : dos_(dos), bios_(bios) {}

    // Names of the files in `directory` that match `pattern`, sorted.
    std::vector<std::string> files(const std::string& directory, std::string_view pattern);
    // ".." (unless at a root), the subdirectories, then the drives: A:, B:
    // with two diskette drives, and every drive from C: to Z: that can be
    // selected.
    // Remembers the entries for target().
    std::vector<std::string> directories(const std::string& directory);
    // The entry `index` of the last directories() listing.
    DirectoryTarget target(const std::string& directory, int index) const;

    // True when `directory` (with its final "\") names an existing directory.
    bool canEnter(const std::string& directory);
    // True when `directory` holds a file (not a directory) of that name.
    bool fileExists(const std::string& directory, std::string_view name);

  private:
    struct Entry {
        DirectoryKind kind;
        std::string name;
    };

    bool twoDiskettes();
    bool canSelect(char letter);

    platform::Dos& dos_;
    platform::Bios& bios_;
    std::vector<Entry> entries_;
};

} // namespace vantrel::dosfiles
