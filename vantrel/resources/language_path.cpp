#include "resources/language_path.h"

namespace vantrel {

std::string languageFilePath(platform::Dos& dos, std::string_view name,
                             std::string_view programDirectory) {
    if (name.empty() || dos.fileSize(name) || programDirectory.empty())
        return std::string(name);
    std::string beside(programDirectory);
    if (beside.back() != '\\')
        beside.push_back('\\');
    beside += name;
    return dos.fileSize(beside) ? beside : std::string(name);
}

} // namespace vantrel
