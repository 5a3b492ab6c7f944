#pragma once

#include "platform/dos.h"

#include <cstdio>
#include <memory>

namespace common {

// An open host file with DOS text translation done here (the host C library
// does none): reading turns CR LF into LF, keeps a lone CR and stops at the
// first Ctrl-Z; writing turns LF into CR LF. Offsets are raw file offsets.
class HostFile final : public platform::DosFile {
  public:
    HostFile(std::FILE* file, platform::Translation translation);
    ~HostFile() override;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    std::size_t read(std::span<std::uint8_t> out) override;
    bool readLine(std::string& line) override;
    bool write(std::span<const std::uint8_t> bytes) override;
    using platform::DosFile::write;
    bool seek(std::uint64_t offset) override;
    std::uint64_t size() override;
    bool close() override;
    bool sync() override;

  private:
    // Next byte after translation, or EOF.
    int next();
    // The C library needs a seek between reading and writing one stream.
    enum class Direction { None, Reading, Writing };
    void turnTo(Direction direction);

    std::FILE* file_;
    bool text_;
    bool textEnded_ = false; // Ctrl-Z seen
    bool failed_ = false;    // a write failed
    Direction direction_ = Direction::None;
};

// The null device: reads nothing, swallows every write.
class NullFile final : public platform::DosFile {
  public:
    std::size_t read(std::span<std::uint8_t>) override { return 0; }
    bool readLine(std::string&) override { return false; }
    bool write(std::span<const std::uint8_t>) override { return true; }
    using platform::DosFile::write;
    bool seek(std::uint64_t) override { return true; }
    std::uint64_t size() override { return 0; }
    bool close() override { return true; }
};

} // namespace common
