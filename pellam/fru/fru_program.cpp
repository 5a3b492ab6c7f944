// Programming a FRU target: for each device address, read the device, load
// the description file, check that the two belong together, rebuild and
// write the selected areas, read back and verify.
#include "console/lib_funct.h"
#include "core/scratch_buffer.h"
#include "core/text_case.h"
#include "core/text_format.h"
#include "fru/cfru.h"
#include "fru/fru_file.h"
#include "mbmc/mbmc_access.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace pellam {
namespace {

constexpr std::uint8_t kBmcBus = 0xFF;
constexpr std::uint8_t kMbmcFruBus = 0xFE;
constexpr std::uint8_t kBmcAddress = 0x20;
constexpr std::uint8_t kMbmcAddress = 0x84;

constexpr std::string_view kHeaderQuestion =
    "The FRU header area is different from the FRU file you are trying to program.\n"
    "Note: Only the FRU file data is programmed. You will need to re-run the\n"
    "package in order to modify any of the FRU field information.\n"
    "Would you like to program the file data over the existing FRU data? [Y/N] ";

// What the area loaders last attempted, for the write-failure line.
enum class Attempt : std::uint8_t { None, Header, InternalUse, Chassis, Board, Product, Multi };

struct InfoLoad {
    InfoAreaKind kind;
    std::size_t flag;
    std::size_t headerSlot;
    std::string_view loading;
    std::string_view title;
    ErrorCode (CFRU::*rebuild)();
    std::optional<FruFieldList> FruTarget::*fields;
    Attempt attempt;
};

constexpr std::array<InfoLoad, 3> kInfoLoads = {{
    {InfoAreaKind::Chassis, area_flag::kChassis, fru_header::kChassis, "Loading Chassis Area\n",
     "Chassis Area", &CFRU::RebuildChassisArea, &FruTarget::chassisFields, Attempt::Chassis},
    {InfoAreaKind::Board, area_flag::kBoard, fru_header::kBoard, "Loading Board Area\n",
     "Board Area", &CFRU::RebuildBoardArea, &FruTarget::boardFields, Attempt::Board},
    {InfoAreaKind::Product, area_flag::kProduct, fru_header::kProduct, "Loading Product Area\n",
     "Product Area", &CFRU::RebuildProductArea, &FruTarget::productFields, Attempt::Product},
}};

std::string areaTitle(std::string_view name, unsigned offset, unsigned version, unsigned length) {
    return formatText("%s (FSA %d, Ver %d, Len %d)", std::string(name).c_str(), offset, version,
                      length);
}

class Programmer {
  public:
    Programmer(CFRU& fru, FruTarget& target)
        : fru_(fru), lib_(fru.lib()), run_(fru.run()), target_(target) {}

    ErrorCode run();

  private:
    bool anyArea() const {
        return target_.headerSelected || target_.internalUseSelected || target_.chassisFields ||
               target_.boardFields || target_.productFields || target_.multiRecordFields;
    }
    FruImage& file() { return *target_.fileImage; }
    FruImage& device() { return *target_.deviceImage; }
    void logOnly(std::string_view text) {
        if (run_.runLog)
            run_.runLog->write(text);
    }
    ErrorCode writeBytes(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
        target_.written = true;
        return fru_.WriteFruBytes(target_, offset, bytes) == bytes.size()
                   ? ErrorCode::kSuccess
                   : ErrorCode::kEepromWriteFailed;
    }

    ErrorCode readDevice();
    ErrorCode buildFileImage();
    ErrorCode deviceChecks();
    ErrorCode tellMbmcSize();
    ErrorCode headerCheck();
    bool headersDiffer();
    ErrorCode askOverwrite();
    ErrorCode loadAreas();
    ErrorCode loadHeader();
    ErrorCode loadInternalUse();
    ErrorCode loadInfoArea(const InfoLoad& load);
    ErrorCode loadMultiRecords();
    ErrorCode buildMultiRecordList(bool& takenFromFile);
    ErrorCode unable(std::size_t number, const std::string& reason);
    ErrorCode failLoad(ErrorCode fault);
    ErrorCode verify();
    bool verifiedAreaDamaged();

    CFRU& fru_;
    LibFunct& lib_;
    RunContext& run_;
    FruTarget& target_;
    Attempt last_ = Attempt::None;
};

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

ErrorCode Programmer::deviceChecks() {
    const std::uint8_t address = target_.addresses[0];
    if (target_.nvsType == NvsType::ImbDevice && target_.bus == kBmcBus && address != kBmcAddress)
        return run_.report(ErrorCode::kInvalidFruAddress);
    if (target_.nvsType == NvsType::MbmcFru && target_.bus == kMbmcFruBus) {
        if (address != kMbmcAddress)
            return run_.report(ErrorCode::kInvalidFruAddress);
        return tellMbmcSize();
    }
    return ErrorCode::kSuccess;
}

// The mBMC learns the FRU's size from one byte of its memory, written while
// its protection is open.
ErrorCode Programmer::tellMbmcSize() {
    ErrorCode result = unlockMbmc(fru_.proto(), lib_);
    if (result == ErrorCode::kSuccess) {
        std::array<std::uint8_t, 1> size{target_.mbmcSizeData};
        std::uint8_t completionCode = 0;
        const auto address = static_cast<std::uint16_t>(target_.mbmcSizeAddress[0] << 8 |
                                                        target_.mbmcSizeAddress[1]);
        result = mbmcMemoryAccess(fru_.proto(), address, size, true, 1, completionCode, false);
        const ErrorCode relocked = relockMbmc(fru_.proto());
        if (result == ErrorCode::kSuccess)
            result = relocked;
    }
    return result == ErrorCode::kSuccess ? result : run_.report(ErrorCode::kBmcFlashFailed);
}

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

ErrorCode Programmer::loadHeader() {
    last_ = Attempt::Header;
    const bool write = IsAreaWrite(target_, area_flag::kHeader);
    if (write)
        lib_.say("Loading Common Header Area\n");
    lib_.dump(areaTitle("Common Header Area", 0, 0, fru_header::kSize), file().header);
    return write ? writeBytes(0, file().header) : ErrorCode::kSuccess;
}

ErrorCode Programmer::loadInternalUse() {
    last_ = Attempt::InternalUse;
    const bool write = IsAreaWrite(target_, area_flag::kInternalUse);
    const std::uint8_t units = file().header[fru_header::kInternalUse];
    if (write)
        lib_.say("Loading Internal Use Area\n");
    if (units == 0)
        return ErrorCode::kSuccess;
    const auto bytes = std::span(file().internalUse).first(file().internalUseLength);
    const unsigned offset = units * kAreaUnit;
    lib_.dump(areaTitle("Internal Information Area", offset, file().internalUse[0] & 0x0F,
                        file().internalUseLength),
              bytes);
    return write ? writeBytes(static_cast<std::uint16_t>(offset), bytes) : ErrorCode::kSuccess;
}

ErrorCode Programmer::loadInfoArea(const InfoLoad& load) {
    last_ = load.attempt;
    const bool write = IsAreaWrite(target_, load.flag);
    if (file().areaLength(load.kind) == 0)
        return write ? ErrorCode::kAreaNotPresent : ErrorCode::kSuccess;
    if (const ErrorCode rebuilt = (fru_.*load.rebuild)(); rebuilt != ErrorCode::kSuccess)
        return rebuilt;
    const InfoArea& area = file().area(load.kind);
    const std::uint16_t length = file().areaLength(load.kind);
    const unsigned offset = file().header[load.headerSlot] * kAreaUnit;
    if (write)
        lib_.say(load.loading);
    const auto bytes = std::span(area.raw).first(length);
    lib_.dump(areaTitle(load.title, offset, area.raw[0] & 0x0F, length), bytes);
    return write ? writeBytes(static_cast<std::uint16_t>(offset), bytes) : ErrorCode::kSuccess;
}

ErrorCode Programmer::unable(std::size_t number, const std::string& reason) {
    lib_.print(formatText("** Unable to process FRUAREA command for MultiRecord Area %d.\n",
                          static_cast<int>(number)));
    lib_.print(reason);
    return ErrorCode::kParsingDescriptionFile;
}

// A new list, record by record: the file's record where its entry is write,
// else the device's, up to the end-of-list record.
ErrorCode Programmer::buildMultiRecordList(bool& takenFromFile) {
    CMultiRecordAreaList list;
    const CMultiRecordAreaList& fromFile = file().multiRecords;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < CMultiRecordAreaList::kMaxRecords; ++i) {
        const int number = static_cast<int>(i + 1);
        const bool write = IsAreaWrite(target_, area_flag::kFirstMultiRecord + i);
        const MultiRecordArea* record = write ? fromFile.at(i) : device().multiRecords.at(i);
        if (record == nullptr) {
            return unable(i + 1,
                          write ? formatText("** FRU File contains less than %d Records.\n", number)
                                : std::string("** Missing EOL bit to indicate last Record.\n"));
        }
        takenFromFile = takenFromFile || write;
        list.set(i, *record);
        ++taken;
        if (!record->endOfList())
            continue;
        // No record may be written after the end of the list.
        for (std::size_t j = i + 1; j < CMultiRecordAreaList::kMaxRecords; ++j) {
            if (!IsAreaWrite(target_, area_flag::kFirstMultiRecord + j))
                continue;
            if (fromFile.at(j) != nullptr)
                return unable(j + 1,
                              formatText("** MultiRecord Area %d already has the EOL bit set.\n",
                                         static_cast<int>(taken)));
            if (!fru_.fileValuesOnly)
                return unable(j + 1, formatText("** FRU File contains less than %d Records.\n",
                                                static_cast<int>(j + 1)));
            break;
        }
        file().multiRecords = list;
        return ErrorCode::kSuccess;
    }
    return unable(CMultiRecordAreaList::kMaxRecords,
                  "** Exceeds maximum allowed number of Records.\n");
}

// The records are placed one after the other from the area's offset. From
// the first record written on, every record is written again, so that the
// records after a changed one follow it.
ErrorCode Programmer::loadMultiRecords() {
    last_ = Attempt::Multi;
    const bool anyWrite = AnyMultiRecordWrite(target_);
    bool takenFromFile = false;
    if (anyWrite) {
        if (const ErrorCode built = buildMultiRecordList(takenFromFile);
            built != ErrorCode::kSuccess)
            return built;
    }
    const CMultiRecordAreaList& records = file().multiRecords;
    if (records.count() > 0 && file().header[fru_header::kMultiRecord] == 0)
        return anyWrite ? ErrorCode::kAreaNotPresent : ErrorCode::kSuccess;
    std::size_t at = file().header[fru_header::kMultiRecord] * kAreaUnit;
    bool rewriting = false;
    for (std::size_t i = 0; i < records.count(); ++i) {
        const MultiRecordArea& record = *records.at(i);
        std::vector<std::uint8_t> bytes(record.header.begin(), record.header.end());
        bytes.insert(bytes.end(), record.data.begin(), record.data.end());
        const bool write = IsAreaWrite(target_, area_flag::kFirstMultiRecord + i);
        rewriting = rewriting || (write && takenFromFile);
        if (write)
            lib_.say(formatText("Loading MultiRecord Area %d\n", static_cast<int>(i + 1)));
        lib_.dump(formatText("MultiRecord Information Area %d (FSA %d, Ver %d, Len %d)",
                             static_cast<int>(i + 1), static_cast<int>(at), record.header[1] & 0x0F,
                             static_cast<int>(record.size())),
                  bytes);
        if (rewriting) {
            if (const ErrorCode wrote = writeBytes(static_cast<std::uint16_t>(at), bytes);
                wrote != ErrorCode::kSuccess)
                return wrote;
        }
        at += bytes.size();
    }
    return ErrorCode::kSuccess;
}

ErrorCode Programmer::loadAreas() {
    ErrorCode result = ErrorCode::kSuccess;
    if (target_.headerSelected)
        result = loadHeader();
    if (result == ErrorCode::kSuccess && target_.internalUseSelected)
        result = loadInternalUse();
    for (const InfoLoad& load : kInfoLoads) {
        if (result == ErrorCode::kSuccess && target_.*load.fields)
            result = loadInfoArea(load);
    }
    if (result == ErrorCode::kSuccess && target_.multiRecordFields)
        result = loadMultiRecords();
    return result;
}

ErrorCode Programmer::failLoad(ErrorCode fault) {
    const ErrorCode code =
        fault == ErrorCode::kAlreadyReported ? ErrorCode::kProcessingFruFile : fault;
    run_.report(code);
    bool wasWrite = false;
    switch (last_) {
    case Attempt::Header:
        wasWrite = IsAreaWrite(target_, area_flag::kHeader);
        break;
    case Attempt::InternalUse:
        wasWrite = IsAreaWrite(target_, area_flag::kInternalUse);
        break;
    case Attempt::Chassis:
        wasWrite = IsAreaWrite(target_, area_flag::kChassis);
        break;
    case Attempt::Board:
        wasWrite = IsAreaWrite(target_, area_flag::kBoard);
        break;
    case Attempt::Product:
        wasWrite = IsAreaWrite(target_, area_flag::kProduct);
        break;
    case Attempt::Multi:
        wasWrite = AnyMultiRecordWrite(target_);
        break;
    case Attempt::None:
        break;
    }
    if (wasWrite) {
        run_.report(ErrorCode::kFruAreaWriteFailed);
        logOnly(std::string(*messageText(ErrorCode::kFruAreaWriteFailed)) + "\n");
    }
    lib_.print("\n");
    return code;
}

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

ErrorCode Programmer::verify() {
    fru_.deviceUnreadable = false;
    target_.deviceImage = std::make_unique<FruImage>();
    // An area found damaged fails the read-back when it is one this run
    // verifies; damage elsewhere on the device is not this run's to judge.
    if (const ErrorCode read = fru_.ReadFruDevice();
        read != ErrorCode::kSuccess && (read != device().firstAreaFault() || verifiedAreaDamaged()))
        return run_.report(ErrorCode::kEepromReadFailed);
    const ErrorCode difference = fru_.VerifyFruAreas();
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
    run_.settings.manufacturingDate = false;
    lib_.say("\n");
    return difference;
}

ErrorCode Programmer::run() {
    if (!anyArea()) {
        run_.errors.warn(ErrorCode::kFruNameWithoutAreas);
        return ErrorCode::kSuccess;
    }
    lib_.say(formatText("FRU %s on bus %02Xh, Device ID %02Xh, IPMB address %02Xh, LUN %02X\n",
                        std::string(nvsTypeName(target_.nvsType)).c_str(), target_.bus,
                        target_.deviceId, target_.addresses[0], target_.lun));
    try {
        target_.deviceImage = std::make_unique<FruImage>();
        target_.fileImage = std::make_unique<FruImage>();
    } catch (const std::bad_alloc&) {
        return reportInsufficientMemory(run_);
    }
    target_.written = false;
    ErrorCode result = ErrorCode::kSuccess;
    for (const auto step : {&Programmer::readDevice, &Programmer::buildFileImage,
                            &Programmer::deviceChecks, &Programmer::headerCheck}) {
        if ((result = (this->*step)()) != ErrorCode::kSuccess)
            break;
    }
    if (result == ErrorCode::kSuccess) {
        if (const ErrorCode loaded = loadAreas(); loaded != ErrorCode::kSuccess)
            result = failLoad(loaded);
        else
            result = verify();
    }
    target_.deviceImage.reset();
    target_.fileImage.reset();
    return result;
}

} // namespace

ErrorCode CFRU::ProgramFru() {
    if (current_ == nullptr)
        return ErrorCode::kAlreadyReported;
    FruTarget& target = *current_;
    const auto addresses = target.addresses;
    ErrorCode result = ErrorCode::kSuccess;
    for (std::size_t i = 0; i < addresses.size() && addresses[i] != 0; ++i) {
        target.addresses[0] = addresses[i];
        result = Programmer(*this, target).run();
        if (result != ErrorCode::kSuccess)
            break;
    }
    target.addresses = addresses;
    return result;
}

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
    if (target.compareWholeFile)
        SetAllAreasCompare(target);
    else
        SetAllAreasWrite(target);
    return ProgramFru();
}

} // namespace pellam
