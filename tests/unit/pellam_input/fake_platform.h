/*
 * Provides in-memory fakes for the console platform: a scripted keyboard, a fixed clock, a DOS
 * file layer over a map from path to contents, and the files it opens, all gathered with a run
 * context in Rig. MemoryDos::open creates MemoryFile objects that keep a pointer back to the
 * MemoryDos and read and write its map entry directly. Writes therefore land where contents()
 * reads them. Paths pass through normalise() at each lookup, so different spellings of one path
 * reach one key.
 */
#pragma once

// In-memory stand-ins for the keyboard, the DOS file layer and the clock, so
// that console and file tests need no terminal and no disk.

#include "console/lib_funct.h"
#include "core/output_sink.h"
#include "core/run_context.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/environment.h"
#include "platform/keyboard.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pellam::test {

// US keyboard scan codes of the keys the tests type.
inline platform::KeyWord keyFor(char c) {
    // A key word holds the scan code in its high byte and the character in its low byte; '%'
    // shares the scan code of '5'.
    static const std::map<char, std::uint8_t> kScan = {
        {'a', 0x1E}, {'b', 0x30}, {'c', 0x2E}, {'d', 0x20},  {'e', 0x12}, {'f', 0x21}, {'g', 0x22},
        {'h', 0x23}, {'i', 0x17}, {'j', 0x24}, {'k', 0x25},  {'l', 0x26}, {'m', 0x32}, {'n', 0x31},
        {'o', 0x18}, {'p', 0x19}, {'q', 0x10}, {'r', 0x13},  {'s', 0x1F}, {'t', 0x14}, {'u', 0x16},
        {'v', 0x2F}, {'w', 0x11}, {'x', 0x2D}, {'y', 0x15},  {'z', 0x2C}, {'1', 0x02}, {'2', 0x03},
        {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},  {'7', 0x08}, {'8', 0x09}, {'9', 0x0A},
        {'0', 0x0B}, {' ', 0x39}, {'%', 0x06}, {'\r', 0x1C}, {'-', 0x0C}, {'.', 0x34},
    };
    // The lookup uses the lowercase letter, so 'A' gets the scan code of 'a' but keeps 'A' as its
    // character. Characters not in the table get scan code 0.
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto it = kScan.find(lower);
    const std::uint8_t scan = it == kScan.end() ? 0 : it->second;
    return static_cast<platform::KeyWord>(scan << 8 | static_cast<std::uint8_t>(c));
}

class ScriptedKeyboard final : public platform::Keyboard {
  public:
    // Keys of the run's script, in order.
    void type(std::string_view text) {
        for (const char c : text)
            keys_.push_back(keyFor(c));
    }
    void press(platform::KeyWord key) { keys_.push_back(key); }
    // Keys typed before a prompt flushes the keyboard.
    void typeAhead(std::string_view text) {
        for (const char c : text)
            ahead_.push_back(keyFor(c));
    }

    platform::KeyWord readKey() override {
        // Type-ahead keys are read before the script, as keys already waiting when a prompt starts
        // would be.
        std::deque<platform::KeyWord>& from = ahead_.empty() ? keys_ : ahead_;
        if (!from.empty()) {
            const platform::KeyWord key = from.front();
            from.pop_front();
            return key;
        }
        // A caller that keeps reading after the end of input would hang.
        if (++readsAfterEnd_ > 100)
            throw std::runtime_error("keyboard read forever after the end of input");
        return platform::kEndOfInput;
    }
    // Always true, so a caller that polls never waits.
    bool keyAvailable() override { return true; }
    // Only the type-ahead keys are dropped, so the script survives a flush; each call is counted.
    void flush() override {
        ahead_.clear();
        ++flushes_;
    }

    std::size_t keysLeft() const { return keys_.size() + ahead_.size(); }
    int flushes() const { return flushes_; }

  private:
    std::deque<platform::KeyWord> keys_;
    std::deque<platform::KeyWord> ahead_;
    int readsAfterEnd_ = 0;
    int flushes_ = 0;
};

// Every reading is zero and the local time is an all-zero tm, so code that stamps times gets the
// same value on every run.
class FixedClock final : public platform::Clock {
  public:
    std::uint64_t millis() override { return 0; }
    std::uint64_t micros() override { return 0; }
    void delay(std::uint32_t) override {}
    std::uint32_t secondsSinceMidnight() override { return 0; }
    std::tm localTime() override { return std::tm{}; }
};

// Files kept in memory under normalised DOS paths ("C:\DIR\NAME.EXT"), the
// current directory being C:\. Text translation as DOS does it.
class MemoryDos final : public platform::Dos {
  public:
    // The current directory, "\" or "\DIR\".
    std::string cwd = "\\";

    // For example, with cwd "\" the path "log.tmp" becomes "LOG.TMP" and gets "C:" + "\" + "\" in
    // front, and collapsing the backslashes leaves "C:\LOG.TMP". A rooted "\X" only gets "C:"
    // added, and a path that already names a drive keeps it.
    std::string normalise(std::string_view path) const {
        std::string p;
        for (const char c : path)
            p += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (p.size() < 2 || p[1] != ':')
            p = (p.empty() || p[0] != '\\' ? "C:" + cwd + "\\" : std::string("C:")) + p;
        std::string out;
        for (const char c : p) {
            if (!(c == '\\' && !out.empty() && out.back() == '\\'))
                out += c;
        }
        return out;
    }

    void put(std::string_view path, std::string bytes) {
        files[normalise(path)] = std::move(bytes);
    }
    // A missing file reads as empty, the same as an empty file; exists() tells the two apart.
    std::string contents(std::string_view path) const {
        const auto it = files.find(normalise(path));
        return it == files.end() ? std::string() : it->second;
    }
    bool exists(std::string_view path) const { return files.count(normalise(path)) != 0; }
    // A refused path makes open fail, and a replace() onto it fail too, both with AccessDenied.
    void failOpen(std::string_view path) { refused.insert(normalise(path)); }

    platform::OpenResult open(std::string_view path, platform::FileMode mode,
                              platform::Translation translation) override;
    platform::DosError remove(std::string_view path) override {
        return files.erase(normalise(path)) ? platform::DosError::None
                                            : platform::DosError::FileNotFound;
    }
    // DOS never renames over an existing file; replace() does.
    platform::DosError rename(std::string_view from, std::string_view to) override {
        if (exists(to))
            return platform::DosError::AccessDenied;
        return replace(from, to);
    }
    platform::DosError replace(std::string_view from, std::string_view to) override {
        const auto it = files.find(normalise(from));
        if (it == files.end())
            return platform::DosError::FileNotFound;
        // The source is checked first, so a missing source gives FileNotFound even when the target
        // is refused.
        if (refused.count(normalise(to)) != 0)
            return platform::DosError::AccessDenied;
        // The bytes move to the new key, overwriting any file already there, and the old key is
        // removed.
        std::string bytes = std::move(it->second);
        files.erase(it);
        files[normalise(to)] = std::move(bytes);
        return platform::DosError::None;
    }
    std::optional<std::uint64_t> fileSize(std::string_view path) override {
        const auto it = files.find(normalise(path));
        if (it == files.end())
            return std::nullopt;
        return it->second.size();
    }
    // No directory listing is kept, only drive C exists, and no change of directory can succeed.
    std::vector<platform::DirEntry> find(std::string_view) override { return {}; }
    char currentDrive() override { return 'C'; }
    bool selectDrive(char drive) override { return drive == 'C'; }
    bool driveExists(char drive) override { return drive == 'C'; }
    std::optional<std::string> currentDirectory(char) override { return cwd; }
    platform::DosError changeDirectory(std::string_view) override {
        return platform::DosError::PathNotFound;
    }
    std::optional<std::string> hostPath(std::string_view path) override { return normalise(path); }

    std::map<std::string, std::string> files;
    std::set<std::string> refused;
    bool failWrites = false;
};

class MemoryFile final : public platform::DosFile {
  public:
    MemoryFile(MemoryDos* dos, std::string key, platform::Translation translation, bool writing)
        : dos_(dos), key_(std::move(key)), text_(translation == platform::Translation::Text),
          writing_(writing) {}

    // Reads come from the translated view rather than the raw bytes, limited to what is left after
    // pos_.
    std::size_t read(std::span<std::uint8_t> out) override {
        const std::string& view = readable();
        const std::size_t n = std::min(out.size(), view.size() - std::min(pos_, view.size()));
        std::copy_n(view.begin() + static_cast<std::ptrdiff_t>(pos_), n, out.begin());
        pos_ += n;
        return n;
    }
    bool readLine(std::string& line) override {
        const std::string& view = readable();
        if (pos_ >= view.size())
            return false;
        // The returned line leaves out its '\n', and a last line without one is still returned.
        const auto end = view.find('\n', pos_);
        line = view.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
        pos_ = end == std::string::npos ? view.size() : end + 1;
        return true;
    }
    bool write(std::span<const std::uint8_t> bytes) override {
        if (dos_ == nullptr)
            return true; // the null device swallows everything
        if (dos_->failWrites)
            return false;
        std::string& data = dos_->files[key_];
        // Written at the file position: after a seek the bytes there are
        // overwritten, past the end the file grows.
        const auto put = [&](char c) {
            if (pos_ < data.size())
                data[pos_] = c;
            else
                data += c;
            ++pos_;
        };
        for (const std::uint8_t b : bytes) {
            // In text mode each '\n' is written as "\r\n", so the position advances by two.
            if (text_ && b == '\n')
                put('\r');
            put(static_cast<char>(b));
        }
        return true;
    }
    bool seek(std::uint64_t offset) override {
        // Dropping the cached view makes the next read translate the file's current bytes again.
        cache_.reset();
        pos_ = static_cast<std::size_t>(offset);
        return true;
    }
    // The size counts the raw stored bytes, before any text translation.
    std::uint64_t size() override { return dos_ == nullptr ? 0 : dos_->files[key_].size(); }
    bool close() override { return true; }

  private:
    const std::string& readable() {
        if (!cache_)
            cache_ = translated();
        return *cache_;
    }
    std::string translated() const {
        // A file opened for writing, and the null device, both read as empty.
        if (dos_ == nullptr || writing_)
            return {};
        std::string raw = dos_->files[key_];
        if (!text_)
            return raw;
        std::string out;
        // Text mode stops at the first 1Ah, the DOS end-of-file mark, and drops a '\r' only when a
        // '\n' follows it, so "A\r\nB\r" reads as "A\nB\r".
        for (std::size_t i = 0; i < raw.size() && raw[i] != '\x1A'; ++i) {
            if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
                out += raw[i];
        }
        return out;
    }

    MemoryDos* dos_;
    std::string key_;
    bool text_;
    bool writing_;
    std::size_t pos_ = 0;
    std::optional<std::string> cache_;
};

inline platform::OpenResult MemoryDos::open(std::string_view path, platform::FileMode mode,
                                            platform::Translation translation) {
    platform::OpenResult result;
    std::string lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The null device is matched on the raw name, ignoring case, before normalisation, so only
    // "nul" itself opens it and a path ending in it does not.
    if (lower == "nul") {
        result.file = std::make_unique<MemoryFile>(nullptr, "", translation, true);
        return result;
    }
    const std::string key = normalise(path);
    if (refused.count(key) != 0) {
        result.error = platform::DosError::AccessDenied;
        return result;
    }
    const bool appending = mode == platform::FileMode::Append;
    const bool creating = mode == platform::FileMode::CreateNew;
    const bool writing = mode == platform::FileMode::Write || appending || creating;
    // CreateNew refuses a file that already exists. Write and CreateNew then start the file empty,
    // Append creates it if it is missing, and any other mode needs the file to exist.
    if (creating && files.count(key) != 0) {
        result.error = platform::DosError::FileExists;
        return result;
    }
    if (mode == platform::FileMode::Write || creating)
        files[key].clear();
    else if (appending)
        files[key];
    else if (files.count(key) == 0) {
        result.error = platform::DosError::FileNotFound;
        return result;
    }
    result.file = std::make_unique<MemoryFile>(this, key, translation, writing);
    // Appending starts at the end, so writes go after the existing bytes.
    if (appending)
        result.file->seek(files[key].size());
    return result;
}

// A whole run's worth of fakes with the run context over them.
struct Rig {
    ScriptedKeyboard keyboard;
    MemoryDos dos;
    platform::MapEnvironment env;
    FixedClock clock;
    StringSink out;
    // run is built from the members declared above it, which are initialised first because members
    // follow declaration order; lib likewise needs run to exist first.
    RunContext run{ConsolePlatform{keyboard, dos, env, clock}, out};
    LibFunct lib{run};
};

} // namespace pellam::test
