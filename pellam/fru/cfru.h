#pragma once

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "fru/area_rebuild.h"
#include "fru/field_codec.h"
#include "fru/fru_device_access.h"
#include "fru/fru_prepared.h"
#include "fru/fru_target.h"

#include <array>
#include <cstdint>
#include <list>
#include <string_view>
#include <vector>

namespace pellam {

// The FRU side of one programming run: the chain of FRU targets the script
// (or the command line) names, and the work areas of a field rebuild. It
// speaks to the operator through the run's console services and reaches the
// devices through the transport object it is given.
class CFRU {
  public:
    CFRU(LibFunct& lib, CProto& proto) : lib_(lib), proto_(proto), access_(proto, lib) {}
    CFRU(const CFRU&) = delete;
    CFRU& operator=(const CFRU&) = delete;

    RunContext& run() { return lib_.run(); }
    LibFunct& lib() { return lib_; }
    CProto& proto() { return proto_; }

    // Takes over the targets a script (or the command line) collected; the
    // first becomes current.
    void adoptTargets(std::list<FruTarget> targets);
    // The current target; none before the first is adopted.
    FruTarget* currentTarget() { return current_; }
    void setCurrentTarget(FruTarget& target) { current_ = &target; }
    FruTarget* firstTarget() { return targets_.empty() ? nullptr : &targets_.front(); }
    // The targets in the order they were made (a list: targets never move).
    std::list<FruTarget>& targets() { return targets_; }

    // Byte runs to and from the target's device.
    ErrorCode ReadFruBytes(const FruTarget& target, std::uint16_t offset,
                           std::span<std::uint8_t> buffer, std::uint16_t count) {
        return access_.ReadFruBytes(target, offset, buffer, count);
    }
    std::uint16_t WriteFruBytes(const FruTarget& target, std::uint16_t offset,
                                std::span<const std::uint8_t> bytes) {
        return access_.WriteFruBytes(target, offset, bytes);
    }
    FruDeviceAccess& access() { return access_; }

    // Reads the current target's device into its device image (made when
    // missing). 0 or the first fault, not reported.
    ErrorCode ReadFruDevice();
    // Rebuilds an area of the current target's file image from its fields
    // (nothing to do without a file image). 0 or the first fault.
    ErrorCode RebuildChassisArea();
    ErrorCode RebuildBoardArea();
    ErrorCode RebuildProductArea();
    // Programs the current target at each of its device addresses in turn:
    // reads the device, loads the description file, checks the headers,
    // rebuilds and writes the selected areas, reads back and verifies. 0 or
    // the fault that ended it (reported, except kHeaderAreaDiffers for a
    // target that skips a differing device).
    ErrorCode ProgramFru();
    // The first phase of ProgramFru for the current target: every device
    // address read and its areas made ready (values resolved, the operator
    // asked, the fit checked), kept for CommitPrepared. Nothing is written.
    // 0 or the fault (as ProgramFru's); the addresses prepared before a
    // fault stay kept.
    ErrorCode PrepareFru();
    // Writes and verifies every prepared device in the order prepared, up
    // to the first failure; then forgets them all. 0 or the failure.
    ErrorCode CommitPrepared();
    // Forgets what was prepared, writing nothing.
    void DropPrepared();
    // /FRU: the current target's file (target.fileName) with every area it
    // holds written; `address` (00h: the file's own) becomes the only one.
    ErrorCode ProgramFruFile(std::uint8_t address);
    // Compares or validates what the current target's flags ask for between
    // its device image and its file image. 0 or the last difference found
    // (each reported when found).
    ErrorCode VerifyFruAreas();
    // Shows the current target's device at the address in its first slot:
    // decoded areas, or with /DMP a hex dump. 0 or the code (reported).
    ErrorCode DisplayFru(std::string_view saveName);
    // Writes a FRU backup file back to the current target's device at the
    // address in its first slot, from offset 0, and reads it back. 0 or the
    // code (reported).
    ErrorCode RestoreFruBackup(std::string_view fileName);

    // Resolves one field into the encoded value below.
    ErrorCode ResolveFieldValue(FruField& node, const FieldSlot& fileField,
                                const FieldSlot& deviceField);

    // The encoded bytes of the field value being placed.
    EncodedValue encoded;
    // Every field takes the description file's value, FRUFIELD values are not
    // consulted. Set at the start; the script clears it before each target
    // and programming sets it when the operator agrees to overwrite a
    // differing header.
    bool fileValuesOnly = true;

    // The device gave no image at the last read (its total length was 0).
    bool deviceUnreadable = false;

  private:
    ErrorCode rebuild(ErrorCode (*how)(AreaRebuild&), std::optional<FruFieldList>& fields);

    LibFunct& lib_;
    CProto& proto_;
    FruDeviceAccess access_;
    std::list<FruTarget> targets_;
    FruTarget* current_ = nullptr;
    std::optional<FruFieldList> noFields_;
    std::vector<PreparedFru> prepared_;
};

} // namespace pellam
