/*
 * Maps file locations between DOS and the host: languageFilePath falls back to the program
 * directory, and dosDirectoryOf searches drives A: to Z: for a host root containing a host
 * directory.
 */
#include "resources/language_path.h"

#include <algorithm>
#include <optional>

namespace vantrel {

std::string languageFilePath(platform::Dos& dos, std::string_view name,
                             std::string_view programDirectory) {
    // The name is kept as given when it is empty, when dos.fileSize reports it or when there is no
    // program directory.
    if (name.empty() || dos.fileSize(name) || programDirectory.empty())
        return std::string(name);
    std::string beside(programDirectory);
    if (beside.back() != '\\')
        beside.push_back('\\');
    beside += name;
    return dos.fileSize(beside) ? beside : std::string(name);
}

std::string dosDirectoryOf(platform::Dos& dos, std::string_view hostDirectory) {
    if (hostDirectory.empty())
        return {};
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        if (!dos.driveExists(drive))
            continue;
        const std::string root{drive, ':', '\\'};
        std::optional<std::string> host = dos.hostPath(root);
        if (!host || host->empty())
            continue;
        if (host->back() != '/')
            host->push_back('/');
        std::string inside(hostDirectory);
        // Both sides end in "/", so host "/opt/van/" does not match "/opt/vantrel"; the first
        // matching drive in letter order wins.
        if (inside.empty() || inside.back() != '/')
            inside.push_back('/');
        if (!inside.starts_with(*host))
            continue;
        std::string path = root + inside.substr(host->size());
        std::replace(path.begin(), path.end(), '/', '\\');
        // The final backslash is dropped except at a root: host "/" on C: gives "C:\".
        if (path.size() > root.size() && path.back() == '\\')
            path.pop_back();
        return path;
    }
    return {};
}

} // namespace vantrel
