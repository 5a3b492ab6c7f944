#pragma once

#include "core/run_context.h"
#include "fru/fru_field.h"
#include "fru/fru_image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pellam {

// The kinds of non-volatile storage a FRU description can name, in the
// order of their names' table; the value is what a target stores.
enum class NvsType : std::uint8_t {
    ImbDevice = 0,
    Ds1624s = 1,
    At24c02 = 2,
    Processor = 3,
    Slot2Cpu = 4,
    DeviceId = 5,
    MbmcFru = 6,
    MbmcTable = 7,
    PefTable = 8,
    Unknown = 18,
};

inline constexpr std::array<std::string_view, 9> kNvsTypeNames = {
    "IMBDEVICE", "DS1624S",  "AT24C02",    "PROCESSOR", "SLOT2CPU",
    "DEVICE_ID", "MBMC_FRU", "MBMC_TABLE", "PEF_TABLE",
};

// The table entry named `name` (any case), or Unknown.
NvsType nvsTypeFromName(std::string_view name);
// The table's name of a type; "UNKNOWN" for one outside the table.
std::string_view nvsTypeName(NvsType type);

// One FRU inventory device to program or show: the description file that
// feeds it and how the device is reached. Multi-byte values are kept most
// significant byte first, as the description file writes them.
struct FruTarget {
    static constexpr std::size_t kMaxFileName = 64;
    static constexpr std::size_t kAddressSlots = 16;
    static constexpr std::size_t kAreaFlags = 21; // header, 4 areas, 16 MultiRecords

    std::string fileName;
    bool deviceAsFile = false;    // FRUNAME SYSTEM: the device's image is the file image
    bool skipIfDifferent = false; // FRUNAME ... IFDIFFSKIP
    // The whole file is compared (--compare): its MultiRecords are all the
    // records there are to compare, however many that is.
    bool compareWholeFile = false;
    std::array<std::uint8_t, 2> startAddress{0x00, 0x00};
    std::array<std::uint8_t, 2> dataLength{0x01, 0x00};
    NvsType nvsType = NvsType::ImbDevice;
    std::uint8_t controller = 0x20;
    std::uint8_t deviceId = 0x00;
    std::uint8_t lun = 0x00;
    std::uint8_t bus = 0xFF;
    // Device addresses programmed in turn; the first 00h ends the list.
    std::array<std::uint8_t, kAddressSlots> addresses{0x20};
    std::array<std::uint8_t, 2> mbmcSizeAddress{};
    std::uint8_t mbmcSizeData = 0;
    bool headerSelected = false;
    bool internalUseSelected = false;
    // The field lists of the areas a FRUAREA selected; none when not selected.
    std::optional<FruFieldList> chassisFields;
    std::optional<FruFieldList> boardFields;
    std::optional<FruFieldList> productFields;
    std::optional<FruFieldList> multiRecordFields;
    // The pictures of the device address being worked on: as read from the
    // device, and as built from the description file.
    std::unique_ptr<FruImage> deviceImage;
    std::unique_ptr<FruImage> fileImage;
    // Per area: 0 nothing, 1 write, 2 compare, 3 validate.
    std::array<std::uint8_t, kAreaFlags> areaVerification{};
    bool written = false;
};

// The per-area action flags (AreaVerificationFlag): entry 0 the common
// header, 1 internal use, 2 chassis, 3 board, 4 product, 5 to 20 the
// MultiRecord records 1 to 16.
namespace area_flag {
inline constexpr std::uint8_t kNothing = 0;
inline constexpr std::uint8_t kWrite = 1;
inline constexpr std::uint8_t kCompare = 2;
inline constexpr std::uint8_t kValidate = 3;
inline constexpr std::size_t kHeader = 0;
inline constexpr std::size_t kInternalUse = 1;
inline constexpr std::size_t kChassis = 2;
inline constexpr std::size_t kBoard = 3;
inline constexpr std::size_t kProduct = 4;
inline constexpr std::size_t kFirstMultiRecord = 5;
} // namespace area_flag

// Set entry `index` to write, compare or validate; an index beyond the
// table sets nothing and says so on `out`.
void SetAreaWrite(FruTarget& target, std::size_t index, OutputSink& out);
void SetAreaCompare(FruTarget& target, std::size_t index, OutputSink& out);
void SetAreaValidate(FruTarget& target, std::size_t index, OutputSink& out);
bool IsAreaWrite(const FruTarget& target, std::size_t index);
bool IsAreaCompare(const FruTarget& target, std::size_t index);
bool IsAreaValidate(const FruTarget& target, std::size_t index);
void SetAllAreasWrite(FruTarget& target);
void SetAllAreasCompare(FruTarget& target);
// Some MultiRecord entry is write; some is compare or validate.
bool AnyMultiRecordWrite(const FruTarget& target);
bool AnyMultiRecordVerify(const FruTarget& target);

// How the run's record names the device at the target's first address.
FruDeviceId fruDeviceId(const FruTarget& target);

// Records the device at the target's first address as skipped, for `reason`.
void recordSkippedFru(RunContext& run, const FruTarget& target, std::string reason);

// A target at its defaults; on an mBMC the controller and the first device
// address are 84h instead of 20h.
FruTarget defaultFruTarget(const RunContext& run);

} // namespace pellam
