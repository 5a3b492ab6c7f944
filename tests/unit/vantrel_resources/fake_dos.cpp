/*
 * Implements FakeDos::open with two private file kinds: a reader over its own copy of the stored
 * bytes, and a writer that gathers bytes and commits them back to its FakeDos. In text mode the
 * reader cuts at Ctrl-Z and drops each CR that comes before an LF, while the writer puts a CR
 * before each LF. The writer commits after every write and again on close, so the stored file
 * always matches what has been written so far, unless failClose keeps it empty.
 */
#include "fake_dos.h"

#include <cstring>

namespace vantrel::test {

namespace {

class ReadFile final : public platform::DosFile {
  public:
    ReadFile(std::string bytes, bool text) : bytes_(std::move(bytes)) {
        if (!text)
            return;
        // Everything from the first Ctrl-Z on is dropped before CR LF handling.
        const auto ctrlZ = bytes_.find('\x1A');
        if (ctrlZ != std::string::npos)
            bytes_.resize(ctrlZ);
        std::string plain;
        // Only a CR followed by LF is removed, so a lone CR is kept: "a\r\nb\r" becomes "a\nb\r".
        for (std::size_t i = 0; i < bytes_.size(); ++i)
            if (!(bytes_[i] == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n'))
                plain.push_back(bytes_[i]);
        bytes_ = plain;
    }
    std::size_t read(std::span<std::uint8_t> out) override {
        // Clamped to the bytes left; seek never moves pos_ past the end, so the subtraction cannot
        // wrap.
        const std::size_t n = std::min(out.size(), bytes_.size() - pos_);
        std::memcpy(out.data(), bytes_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    // Returns each line without its LF; a last line without LF is returned as well, and "x\n"
    // gives only "x" before false.
    bool readLine(std::string& line) override {
        if (pos_ >= bytes_.size())
            return false;
        const auto end = bytes_.find('\n', pos_);
        line = bytes_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
        pos_ = end == std::string::npos ? bytes_.size() : end + 1;
        return true;
    }
    bool write(std::span<const std::uint8_t>) override { return false; }
    bool seek(std::uint64_t offset) override {
        // Seeking past the end lands at the end and still reports success.
        pos_ = std::min<std::size_t>(offset, bytes_.size());
        return true;
    }
    std::uint64_t size() override { return bytes_.size(); }
    bool close() override { return true; }

  private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

class WriteFile final : public platform::DosFile {
  public:
    WriteFile(FakeDos& dos, std::string name, bool text)
        : dos_(dos), name_(std::move(name)), text_(text) {}
    // Closing from the destructor commits the data even when the code under test never calls
    // close().
    ~WriteFile() override { close(); }
    std::size_t read(std::span<std::uint8_t>) override { return 0; }
    bool readLine(std::string&) override { return false; }
    bool write(std::span<const std::uint8_t> bytes) override {
        for (std::uint8_t b : bytes) {
            if (text_ && b == '\n')
                bytes_.push_back('\r');
            bytes_.push_back(static_cast<char>(b));
        }
        // While failClose is set the stored file is emptied instead, so the written data never
        // lands.
        dos_.commit(name_, dos_.failClose ? std::string() : bytes_);
        return true;
    }
    bool seek(std::uint64_t) override { return false; }
    std::uint64_t size() override { return bytes_.size(); }
    // A second close does not commit again; it only reports whether failClose is set.
    bool close() override {
        if (closed_)
            return !dos_.failClose;
        closed_ = true;
        // With failClose set nothing is committed, and the file keeps the empty contents written
        // by open() and write().
        if (dos_.failClose)
            return false;
        dos_.commit(name_, bytes_);
        return true;
    }

  private:
    FakeDos& dos_;
    std::string name_;
    bool text_;
    std::string bytes_;
    bool closed_ = false;
};

} // namespace

platform::OpenResult FakeDos::open(std::string_view path, platform::FileMode mode,
                                   platform::Translation translation) {
    const bool text = translation == platform::Translation::Text;
    if (mode == platform::FileMode::Read) {
        // Names are looked up without regard to case, and the reader gets its own copy of the
        // bytes.
        auto it = files_.find(key(path));
        if (it == files_.end())
            return {nullptr, platform::DosError::FileNotFound};
        return {std::make_unique<ReadFile>(it->second.bytes, text), platform::DosError::None};
    }
    const bool createNew = mode == platform::FileMode::CreateNew;
    // Only Write and CreateNew may write; every other mode, or a set failOpenForWrite, gives
    // AccessDenied.
    if ((mode != platform::FileMode::Write && !createNew) || failOpenForWrite)
        return {nullptr, platform::DosError::AccessDenied};
    if (createNew && has(std::string(path)))
        return {nullptr, platform::DosError::FileExists};
    // The name is created or emptied at once, so it exists with no bytes before anything is
    // written.
    put(std::string(path), "");
    return {std::make_unique<WriteFile>(*this, std::string(path), text), platform::DosError::None};
}

} // namespace vantrel::test
