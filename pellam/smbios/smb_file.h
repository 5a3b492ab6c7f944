#pragma once

#include "console/lib_funct.h"
#include "platform/bios.h"
#include "platform/physical_memory.h"
#include "smbios/smbios_structure.h"

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// The "_SM_" entry point, as copied out of the F segment.
struct SmbiosEntryPoint {
    static constexpr std::size_t kSize = 31;
    std::array<std::uint8_t, kSize> bytes{};
    std::uint32_t anchorAddress = 0;  // where "_SM_" was found
    std::uint16_t tableLength = 0;    // bytes, offset 16h
    std::uint32_t tableAddress = 0;   // physical, offset 18h
    std::uint16_t structureCount = 0; // offset 1Ch
};

// The structure table found through the entry point, readable for as long as
// this object lives (a table above the first megabyte stays mapped).
class SmbiosTable {
  public:
    SmbiosTable(const SmbiosEntryPoint& entry, std::vector<std::uint8_t> copy)
        : entry_(entry), copy_(std::move(copy)) {}
    SmbiosTable(const SmbiosEntryPoint& entry, std::unique_ptr<platform::MappedRange> mapped)
        : entry_(entry), mapped_(std::move(mapped)) {}

    const SmbiosEntryPoint& entry() const { return entry_; }
    std::span<const std::uint8_t> bytes() const {
        return mapped_ ? mapped_->bytes().first(
                             std::min<std::size_t>(mapped_->bytes().size(), entry_.tableLength))
                       : std::span<const std::uint8_t>(copy_);
    }

  private:
    SmbiosEntryPoint entry_;
    std::vector<std::uint8_t> copy_;
    std::unique_ptr<platform::MappedRange> mapped_;
};

// The PnP BIOS SMBIOS functions.
enum class PnpFunction : std::uint8_t {
    GetSmbiosInformation = 0x50,
    GetSmbiosStructure = 0x51,
};

// Return code of a PnP BIOS call when no "$PnP" installation structure exists.
inline constexpr std::uint16_t kPnpNoInterface = 0xFF;

// Arguments and results of one PnP BIOS SMBIOS call.
struct PnpArguments {
    platform::PnpSmbiosInfo info;        // 50h: filled in
    std::uint16_t handle = 0;            // 51h: the structure wanted; then the next one
    std::vector<std::uint8_t> structure; // 51h: the structure fetched
    std::uint16_t selector = 0;          // 51h: storage base shifted right by 4
};

// How an OEM string is compared with the text looked for (case-sensitive).
enum class OemMatch : std::uint8_t { Exact, Substring };

// Outcome of a probe query: a code (0, or the query's failure code, not
// reported) and whether the thing looked for was found.
struct ProbeAnswer {
    ErrorCode code = ErrorCode::kSuccess;
    bool found = false;
};

// What the processor query returns for one processor.
struct ProcessorInfo {
    std::string typeTag;          // "P<n>_<bits 11-4 of the ID, 2 hex digits>"
    std::string speedTag;         // "P<n>_<value at 1Ah, 4 or more decimal digits>"
    std::uint8_t idBits11To4 = 0; // family and model of the processor ID
    std::uint8_t idBits7To0 = 0;  // model and stepping
    std::uint8_t family = 0;      // SMBIOS processor family byte
    std::uint32_t id = 0;         // the processor ID's first 32 bits (offset 08h)
};

// The BIOS version string and its form cut at the first ".".
struct BiosVersionAnswer {
    ErrorCode code = ErrorCode::kSuccess; // kSmbiosInfoFailed when type 0 or its string is missing
    bool found = false;
    std::string version;
    std::string cut;
};

// SMBIOS access: the structure table through the "_SM_" entry point, the
// PnP BIOS SMBIOS functions, the system/board/chassis display and the queries
// behind the script's probes.
class SMBFile {
  public:
    SMBFile(LibFunct& lib, platform::PhysicalMemory& memory, platform::Bios& bios)
        : lib_(lib), memory_(memory), bios_(bios) {}
    SMBFile(const SMBFile&) = delete;
    SMBFile& operator=(const SMBFile&) = delete;

    RunContext& run() { return lib_.run(); }

    // The entry point and its table, or none (no anchor, or the table could
    // not be read). Prints nothing.
    std::optional<SmbiosTable> locateSmbiosTable();
    // The next structure of `type` after `previous` (or the first one).
    static std::optional<SmbiosStructure> findStructure(const SmbiosTable& table, std::uint8_t type,
                                                        const SmbiosStructure* previous = nullptr);
    static std::string smbiosString(const SmbiosStructure& structure, std::uint8_t number) {
        return structure.string(number);
    }

    // The "$PnP" installation structure (searched once, the first hit kept).
    std::optional<platform::PnpEntry> findPnpEntry();
    // Calls a PnP BIOS SMBIOS function; the BIOS's return code, 0 = success.
    std::uint16_t pnpBiosCall(PnpFunction function, PnpArguments& args);

    // The display of the system, board and chassis information; 0, or the
    // code already reported (kSmbiosInfoFailed, kSmbiosStructureFailed, kInsufficientMemory) for
    // the BIOS path.
    ErrorCode displaySmbiosFromTable();
    ErrorCode displaySmbiosFromBios();
    // Chooses the display by the new-format mode.
    ErrorCode displaySmbios();

    // Probe queries over the table. Each prints "Unable to locate the SM BIOS
    // table information" when there is no table and then finds nothing.
    ProbeAnswer queryOemString(std::string_view text, OemMatch match);
    ProbeAnswer queryMemorySize(std::uint32_t minimumSize);
    ProbeAnswer queryBaseboardName(std::string_view name);
    std::optional<ProcessorInfo> queryProcessor(std::uint8_t index);
    bool queryL3Cache();
    BiosVersionAnswer queryBiosVersion();

  private:
    std::optional<SmbiosTable> tableOrMessage();
    std::optional<SmbiosTable> mapTable(const SmbiosEntryPoint& entry);
    ErrorCode showBlock(const SmbiosStructure& structure, const std::array<std::string, 4>& text);
    ErrorCode fetchAndShowAll(PnpArguments& args);
    // --json: the structures shown, written as one object when the display ends.
    void writeJson(std::string_view source, bool tableFound);

    std::vector<nlohmann::ordered_json> jsonBlocks_;

    LibFunct& lib_;
    platform::PhysicalMemory& memory_;
    platform::Bios& bios_;
    bool pnpSearched_ = false;
    std::optional<platform::PnpEntry> pnpEntry_;
};

// The /D SMB mode's work: creates the SMBIOS object for the run (traced with
// /MA), shows the table or the BIOS path's information, and releases it.
enum class SmbiosSource { Table, Bios };
ErrorCode runSmbiosDisplay(LibFunct& lib, platform::PhysicalMemory& memory, platform::Bios& bios,
                           SmbiosSource source);

} // namespace pellam
