// Opening and checking of input files (LibFunct).
#include "console/lib_funct.h"

#include <cctype>
#include <vector>

namespace pellam {
namespace {

constexpr std::uint8_t kCtrlZ = 0x1A;

bool allowedByte(std::uint8_t byte) {
    return (byte >= 0x20 && byte <= 0x7F) || byte == '\r' || byte == '\t' || byte == '\n';
}

bool namesAPath(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}

// A PATH value with a ';' or a leading drive letter ("C:\TOOLS;D:\BIN") is
// read the DOS way, any other as host directories ("/usr/local/bin:/usr/bin").
std::vector<std::string> pathDirectories(std::string_view path) {
    const bool dosStyle =
        path.find(';') != std::string_view::npos ||
        (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
    const char separator = dosStyle ? ';' : ':';
    std::vector<std::string> dirs;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find(separator, start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            dirs.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

std::string joinPath(std::string dir, std::string_view name) {
    if (dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    return dir.append(name);
}

std::vector<std::uint8_t> readAll(platform::DosFile& file) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (std::size_t got; (got = file.read(chunk)) != 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
}

} // namespace

std::optional<std::string> findInputFile(platform::Dos& dos, const platform::Environment& env,
                                         std::string_view name) {
    if (dos.fileSize(name))
        return std::string(name);
    if (namesAPath(name))
        return std::nullopt;
    const auto path = env.get("PATH");
    if (!path)
        return std::nullopt;
    for (const std::string& dir : pathDirectories(*path)) {
        std::string candidate = joinPath(dir, name);
        if (dos.fileSize(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Line by line from 1: bytes 20h-7Fh, CR, tab, and Ctrl-Z as the very last
// byte only (kInvalidCharacterOnLine); at most 255 bytes a line with its CR and LF (kLineTooLong).
ErrorCode LibFunct::checkContent(platform::DosFile& file) {
    const std::vector<std::uint8_t> bytes = readAll(file);
    std::uint32_t lineNumber = 1;
    std::size_t lineLength = 0;
    bool invalid = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = bytes[i];
        const bool last = i + 1 == bytes.size();
        ++lineLength;
        if (!allowedByte(byte) && !(byte == kCtrlZ && last))
            invalid = true;
        if (byte != '\n' && !last)
            continue;
        if (invalid || lineLength > kMaxCheckedLineLength) {
            run_.report(invalid ? ErrorCode::kInvalidCharacterOnLine : ErrorCode::kLineTooLong,
                        lineNumber);
            return ErrorCode::kAlreadyReported;
        }
        ++lineNumber;
        lineLength = 0;
    }
    return ErrorCode::kSuccess;
}

ErrorCode LibFunct::openInput(std::string_view name, FileRecord& record, OpenMode mode) {
    // Only text reads look the name up first; every mode then opens the name
    // itself, not the place the search found.
    if (mode == OpenMode::Read && !findInputFile(run_.dos, run_.env, name))
        return ErrorCode::kInputOpenFailed;
    platform::OpenResult opened = run_.dos.open(
        name, mode == OpenMode::Write ? platform::FileMode::Write : platform::FileMode::Read,
        mode == OpenMode::ReadChecked ? platform::Translation::Binary
                                      : platform::Translation::Text);
    if (!opened.file)
        return ErrorCode::kInputOpenFailed;
    platform::DosFile& file = *opened.file;
    const std::uint64_t size = file.size();
    ErrorCode result = ErrorCode::kSuccess;
    // An empty input file has no valid size either; it is said, so that the
    // run does not end without a word.
    if ((size == 0 && mode != OpenMode::Write) || size > kMaxInputFileSize) {
        run_.report(ErrorCode::kInvalidFileSize);
        result = ErrorCode::kAlreadyReported;
    } else if (mode == OpenMode::ReadChecked) {
        result = checkContent(file);
    }
    if (result == ErrorCode::kSuccess && !file.seek(0))
        result = ErrorCode::kInputOpenFailed;
    if (result != ErrorCode::kSuccess) {
        file.close();
        return result;
    }
    record.attach(std::move(opened.file));
    return ErrorCode::kSuccess;
}

} // namespace pellam
