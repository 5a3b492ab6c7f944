// Programming a FRU target in two phases. Preparing, for each device
// address: read the device, load the description file, check that the two
// belong together, rebuild the selected areas (every field value resolved,
// the operator asked) and check that they fit the device. Committing, once
// every device of the run is prepared: write the areas, read back and
// verify. Nothing is written while a value is still missing.
#include "console/lib_funct.h"
#include "core/ipmi_numbers.h"
#include "core/scratch_buffer.h"
#include "core/text_case.h"
#include "core/text_format.h"
#include "fru/cfru.h"
#include "fru/fru_backup.h"
#include "fru/fru_file.h"
#include "fru/fru_prepared.h"
#include "fru/multi_record_list.h"
#include "ipmi/fru_commands.h"
#include "mbmc/mbmc_access.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace pellam {
namespace {

// These buses mark a target as the BMC's own FRU or the mBMC's FRU in deviceChecks, inventorySize
// and the mBMC size step.
constexpr std::uint8_t kBmcBus = ipmi::kOwnFruBus;
constexpr std::uint8_t kMbmcFruBus = ipmi::kIpmbBus;
using ipmi::kBmcAddress;
using ipmi::kMbmcAddress;

constexpr std::string_view kHeaderQuestion =
    "The FRU header area is different from the FRU file you are trying to program.\n"
    "Note: Only the FRU file data is programmed. You will need to re-run the\n"
    "package in order to modify any of the FRU field information.\n"
    "Would you like to program the file data over the existing FRU data? [Y/N] ";

// One entry per information area: its kind, its index into the area flags, its common-header slot,
// the console line, the dump title, the CFRU member that rebuilds it, and the target's field list
// whose presence selects it.
struct InfoLoad {
    InfoAreaKind kind;
    std::size_t flag;
    std::size_t headerSlot;
    std::string_view loading;
    std::string_view title;
    ErrorCode (CFRU::*rebuild)();
    std::optional<FruFieldList> FruTarget::*fields;
};

// This order is the order the areas are staged, and so the order they are written.
constexpr std::array<InfoLoad, 3> kInfoLoads = {{
    {InfoAreaKind::Chassis, area_flag::kChassis, fru_header::kChassis, "Loading Chassis Area\n",
     "Chassis Area", &CFRU::RebuildChassisArea, &FruTarget::chassisFields},
    {InfoAreaKind::Board, area_flag::kBoard, fru_header::kBoard, "Loading Board Area\n",
     "Board Area", &CFRU::RebuildBoardArea, &FruTarget::boardFields},
    {InfoAreaKind::Product, area_flag::kProduct, fru_header::kProduct, "Loading Product Area\n",
     "Product Area", &CFRU::RebuildProductArea, &FruTarget::productFields},
}};

// The area's name, as its dump title starts.
std::string areaName(const std::string& title) {
    // "Board Area (FSA 8, Ver 1, Len 64)" gives "Board Area"; a title without " (" comes back
    // whole, because find returns npos and substr then takes everything.
    return title.substr(0, title.find(" ("));
}

std::string areaTitle(std::string_view name, unsigned offset, unsigned version, unsigned length) {
    return formatText("%s (FSA %d, Ver %d, Len %d)", std::string(name).c_str(), offset, version,
                      length);
}

// Binds one CFRU and one target for the two calls, prepare and then commit. Between the calls the
// target's images live in the PreparedFru, moved out at the end of prepare and back in at the
// start of commit. staged_ points at the unit's area list only while prepare runs.
class Programmer {
  public:
    Programmer(CFRU& fru, FruTarget& target)
        : fru_(fru), lib_(fru.lib()), run_(fru.run()), target_(target) {}

    // Reads the device at the target's first address and makes every area
    // ready; nothing is written. 0, or the code (reported, except a
    // differing header of a target that skips such devices).
    ErrorCode prepare(PreparedFru& unit);
    // Writes the prepared areas, reads back and verifies.
    ErrorCode commit(PreparedFru& unit);
    // True when the header or internal-use area is selected or any field list is present;
    // PrepareFru skips addresses without any of these.
    bool anyArea() const {
        return target_.headerSelected || target_.internalUseSelected || target_.chassisFields ||
               target_.boardFields || target_.productFields || target_.multiRecordFields;
    }
    void sayDevice() {
        lib_.say(formatText("FRU %s on bus %02Xh, Device ID %02Xh, IPMB address %02Xh, LUN %02X\n",
                            std::string(nvsTypeName(target_.nvsType)).c_str(), target_.bus,
                            target_.deviceId, target_.addresses[0], target_.lun));
    }

  private:
    TargetRecord& record() { return run_.record.at(record_); }
    FruImage& file() { return *target_.fileImage; }
    FruImage& device() { return *target_.deviceImage; }
    void logOnly(std::string_view text) {
        if (run_.runLog)
            run_.runLog->write(text);
    }
    // The loading line is kept only for areas that are written, so writeAreas prints nothing for
    // areas that are only compared; the bytes are copied, so later changes to the image do not
    // reach what was staged.
    void stage(std::string_view loading, std::string title, unsigned offset,
               std::span<const std::uint8_t> bytes, bool write) {
        staged_->push_back(AreaWrite{write ? std::string(loading) : std::string(), std::move(title),
                                     static_cast<std::uint16_t>(offset),
                                     std::vector<std::uint8_t>(bytes.begin(), bytes.end()), write});
    }

    ErrorCode readDevice();
    ErrorCode buildFileImage();
    ErrorCode deviceChecks();
    ErrorCode tellMbmcSize();
    ErrorCode headerCheck();
    bool headersDiffer();
    ErrorCode askOverwrite();
    ErrorCode buildAreas();
    void buildHeader();
    void buildInternalUse();
    ErrorCode buildInfoArea(const InfoLoad& load);
    ErrorCode buildMultiRecords();
    ErrorCode checkFit(const PreparedFru& unit);
    ErrorCode inventorySize(std::size_t& size);
    ErrorCode failPrepare(ErrorCode fault, bool reported);
    ErrorCode failWrite(ErrorCode fault);
    ErrorCode writeAreas(const PreparedFru& unit);
    ErrorCode backUp(const PreparedFru& unit, std::vector<std::uint8_t>& old, std::string& name);
    void restore(std::span<const std::uint8_t> old, const std::string& name);
    ErrorCode verify();
    bool verifiedAreaDamaged();

    CFRU& fru_;
    LibFunct& lib_;
    RunContext& run_;
    FruTarget& target_;
    std::vector<AreaWrite>* staged_ = nullptr;
    std::size_t record_ = 0;
};

// Always returns success: a read failure is reported and preparing goes on. deviceUnreadable then
// tells headerCheck that no header can be trusted.
ErrorCode Programmer::readDevice() {
    const ErrorCode read = fru_.ReadFruDevice();
    if (read != ErrorCode::kSuccess) {
        run_.errors.report(read, true);
        // Only damaged areas: the rest of the device, the board's
        // manufacturing date among it, is kept as read.
        if (read != device().firstAreaFault())
            device().totalLength = 0;
    }
    fru_.deviceUnreadable = device().totalLength == 0;
    return ErrorCode::kSuccess;
}

// With deviceAsFile the file image is a copy of the device image, so the headers match and nothing
// needs loading. kAlreadyReported is passed up without a second report.
ErrorCode Programmer::buildFileImage() {
    if (target_.deviceAsFile) {
        *target_.fileImage = device();
        return ErrorCode::kSuccess;
    }
    const ErrorCode loaded = LoadFruFileAreas(lib_, target_, file());
    if (loaded == ErrorCode::kSuccess || loaded == ErrorCode::kAlreadyReported)
        return loaded;
    return run_.report(loaded);
}

// A device on the BMC's own bus must be at the BMC address, and an mBMC FRU on its bus at the mBMC
// address; any other address is refused before anything is built.
ErrorCode Programmer::deviceChecks() {
    const std::uint8_t address = target_.addresses[0];
    if (target_.nvsType == NvsType::ImbDevice && target_.bus == kBmcBus && address != kBmcAddress)
        return run_.report(ErrorCode::kInvalidFruAddress);
    if (target_.nvsType == NvsType::MbmcFru && target_.bus == kMbmcFruBus &&
        address != kMbmcAddress)
        return run_.report(ErrorCode::kInvalidFruAddress);
    return ErrorCode::kSuccess;
}

// The mBMC learns the FRU's size from one byte of its memory, written while
// its protection is open.
ErrorCode Programmer::tellMbmcSize() {
    // Once unlocking works, the mBMC is relocked whatever the write did. A write error takes
    // precedence over a relock error, and every failure is reported as kBmcFlashFailed. The memory
    // address is big-endian: bytes 12h, 34h give 1234h.
    ErrorCode result = unlockMbmc(fru_.proto(), lib_);
    if (result == ErrorCode::kSuccess) {
        std::array<std::uint8_t, 1> size{target_.mbmcSizeData};
        std::uint8_t completionCode = 0;
        const auto address = static_cast<std::uint16_t>(target_.mbmcSizeAddress[0] << 8 |
                                                        target_.mbmcSizeAddress[1]);
        result = mbmcMemoryAccess(fru_.proto(), address, size, MemoryAccess::Write, 1,
                                  completionCode, ReadBack::Whole);
        const ErrorCode relocked = relockMbmc(fru_.proto());
        if (result == ErrorCode::kSuccess)
            result = relocked;
    }
    return result == ErrorCode::kSuccess ? result : run_.report(ErrorCode::kBmcFlashFailed);
}

// Bytes from the version through the product offset must match one by one, and the pad byte is not
// looked at. The last two count as a difference only when one of them matches and the other does
// not; when both differ, this comparison reports no difference.
bool Programmer::headersDiffer() {
    const auto& d = device().header;
    const auto& f = file().header;
    for (std::size_t i = 0; i <= fru_header::kProduct; ++i) {
        if (d[i] != f[i])
            return true;
    }
    const bool sameMulti = d[fru_header::kMultiRecord] == f[fru_header::kMultiRecord];
    const bool sameSum = d[fru_header::kChecksum] == f[fru_header::kChecksum];
    return sameMulti != sameSum;
}

// Y sets the file-values-only flag; N ends the target (quietly when it
// skips differing devices). Keys other than Y and N are passed over; the
// end of the input counts as N.
ErrorCode Programmer::askOverwrite() {
    lib_.print(kHeaderQuestion);
    char answer = 0;
    // Keys other than Y or N (after taking the low byte and uppercasing) leave answer at 0 and the
    // loop waits for another key.
    while (answer == 0) {
        const platform::KeyWord key = run_.keyboard.readKey();
        if (key == platform::kEndOfInput || key == keys::kCtrlC) {
            answer = 'N';
            break;
        }
        const char c = upperAscii(static_cast<char>(key & 0xFF));
        if (c == 'Y' || c == 'N')
            answer = c;
    }
    lib_.print("\n");
    if (answer == 'Y') {
        fru_.fileValuesOnly = true;
        return ErrorCode::kSuccess;
    }
    if (target_.skipIfDifferent)
        return ErrorCode::kHeaderAreaDiffers;
    return run_.report(ErrorCode::kHeaderAreaDiffers);
}

// With the header selected, a difference only leads to the question, and not when file values only
// was already chosen. Without it, bytes up to the MultiRecord offset and the checksum must match,
// and the device must be readable; otherwise the target fails with no question asked.
ErrorCode Programmer::headerCheck() {
    if (target_.headerSelected) {
        if (!fru_.fileValuesOnly && headersDiffer())
            return askOverwrite();
        return ErrorCode::kSuccess;
    }
    const auto& d = device().header;
    const auto& f = file().header;
    const bool differ = !std::equal(d.begin(), d.begin() + fru_header::kMultiRecord, f.begin()) ||
                        d[fru_header::kChecksum] != f[fru_header::kChecksum];
    if (fru_.deviceUnreadable || differ)
        return run_.report(ErrorCode::kHeaderAreaDiffers);
    return ErrorCode::kSuccess;
}

// Always staged at offset 0 when the header is selected, so the run log shows it; it is only
// written when its area flag says write.
void Programmer::buildHeader() {
    stage("Loading Common Header Area\n", areaTitle("Common Header Area", 0, 0, fru_header::kSize),
          0, file().header, IsAreaWrite(target_, area_flag::kHeader));
}

void Programmer::buildInternalUse() {
    const bool write = IsAreaWrite(target_, area_flag::kInternalUse);
    // With offset 0 the file has no internal-use area: an entry with no title, no bytes and write
    // false prints the loading line but is never dumped or sent to the device.
    const std::uint8_t units = file().header[fru_header::kInternalUse];
    if (units == 0) {
        // Nothing to write; the line still tells the area was taken.
        if (write)
            staged_->push_back(AreaWrite{"Loading Internal Use Area\n", {}, 0, {}, false});
        return;
    }
    const auto bytes = std::span(file().internalUse).first(file().internalUseLength);
    const unsigned offset = units * kAreaUnit;
    stage("Loading Internal Use Area\n",
          areaTitle("Internal Information Area", offset, file().internalUse[0] & 0x0F,
                    file().internalUseLength),
          offset, bytes, write);
}

ErrorCode Programmer::buildInfoArea(const InfoLoad& load) {
    const bool write = IsAreaWrite(target_, load.flag);
    if (file().areaLength(load.kind) == 0)
        return write ? ErrorCode::kAreaNotPresent : ErrorCode::kSuccess;
    if (const ErrorCode rebuilt = (fru_.*load.rebuild)(); rebuilt != ErrorCode::kSuccess)
        return rebuilt;
    const InfoArea& area = file().area(load.kind);
    const std::uint16_t length = file().areaLength(load.kind);
    const unsigned offset = file().header[load.headerSlot] * kAreaUnit;
    stage(load.loading, areaTitle(load.title, offset, area.raw[0] & 0x0F, length), offset,
          std::span(area.raw).first(length), write);
    return ErrorCode::kSuccess;
}

// The records are placed one after the other from the area's offset. From
// the first record written on, every record is written again, so that the
// records after a changed one follow it.
ErrorCode Programmer::buildMultiRecords() {
    // The merge runs only when some record is to be written, and it sets takenFromFile; otherwise
    // the file's records are staged as loaded.
    const bool anyWrite = AnyMultiRecordWrite(target_);
    bool takenFromFile = false;
    if (anyWrite) {
        if (const ErrorCode built = MergeMultiRecordList(lib_, target_, fru_.fileValuesOnly, file(),
                                                         device(), takenFromFile);
            built != ErrorCode::kSuccess)
            return built;
    }
    const CMultiRecordAreaList& records = file().multiRecords;
    // Records with no MultiRecord offset in the file header have nowhere to go; this is an error
    // only when something was to be written.
    if (records.count() > 0 && file().header[fru_header::kMultiRecord] == 0)
        return anyWrite ? ErrorCode::kAreaNotPresent : ErrorCode::kSuccess;
    std::size_t at = file().header[fru_header::kMultiRecord] * kAreaUnit;
    bool rewriting = false;
    for (std::size_t i = 0; i < records.count(); ++i) {
        const MultiRecordArea& record = *records.at(i);
        std::vector<std::uint8_t> bytes(record.header.begin(), record.header.end());
        bytes.insert(bytes.end(), record.data.begin(), record.data.end());
        const bool write = IsAreaWrite(target_, area_flag::kFirstMultiRecord + i);
        // rewriting turns on at the first record whose flag says write while takenFromFile is set,
        // and then stays on. From there every later record is written too, whatever its own flag
        // says.
        rewriting = rewriting || (write && takenFromFile);
        AreaWrite staged{
            write ? formatText("Loading MultiRecord Area %d\n", static_cast<int>(i + 1)) : "",
            formatText("MultiRecord Information Area %d (FSA %d, Ver %d, Len %d)",
                       static_cast<int>(i + 1), static_cast<int>(at), record.header[1] & 0x0F,
                       static_cast<int>(record.size())),
            static_cast<std::uint16_t>(at), bytes, rewriting};
        staged_->push_back(std::move(staged));
        // Records follow one another with no gap: from offset 64, a record of 5 header and 10 data
        // bytes puts the next one at 79.
        at += bytes.size();
    }
    return ErrorCode::kSuccess;
}

// The stage order set here (header, internal use, chassis, board, product, MultiRecords) is the
// order writeAreas prints and writes. The first failing information area stops the build.
ErrorCode Programmer::buildAreas() {
    if (target_.headerSelected)
        buildHeader();
    if (target_.internalUseSelected)
        buildInternalUse();
    for (const InfoLoad& load : kInfoLoads) {
        if (target_.*load.fields) {
            if (const ErrorCode built = buildInfoArea(load); built != ErrorCode::kSuccess)
                return built;
        }
    }
    if (target_.multiRecordFields)
        return buildMultiRecords();
    return ErrorCode::kSuccess;
}

// The size the BMC reports for a FRU it keeps itself; 0 when it does not say.
ErrorCode Programmer::inventorySize(std::size_t& size) {
    size = 0;
    const bool ownFru = (target_.nvsType == NvsType::ImbDevice && target_.bus == kBmcBus) ||
                        target_.nvsType == NvsType::MbmcFru;
    if (!ownFru)
        return ErrorCode::kSuccess;
    const ipmi::Response response =
        ipmi::exchange(fru_.proto(), ipmi::getFruInventoryAreaInfo(target_.deviceId));
    if (const auto info = ipmi::fruAreaInfo(response))
        size = info->size;
    return ErrorCode::kSuccess;
}

// Every area written must lie within the part: an EEPROM's one-byte
// offsets, and the size the BMC reports for its own FRU.
ErrorCode Programmer::checkFit(const PreparedFru& unit) {
    // end is the highest offset plus length among written areas: areas at 0 (8 bytes) and 64 (72
    // bytes) give 136, which a reported size of 128 refuses. Each area must first pass the access
    // layer's writeRefusal.
    if (!unit.writesAnything())
        return ErrorCode::kSuccess;
    std::size_t end = 0;
    for (const AreaWrite& area : unit.areas) {
        if (!area.write)
            continue;
        if (const ErrorCode refused =
                fru_.access().writeRefusal(target_, area.offset, area.bytes.size());
            refused != ErrorCode::kSuccess)
            return refused;
        end = std::max(end, area.offset + area.bytes.size());
    }
    std::size_t size = 0;
    inventorySize(size);
    if (size != 0 && end > size) {
        lib_.print(
            formatText("** The FRU data reaches to byte %d; the FRU device holds %d bytes.\n",
                       static_cast<int>(end), static_cast<int>(size)));
        return run_.report(ErrorCode::kInvalidDeviceAddress);
    }
    return ErrorCode::kSuccess;
}

// Nothing was written: say so after the fault (reported here unless the
// check that found it did).
ErrorCode Programmer::failPrepare(ErrorCode fault, bool reported) {
    // kAlreadyReported becomes kProcessingFruFile so the caller gets a concrete code; the fault is
    // reported here only when the caller did not already report it.
    const ErrorCode code =
        fault == ErrorCode::kAlreadyReported ? ErrorCode::kProcessingFruFile : fault;
    if (lib_.inputEnded())
        lib_.say("** Input ended while a FRU field value was asked for.\n");
    if (!reported)
        run_.report(code);
    lib_.say("Nothing was written to the FRU device.\n");
    lib_.print("\n");
    return code;
}

// The cause is reported first, then the general write failure, whose text also goes to the run
// log.
ErrorCode Programmer::failWrite(ErrorCode fault) {
    run_.report(fault);
    run_.report(ErrorCode::kFruAreaWriteFailed);
    logOnly(std::string(*messageText(ErrorCode::kFruAreaWriteFailed)) + "\n");
    lib_.print("\n");
    return fault;
}

// True when an information area came back damaged and the target's verification flag for that area
// is anything other than kNothing.
bool Programmer::verifiedAreaDamaged() {
    static constexpr std::array<std::pair<InfoAreaKind, std::size_t>, 3> kFlags = {{
        {InfoAreaKind::Chassis, area_flag::kChassis},
        {InfoAreaKind::Board, area_flag::kBoard},
        {InfoAreaKind::Product, area_flag::kProduct},
    }};
    return std::any_of(kFlags.begin(), kFlags.end(), [&](const auto& flag) {
        return device().area(flag.first).readFault != ErrorCode::kSuccess &&
               target_.areaVerification[flag.second] != area_flag::kNothing;
    });
}

// A fresh device image is read, so no bytes from the first read mix into the comparison. The
// result goes into verified when this run wrote the device, and into compared otherwise.
// run_.programmed is set only after a written device verifies.
ErrorCode Programmer::verify() {
    fru_.deviceUnreadable = false;
    target_.deviceImage = std::make_unique<FruImage>();
    // An area found damaged fails the read-back when it is one this run
    // verifies; damage elsewhere on the device is not this run's to judge.
    if (const ErrorCode read = fru_.ReadFruDevice();
        read != ErrorCode::kSuccess &&
        (read != device().firstAreaFault() || verifiedAreaDamaged())) {
        if (target_.written)
            record().verified = false;
        return run_.report(ErrorCode::kEepromReadFailed);
    }
    const ErrorCode difference = fru_.VerifyFruAreas();
    if (target_.written)
        record().verified = difference == ErrorCode::kSuccess;
    else
        record().compared =
            difference == ErrorCode::kSuccess ? Comparison::Equal : Comparison::Differ;
    if (difference != ErrorCode::kSuccess) {
        run_.report(ErrorCode::kFruVerifyFailed);
        logOnly(std::string(*messageText(ErrorCode::kFruVerifyFailed)) + "\n");
    } else {
        const auto& flags = target_.areaVerification;
        if (std::any_of(flags.begin(), flags.end(), [](std::uint8_t flag) {
                return flag == area_flag::kCompare || flag == area_flag::kValidate;
            }))
            lib_.print("Verification of FRU Area(s) Succeeded!\n");
        if (target_.written) {
            run_.programmed = true;
            lib_.say("FRU File Area(s) successfully loaded into FRU memory.\n");
        }
    }
    lib_.say("\n");
    return difference;
}

// The four checks report their own faults, so failPrepare reports only what buildAreas returns.
// The images move into the unit even on failure. manufacturingDate is copied into keepDate before
// it is cleared, so /MD holds only for the first unit prepared.
ErrorCode Programmer::prepare(PreparedFru& unit) {
    unit.target = &target_;
    unit.address = target_.addresses[0];
    unit.keepDate = run_.settings.manufacturingDate;
    record_ = unit.record = run_.record.open(TargetKind::Fru, target_.fileName);
    record().fru = fruDeviceId(target_);
    if (target_.compareWholeFile)
        record().action = TargetAction::Compare;
    const ActiveTarget active(run_.record, record_);
    try {
        target_.deviceImage = std::make_unique<FruImage>();
        target_.fileImage = std::make_unique<FruImage>();
    } catch (const std::bad_alloc&) {
        return reportInsufficientMemory(run_);
    }
    staged_ = &unit.areas;
    ErrorCode result = ErrorCode::kSuccess;
    for (const auto step : {&Programmer::readDevice, &Programmer::buildFileImage,
                            &Programmer::deviceChecks, &Programmer::headerCheck}) {
        if ((result = (this->*step)()) != ErrorCode::kSuccess)
            break;
    }
    if (result == ErrorCode::kSuccess) {
        if ((result = buildAreas()) != ErrorCode::kSuccess)
            result = failPrepare(result, false);
        else if ((result = checkFit(unit)) != ErrorCode::kSuccess)
            result = failPrepare(result, true);
    }
    staged_ = nullptr;
    // askOverwrite returns this code unreported when the target skips differing devices; only that
    // case is recorded as a skip.
    if (result == ErrorCode::kHeaderAreaDiffers && target_.skipIfDifferent)
        record().skipped = "header_differs";
    // Nothing to write: the device is only compared with the file.
    if (result == ErrorCode::kSuccess && !unit.writesAnything())
        record().action = TargetAction::Compare;
    unit.tellMbmcSize = target_.nvsType == NvsType::MbmcFru && target_.bus == kMbmcFruBus;
    unit.fileValuesOnly = fru_.fileValuesOnly;
    unit.device = std::move(target_.deviceImage);
    unit.file = std::move(target_.fileImage);
    // /MD keeps the description's date for the first device only.
    run_.settings.manufacturingDate = false;
    return result;
}

// Every staged area gets its console line and dump, but only flagged ones go to the device.
// target_.written is set before the write, so a failed write still counts as written and commit
// restores the backup.
ErrorCode Programmer::writeAreas(const PreparedFru& unit) {
    for (const AreaWrite& area : unit.areas) {
        if (!area.loading.empty())
            lib_.say(area.loading);
        if (!area.title.empty())
            lib_.dump(area.title, area.bytes);
        if (!area.write)
            continue;
        target_.written = true;
        record().written = true;
        record().areas.push_back(areaName(area.title));
        if (fru_.WriteFruBytes(target_, area.offset, area.bytes) != area.bytes.size())
            return failWrite(ErrorCode::kEepromWriteFailed);
    }
    return ErrorCode::kSuccess;
}

// Reads the device from offset 0 up to the last byte this run writes and
// saves it before anything is written; without the backup nothing is.
ErrorCode Programmer::backUp(const PreparedFru& unit, std::vector<std::uint8_t>& old,
                             std::string& name) {
    // end is found as in checkFit, so the backup covers every byte this run can change, starting
    // from offset 0.
    std::size_t end = 0;
    for (const AreaWrite& area : unit.areas) {
        if (area.write)
            end = std::max(end, area.offset + area.bytes.size());
    }
    // Read twice: an answer that came back wrong once must not become the
    // image a failure is undone with.
    std::vector<std::uint8_t> again;
    if (readFruImage(fru_.access(), target_, end, old) != ErrorCode::kSuccess ||
        readFruImage(fru_.access(), target_, end, again) != ErrorCode::kSuccess || old != again) {
        lib_.say("** The FRU device could not be read for its backup.\n");
        lib_.say("Nothing was written to the FRU device.\n");
        return run_.report(ErrorCode::kEepromReadFailed);
    }
    // saveBackup fills name, which is what the console, the record and any later restore refer to;
    // path is only used in the failure message.
    const std::string path = backupPath(run_, fruBackupName(target_, run_.clock.localTime()));
    if (saveBackup(run_, path, old, name) != ErrorCode::kSuccess) {
        lib_.say(formatText("** The backup of the FRU device could not be written to %s.\n",
                            path.c_str()));
        lib_.say("Nothing was written to the FRU device.\n");
        return run_.report(ErrorCode::kRunLogWriteFailed);
    }
    lib_.say(formatText("FRU backup saved to %s\n", name.c_str()));
    run_.record.backupMade(backupHostPath(run_, name), name);
    return ErrorCode::kSuccess;
}

// After a failed write or verify: the backup goes back and is verified.
void Programmer::restore(std::span<const std::uint8_t> old, const std::string& name) {
    lib_.say(formatText("Restoring the FRU device from %s\n", name.c_str()));
    record().backupUsed = backupHostPath(run_, name);
    // writeFruImage's success is taken as the restored bytes having been verified; otherwise the
    // record says the restore failed and the operator is pointed to the backup file.
    if (writeFruImage(fru_.access(), target_, old) == ErrorCode::kSuccess) {
        record().restored = Restore::Restored;
        lib_.say("The FRU device was restored and verified: it holds what it held before.\n\n");
        return;
    }
    record().restored = Restore::Failed;
    lib_.say(formatText("** The FRU device could not be restored and may be damaged; its former\n"
                        "** contents are in %s (pellam --restore-fru writes them back).\n\n",
                        name.c_str()));
}

// Puts the unit's state back into the target and CFRU before any step, since the steps read it
// from there. The order is backup, mBMC size, write, verify. The backup is restored only when
// bytes were written and a backup exists; with nothing to write no backup is taken. The images are
// dropped afterwards.
ErrorCode Programmer::commit(PreparedFru& unit) {
    target_.addresses[0] = unit.address;
    record_ = unit.record;
    const ActiveTarget active(run_.record, record_);
    target_.deviceImage = std::move(unit.device);
    target_.fileImage = std::move(unit.file);
    target_.written = false;
    fru_.fileValuesOnly = unit.fileValuesOnly;
    run_.settings.manufacturingDate = unit.keepDate;
    fru_.deviceUnreadable = target_.deviceImage->totalLength == 0;
    std::vector<std::uint8_t> old;
    std::string backup;
    ErrorCode result = unit.writesAnything() ? backUp(unit, old, backup) : ErrorCode::kSuccess;
    if (result == ErrorCode::kSuccess && unit.tellMbmcSize)
        result = tellMbmcSize();
    if (result == ErrorCode::kSuccess)
        result = writeAreas(unit);
    if (result == ErrorCode::kSuccess)
        result = verify();
    if (result != ErrorCode::kSuccess && target_.written && !backup.empty())
        restore(old, backup);
    run_.settings.manufacturingDate = false;
    target_.deviceImage.reset();
    target_.fileImage.reset();
    return result;
}

} // namespace

// Addresses are taken in order up to the first 0. Each one becomes addresses[0] while it is
// prepared, and the whole list is put back at the end. A target with no selected area records each
// address as skipped and warns, while the result stays success.
ErrorCode CFRU::PrepareFru() {
    if (current_ == nullptr)
        return ErrorCode::kAlreadyReported;
    FruTarget& target = *current_;
    Programmer programmer(*this, target);
    const auto addresses = target.addresses;
    ErrorCode result = ErrorCode::kSuccess;
    for (std::size_t i = 0; i < addresses.size() && addresses[i] != 0; ++i) {
        if (!programmer.anyArea()) {
            target.addresses[0] = addresses[i];
            recordSkippedFru(run(), target, "no_area_selected");
            run().errors.warn(ErrorCode::kFruNameWithoutAreas);
            continue;
        }
        target.addresses[0] = addresses[i];
        programmer.sayDevice();
        prepared_.emplace_back();
        result = programmer.prepare(prepared_.back());
        if (result != ErrorCode::kSuccess) {
            // A unit that failed to prepare is removed, so only ready units reach CommitPrepared
            // and DropPrepared.
            prepared_.pop_back();
            break;
        }
    }
    target.addresses = addresses;
    return result;
}

// Stops at the first failing unit. committed is set even on failure, so DropPrepared marks only
// the units after it as skipped.
ErrorCode CFRU::CommitPrepared() {
    const bool several = prepared_.size() > 1;
    ErrorCode result = ErrorCode::kSuccess;
    for (PreparedFru& unit : prepared_) {
        FruTarget& target = *unit.target;
        const auto addresses = target.addresses;
        setCurrentTarget(target);
        Programmer programmer(*this, target);
        target.addresses[0] = unit.address;
        // The devices were all read first: name the one now written.
        if (several)
            programmer.sayDevice();
        result = programmer.commit(unit);
        unit.committed = true;
        target.addresses = addresses;
        if (result != ErrorCode::kSuccess)
            break;
    }
    DropPrepared();
    return result;
}

// Devices made ready but never written (a failure elsewhere came first) are
// recorded as skipped.
void CFRU::DropPrepared() {
    for (const PreparedFru& unit : prepared_) {
        TargetRecord& record = run().record.at(unit.record);
        // A unit already skipped or in error keeps its own reason.
        if (!unit.committed && record.skipped.empty() && !record.error)
            record.skipped = "another_target_failed";
    }
    prepared_.clear();
}

// Leftover units from an earlier run are dropped first. Nothing is committed unless every address
// of the target was prepared.
ErrorCode CFRU::ProgramFru() {
    DropPrepared();
    const ErrorCode prepared = PrepareFru();
    if (prepared != ErrorCode::kSuccess) {
        DropPrepared();
        return prepared;
    }
    return CommitPrepared();
}

// The file's common header must read whole from the "_SEE_COMMON" section and sum to zero. Each
// nonzero offset in it then selects its area, and the header itself is always selected. A nonzero
// address replaces the target's address list with that single address.
ErrorCode CFRU::ProgramFruFile(std::uint8_t address) {
    if (current_ == nullptr)
        return ErrorCode::kAlreadyReported;
    FruTarget& target = *current_;
    if (const ErrorCode header = ReadFruHeader(lib_, target); header != ErrorCode::kSuccess)
        return header;
    FruFileScanner scanner("");
    std::array<std::uint8_t, fru_header::kSize> common{};
    ErrorCode fault = FruFileScanner::open(lib_, target.fileName, scanner);
    if (fault == ErrorCode::kSuccess)
        fault = scanner.CheckFruHeaderTags();
    if (fault == ErrorCode::kSuccess &&
        scanner.ReadFruSection("_SEE_COMMON", common.size(), common) < common.size())
        fault = ErrorCode::kReadingRecord;
    if (fault == ErrorCode::kSuccess && !sumsToZero(common))
        fault = ErrorCode::kCommonHeaderChecksum;
    if (fault != ErrorCode::kSuccess) {
        if (fault != ErrorCode::kAlreadyReported)
            run().report(fault);
        // The specific fault is reported (unless it already was), then kInvalidFruFileHeader is
        // reported too and returned.
        return run().report(ErrorCode::kInvalidFruFileHeader);
    }
    const bool newFormat = run().bmc.newFormat;
    target.headerSelected = true;
    target.internalUseSelected = common[fru_header::kInternalUse] != 0;
    const auto list = [&](std::size_t slot, FieldListKind kind, std::optional<FruFieldList>& out) {
        if (common[slot] != 0)
            out = BuildFieldList(kind, newFormat);
    };
    list(fru_header::kChassis, FieldListKind::Chassis, target.chassisFields);
    list(fru_header::kBoard, FieldListKind::Board, target.boardFields);
    list(fru_header::kProduct, FieldListKind::Product, target.productFields);
    list(fru_header::kMultiRecord, FieldListKind::MultiRecord, target.multiRecordFields);
    if (address != 0) {
        target.addresses.fill(0);
        target.addresses[0] = address;
    }
    // --compare: every area of the file is compared, none written.
    target.compareWholeFile = run().compareOnly;
    // With compareOnly every area is set to compare, so checkFit and commit find nothing to write
    // and the record's action becomes a comparison.
    if (target.compareWholeFile)
        SetAllAreasCompare(target);
    else
        SetAllAreasWrite(target);
    return ProgramFru();
}

} // namespace pellam
