#pragma once

#include "platform/bios.h"
#include "platform/dos.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vantrel::screen::test {

// An in-memory DOS: drives with directories and files, a write-protect and
// a not-ready flag per drive, and a failure to force on file creation.
class FakeDos : public platform::Dos {
  public:
    struct Drive {
        bool writeProtected = false;
        bool notReady = false;
        // Error for every file creation on the drive (None: creation works).
        platform::DosError createError = platform::DosError::None;
    };

    void addDrive(char letter) { addDrive(letter, Drive{false, false, platform::DosError::None}); }
    void addDrive(char letter, Drive drive);
    // Adds a directory or file by its full path ("C:\LOGS", "C:\LOGS\A.SEL"),
    // the directories above it included.
    void addDirectory(const std::string& path);
    void addFile(const std::string& path, std::string content = {});
    bool exists(const std::string& path) const;
    // Every path ever created with CreateNew, in order.
    const std::vector<std::string>& created() const { return created_; }

    platform::OpenResult open(std::string_view path, platform::FileMode mode,
                              platform::Translation translation) override;
    platform::DosError remove(std::string_view path) override;
    platform::DosError rename(std::string_view from, std::string_view to) override;
    std::optional<std::uint64_t> fileSize(std::string_view path) override;
    std::vector<platform::DirEntry> find(std::string_view pattern) override;
    char currentDrive() override { return current_; }
    bool selectDrive(char drive) override;
    // A drive that is not ready can be selected but does not exist.
    bool driveExists(char drive) override {
        return drives_.count(drive) != 0 && !drives_.at(drive).notReady;
    }
    // Every drive selection, in order.
    std::vector<char> selections;
    std::optional<std::string> currentDirectory(char drive) override;
    platform::DosError changeDirectory(std::string_view path) override;
    std::optional<std::string> hostPath(std::string_view path) override;

    // The current directory as "\" or "\DIR"; none makes it unknown.
    std::optional<std::string> currentDir = "\\";

  private:
    struct Node {
        std::string name;
        bool directory = false;
        std::string content;
    };

    // "C:\DIR\NAME" in upper case, from a DOS path relative to the current drive and directory.
    std::string key(std::string_view path) const;
    static std::string parentKey(const std::string& key);

    std::map<char, Drive> drives_;
    std::map<std::string, Node> nodes_;
    std::vector<std::string> created_;
    char current_ = 'C';
};

// A BIOS of which only the equipment word is used.
class FakeBios : public platform::Bios {
  public:
    explicit FakeBios(std::uint16_t equipment) : equipment_(equipment) {}
    platform::PciBiosWord pciReadConfigWord(std::uint8_t, std::uint8_t, std::uint8_t,
                                            std::uint8_t) override {
        return {0x81, 0};
    }
    std::uint16_t pnpGetSmbiosInfo(const platform::PnpEntry&, platform::PnpSmbiosInfo&) override {
        return platform::kPnpUnknownFunction;
    }
    std::uint16_t pnpGetSmbiosStructure(const platform::PnpEntry&, std::uint16_t&,
                                        std::vector<std::uint8_t>&, std::uint16_t) override {
        return platform::kPnpUnknownFunction;
    }
    std::uint16_t equipmentWord() override { return equipment_; }

  private:
    std::uint16_t equipment_;
};

// Equipment words: diskettes present (bit 0) and their count - 1 (bits 7-6).
inline constexpr std::uint16_t kNoDiskette = 0x0000;
inline constexpr std::uint16_t kOneDiskette = 0x0001;
inline constexpr std::uint16_t kTwoDiskettes = 0x0041;

} // namespace vantrel::screen::test
