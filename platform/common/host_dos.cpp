#include "common/host_dos.h"

#include "common/dos_names.h"
#include "common/host_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace fs = std::filesystem;
using platform::DosError;

namespace {

constexpr std::string_view kReadOnlySuffix = ";ro";

DosError errorFromErrno(int err, DosError notFound) {
    switch (err) {
    case ENOENT:
        return notFound;
    case ENOTDIR:
        return DosError::PathNotFound;
    case EMFILE:
    case ENFILE:
        return DosError::TooManyOpenFiles;
    case EROFS:
        return DosError::WriteProtect;
    case EEXIST:
        return DosError::FileExists;
    default:
        return DosError::AccessDenied;
    }
}

bool isDirectory(const std::string& host) {
    std::error_code ec;
    return fs::is_directory(host, ec);
}

bool exists(const std::string& host) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(host, ec));
}

// The entry of `dir` that a DOS name means: the exact spelling when there is
// one, else the first (in byte order) that differs only in case.
std::optional<std::string> matchEntry(const std::string& dir, const std::string& name) {
    if (exists(dir + "/" + name))
        return name;
    std::optional<std::string> best;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir.empty() ? "/" : dir, ec)) {
        std::string host = entry.path().filename().string();
        if (sameDosName(host, name) && (!best || host < *best))
            best = host;
    }
    return best;
}

// "..", "." and trailing dots ("FILE." names FILE) resolved without the host.
bool applyPart(std::vector<std::string>& parts, std::string part) {
    if (part == ".")
        return true;
    if (part == "..") {
        if (!parts.empty()) // at the root ".." stays at the root
            parts.pop_back();
        return true;
    }
    while (!part.empty() && part.back() == '.')
        part.pop_back();
    if (part.empty())
        return false;
    parts.push_back(std::move(part));
    return true;
}

std::string joinHost(const std::string& root, const std::vector<std::string>& parts) {
    std::string out = root;
    for (const auto& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

fs::path absoluteFrom(const std::string& cwd, const std::string& path) {
    fs::path p(path);
    if (p.is_relative())
        p = fs::path(cwd) / p;
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : canonical;
}

std::string rootString(const fs::path& path) {
    std::string s = path.string();
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

std::string HostDos::Resolved::host() const {
    std::string dir = joinHost(drive->root, dirs);
    if (name.empty())
        return dir;
    return (dir == "/" ? "" : dir) + "/" + name;
}

HostDos::HostDos(const platform::Environment& env, const std::string& cwd) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        auto value = env.get(std::string("DOS_DRIVE_") + letter);
        if (!value && letter == 'C')
            value = "/";
        if (!value || value->empty())
            continue;
        Drive drive;
        if (value->size() > kReadOnlySuffix.size() &&
            sameDosName(value->substr(value->size() - kReadOnlySuffix.size()), kReadOnlySuffix)) {
            drive.readOnly = true;
            value->resize(value->size() - kReadOnlySuffix.size());
        }
        drive.root = rootString(absoluteFrom(cwd, *value));
        drives_[letter - 'A'] = std::move(drive);
    }
    startIn(rootString(absoluteFrom(cwd, cwd)));
}

void HostDos::startIn(const std::string& here) {
    std::optional<char> best;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        Drive* d = drive(letter);
        if (d == nullptr)
            continue;
        bool inside = d->root.empty() || here == d->root || here.starts_with(d->root + "/");
        if (inside && (!best || d->root.size() > drive(*best)->root.size()))
            best = letter;
    }
    if (!best) {
        // Outside every drive: start at the root of C, or of the first drive.
        for (char letter = 'A'; drive(current_) == nullptr && letter <= 'Z'; ++letter)
            current_ = letter;
        return;
    }
    current_ = *best;
    Drive& d = *drive(current_);
    for (const auto& part : fs::path(here.substr(d.root.size()))) {
        if (part != "/" && !part.empty())
            d.cwd.push_back(part.string());
    }
}

HostDos::Drive* HostDos::drive(char letter) {
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z' || !drives_[letter - 'A'])
        return nullptr;
    return &*drives_[letter - 'A'];
}

HostDos::Resolved HostDos::resolve(std::string_view path) {
    Resolved out;
    DosPath dos = splitDosPath(path);
    // The null device is there on every drive, mapped or not: a run that
    // writes its log to "nul" needs no drive at all.
    if (!dos.parts.empty() && isNullDevice(dos.parts.back())) {
        out.nullDevice = true;
        return out;
    }
    out.drive = drive(dos.drive != 0 ? dos.drive : current_);
    if (out.drive == nullptr) {
        out.error = DosError::InvalidDrive;
        return out;
    }
    if (!isDirectory(joinHost(out.drive->root, {}))) {
        out.error = DosError::NotReady;
        return out;
    }
    std::vector<std::string> parts = dos.absolute ? std::vector<std::string>{} : out.drive->cwd;
    for (auto& part : dos.parts) {
        if (!applyPart(parts, part)) {
            out.error = DosError::PathNotFound;
            return out;
        }
    }
    if (parts.empty())
        return out; // the drive's root
    out.name = parts.back();
    out.given = out.name;
    parts.pop_back();
    for (const auto& part : parts) {
        std::string dir = joinHost(out.drive->root, out.dirs);
        auto host = matchEntry(dir, part);
        if (!host || !isDirectory(dir + "/" + *host)) {
            out.error = DosError::PathNotFound;
            return out;
        }
        out.dirs.push_back(*host);
    }
    if (auto host = matchEntry(joinHost(out.drive->root, out.dirs), out.name))
        out.name = *host;
    return out;
}

DosError HostDos::checkWritable(const Resolved& where) const {
    return where.drive->readOnly ? DosError::WriteProtect : DosError::None;
}

namespace {

// Every mode that writes refuses a symbolic link as the last component
// (O_NOFOLLOW): a link planted where a log or a save goes must not lead the
// write elsewhere. A file written fresh is emptied only once it is known to
// be a regular file, never at open().
struct OpenPlan {
    int flags;
    const char* stdioMode;
    bool writes;
    bool mustExist;
    bool truncate;
};

OpenPlan planFor(platform::FileMode mode) {
    using platform::FileMode;
    switch (mode) {
    case FileMode::Read:
        return {O_RDONLY, "rb", false, true, false};
    case FileMode::Write:
        return {O_WRONLY | O_CREAT | O_NOFOLLOW, "wb", true, false, true};
    case FileMode::Append:
        return {O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, "ab", true, false, false};
    case FileMode::ReadWrite:
        return {O_RDWR | O_NOFOLLOW, "r+b", true, true, false};
    case FileMode::CreateNew:
        break;
    }
    return {O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, "wb", true, false, false};
}

// A regular file, switched back to blocking and emptied when the plan says.
bool settleOpened(int fd, const OpenPlan& plan) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
           ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 &&
           (!plan.truncate || ::ftruncate(fd, 0) == 0);
}

} // namespace

platform::OpenResult HostDos::open(std::string_view path, platform::FileMode mode,
                                   platform::Translation translation) {
    Resolved where = resolve(path);
    if (where.error != DosError::None)
        return {nullptr, where.error};
    if (where.nullDevice)
        return {std::make_unique<NullFile>(), DosError::None};
    std::string host = where.host();
    if (where.name.empty() || isDirectory(host))
        return {nullptr, DosError::AccessDenied};
    OpenPlan plan = planFor(mode);
    if (plan.mustExist && !exists(host))
        return {nullptr, DosError::FileNotFound};
    if (plan.writes && checkWritable(where) != DosError::None)
        return {nullptr, checkWritable(where)};
    // Non-blocking, so that a FIFO without a writer cannot hold the program
    // up; only regular files are files to DOS (a FIFO or a device would
    // hang a read or feed it endless data).
    int fd = ::open(host.c_str(), plan.flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return {nullptr, errorFromErrno(errno, DosError::FileNotFound)};
    if (!settleOpened(fd, plan)) {
        ::close(fd);
        return {nullptr, DosError::AccessDenied};
    }
    std::FILE* file = ::fdopen(fd, plan.stdioMode);
    if (file == nullptr) {
        ::close(fd);
        return {nullptr, DosError::TooManyOpenFiles};
    }
    return {std::make_unique<HostFile>(file, translation), DosError::None};
}

DosError HostDos::remove(std::string_view path) {
    Resolved where = resolve(path);
    if (where.error != DosError::None)
        return where.error;
    // The null device has no drive and no host file: nothing to remove.
    if (where.nullDevice)
        return DosError::AccessDenied;
    std::string host = where.host();
    if (where.name.empty() || isDirectory(host))
        return DosError::AccessDenied;
    if (!exists(host))
        return DosError::FileNotFound;
    if (checkWritable(where) != DosError::None)
        return checkWritable(where);
    if (::unlink(host.c_str()) != 0)
        return errorFromErrno(errno, DosError::FileNotFound);
    return DosError::None;
}

// The checks a rename and a replace share: both names resolve, neither is
// the null device or a directory name, the source exists, and both lie on
// one drive (DOS cannot move a file to another drive).
DosError HostDos::resolveMove(std::string_view from, std::string_view to, Resolved& source,
                              Resolved& target) {
    source = resolve(from);
    if (source.error != DosError::None)
        return source.error;
    target = resolve(to);
    if (target.error != DosError::None)
        return target.error == DosError::FileNotFound ? DosError::PathNotFound : target.error;
    if (source.nullDevice || target.nullDevice || source.name.empty() || target.name.empty())
        return DosError::AccessDenied;
    if (!exists(source.host()))
        return DosError::FileNotFound;
    if (source.drive != target.drive)
        return DosError::AccessDenied;
    return DosError::None;
}

DosError HostDos::rename(std::string_view from, std::string_view to) {
    Resolved source, target;
    if (const DosError error = resolveMove(from, to, source, target); error != DosError::None)
        return error;
    const std::string oldHost = source.host();
    if (checkWritable(source) != DosError::None)
        return checkWritable(source);
    std::string newHost = target.host();
    // DOS never replaces an existing file; a change of case alone is allowed.
    if (exists(newHost)) {
        if (newHost != oldHost)
            return DosError::AccessDenied;
        target.name = target.given;
        newHost = target.host();
    }
    if (std::rename(oldHost.c_str(), newHost.c_str()) != 0)
        return errorFromErrno(errno, DosError::PathNotFound);
    return DosError::None;
}

DosError HostDos::replace(std::string_view from, std::string_view to) {
    Resolved source, target;
    // What was written to the null device has nowhere to go: the save to
    // "nul" is done.
    if (const Resolved sink = resolve(to); sink.nullDevice && resolve(from).nullDevice)
        return DosError::None;
    if (const DosError error = resolveMove(from, to, source, target); error != DosError::None)
        return error;
    const std::string oldHost = source.host();
    if (checkWritable(target) != DosError::None)
        return checkWritable(target);
    std::string newHost = target.host();
    if (isDirectory(newHost))
        return DosError::AccessDenied;
    // One step: the old file stays whole until the new one takes its name.
    if (std::rename(oldHost.c_str(), newHost.c_str()) != 0)
        return errorFromErrno(errno, DosError::PathNotFound);
    return DosError::None;
}

std::optional<std::uint64_t> HostDos::fileSize(std::string_view path) {
    Resolved where = resolve(path);
    if (where.error != DosError::None)
        return std::nullopt;
    if (where.nullDevice)
        return 0;
    std::error_code ec;
    std::string host = where.host();
    if (where.name.empty() || !fs::is_regular_file(host, ec))
        return std::nullopt;
    auto size = fs::file_size(host, ec);
    if (ec)
        return std::nullopt;
    return size;
}

std::vector<platform::DirEntry> HostDos::find(std::string_view pattern) {
    std::vector<platform::DirEntry> out;
    if (pattern.empty() || pattern.back() == '\\' || pattern.back() == '/' || pattern.back() == ':')
        return out; // a directory or drive alone names no file to look for
    Resolved where = resolve(pattern);
    if (where.error != DosError::None || where.nullDevice || where.given.empty())
        return out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(joinHost(where.drive->root, where.dirs), ec)) {
        std::string name = entry.path().filename().string();
        if (!matchDosPattern(where.given, name))
            continue;
        std::error_code statError;
        platform::DirEntry item{name, entry.is_directory(statError), 0};
        if (!item.directory)
            item.size = entry.file_size(statError);
        out.push_back(std::move(item));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
}

bool HostDos::selectDrive(char letter) {
    if (drive(letter) == nullptr)
        return false;
    current_ = static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
    return true;
}

bool HostDos::driveExists(char letter) {
    Drive* d = drive(letter);
    return d != nullptr && isDirectory(joinHost(d->root, {}));
}

std::optional<std::string> HostDos::currentDirectory(char letter) {
    Drive* d = drive(letter);
    if (d == nullptr || !isDirectory(joinHost(d->root, d->cwd)))
        return std::nullopt;
    std::string out;
    for (const auto& part : d->cwd)
        out += "\\" + part;
    return out.empty() ? "\\" : out;
}

DosError HostDos::changeDirectory(std::string_view path) {
    Resolved where = resolve(path);
    if (where.error != DosError::None)
        return where.error;
    if (where.nullDevice || !isDirectory(where.host()))
        return DosError::PathNotFound;
    if (!where.name.empty())
        where.dirs.push_back(where.name);
    where.drive->cwd = std::move(where.dirs);
    return DosError::None;
}

std::optional<std::string> HostDos::hostPath(std::string_view path) {
    Resolved where = resolve(path);
    if (where.error != DosError::None)
        return std::nullopt;
    if (where.nullDevice)
        return std::string("/dev/null");
    return where.host();
}

std::unique_ptr<platform::Dos> makeDos(const platform::Environment& env) {
    std::error_code ec;
    std::string cwd = fs::current_path(ec).string();
    return std::make_unique<HostDos>(env, ec ? std::string("/") : cwd);
}

} // namespace common
