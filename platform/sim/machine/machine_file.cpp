#include "sim/machine/machine_file.h"

#include "sim/machine/machine_json.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

// Temporary files are named ".NAME.tmp-XXXXXX" in the file's own directory,
// so that the rename stays within one file system.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::size_t kTempSuffixLength = 6;

struct PathParts {
    std::string directory;
    std::string name;
};

PathParts splitPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string tempPrefix(const PathParts& parts) {
    return "." + parts.name + std::string(kTempInfix);
}

std::string systemError(const std::string& path, const char* what, int code) {
    return path + ": " + what + ": " + std::strerror(code);
}

// A save by another run may replace the file between our open and our lock;
// then the lock is on the old file and we try again with the new one.
// Locks the file now at `file`; messages name it `shown`. Only a regular
// file is a machine file: a FIFO or a device would hang the open or feed
// the reader endless data, so the open does not wait and anything else is
// refused.
int lockFile(const std::string& file, const std::string& shown, std::string& error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = systemError(shown, "cannot open", errno);
            return -1;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            error = shown + ": not a regular file";
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int code = errno;
            ::close(fd);
            error = code == EWOULDBLOCK ? shown + ": in use by another run"
                                        : systemError(shown, "cannot lock", code);
            return -1;
        }
        struct stat current {};
        if (::stat(file.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
            held.st_ino == current.st_ino) {
            return fd;
        }
        ::close(fd);
    }
    error = shown + ": keeps being replaced by another run";
    return -1;
}

// The file a path names: a symbolic link is followed to its target, so that
// a save replaces the target and the link keeps pointing at the board. A
// link to nothing is refused rather than replaced by a plain file.
bool followLinks(const std::string& path, std::string& file, std::string& error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        file = path;
        return true;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        int code = errno;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        error = code == ENOENT ? path + ": symbolic link to " + target + ", which does not exist"
                               : systemError(path, "cannot follow link", code);
        return false;
    }
    file = resolved;
    std::free(resolved);
    return true;
}

bool readAll(int fd, std::string& text) {
    char buffer[65536];
    text.clear();
    for (off_t offset = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A run that died in the middle of a save leaves its temporary file; with
// the lock held no other run can be saving, so such files are stale.
void removeStaleTemps(const PathParts& parts) {
    DIR* dir = ::opendir(parts.directory.c_str());
    if (dir == nullptr) {
        return;
    }
    std::string prefix = tempPrefix(parts);
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + kTempSuffixLength && name.starts_with(prefix)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

void syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives the temporary file the machine file's name. A file this run does
// not hold yet must not exist: link() fails rather than replace a file that
// another run created meanwhile.
bool publish(const std::string& temp, const std::string& path, bool newFile) {
    if (!newFile) {
        return ::rename(temp.c_str(), path.c_str()) == 0;
    }
    if (::link(temp.c_str(), path.c_str()) != 0) {
        return false;
    }
    ::unlink(temp.c_str());
    return true;
}

} // namespace

MachineFile::MachineFile(Key, std::string path, std::string file, int lockFd)
    : path_(std::move(path)), file_(std::move(file)), lockFd_(lockFd) {}

MachineFile::~MachineFile() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

std::unique_ptr<MachineFile> MachineFile::open(const std::string& path, std::string& error) {
    std::string target;
    if (!followLinks(path, target, error)) {
        return nullptr;
    }
    int fd = lockFile(target, path, error);
    if (fd < 0) {
        return nullptr;
    }
    auto file = std::make_unique<MachineFile>(Key(), path, target, fd);
    std::string text;
    if (!readAll(fd, text)) {
        error = systemError(path, "cannot read", errno);
        return nullptr;
    }
    std::string problem;
    if (!machineFromText(text, file->state_, problem)) {
        error = path + ": " + problem;
        return nullptr;
    }
    removeStaleTemps(splitPath(target));
    return file;
}

std::unique_ptr<MachineFile> MachineFile::create(const std::string& path, const MachineState& state,
                                                 std::string& error) {
    std::string target;
    if (!followLinks(path, target, error)) {
        return nullptr;
    }
    int fd = -1;
    if (::access(target.c_str(), F_OK) == 0) {
        fd = lockFile(target, path, error);
        if (fd < 0) {
            return nullptr;
        }
    }
    auto file = std::make_unique<MachineFile>(Key(), path, target, fd);
    file->state_ = state;
    if (!file->save(error)) {
        return nullptr;
    }
    return file;
}

std::unique_ptr<MachineFile> MachineFile::openOrCreate(const std::string& path,
                                                       const MachineState& initial, bool& created,
                                                       std::string& error) {
    created = false;
    auto file = open(path, error);
    if (file || ::access(path.c_str(), F_OK) == 0) {
        return file;
    }
    std::string createError;
    file = create(path, initial, createError);
    if (file) {
        created = true;
        error.clear();
        return file;
    }
    if (::access(path.c_str(), F_OK) == 0) {
        return open(path, error); // another run created it first: use theirs
    }
    error = createError;
    return nullptr;
}

bool MachineFile::save(std::string& error) {
    PathParts parts = splitPath(file_);
    std::string temp =
        parts.directory + "/" + tempPrefix(parts) + std::string(kTempSuffixLength, 'X');
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = systemError(path_, "cannot save", errno);
        return false;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    struct stat old {};
    if (lockFd_ >= 0 && ::fstat(lockFd_, &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    // Locked before it takes the file's name, so that no other run can slip in.
    bool ok = ::flock(fd, LOCK_EX) == 0 && writeAll(fd, machineToText(state_)) &&
              ::fsync(fd) == 0 && publish(temp, file_, lockFd_ < 0);
    if (!ok) {
        int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        error = systemError(path_, "cannot save", code);
        return false;
    }
    syncDirectory(parts.directory);
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
    lockFd_ = fd;
    return true;
}

} // namespace sim
