// Verifying a programmed FRU device against its description file: each
// selected area present on the device is compared (write and compare
// flags) or has its checksum validated (validate flag).
#include "console/lib_funct.h"
#include "core/text_format.h"
#include "fru/cfru.h"

#include <algorithm>

namespace pellam {
namespace {

// The compare codes of one information area.
struct AreaCompare {
    InfoAreaKind kind;
    // An index into the target's areaVerification flags, also passed to ValidateAreaChecksum as
    // the area number.
    std::size_t flag;
    // The common-header byte holding this area's offset. compareInfoArea compares it before
    // anything else in the area.
    std::size_t headerSlot;
    ErrorCode offset;
    ErrorCode length;
    ErrorCode differs;
    ErrorCode checksum;
    ErrorCode invalid; // validate
    // Printed only under the compare flag when no difference is found; valid is printed when the
    // validate flag's checksum check passes.
    std::string_view compared;
    std::string_view valid;
};

// Rows are in Chassis, Board, Product order. run() pairs them by index with its selected array, so
// both must keep the same order.
constexpr std::array<AreaCompare, 3> kAreas = {{
    {InfoAreaKind::Chassis, area_flag::kChassis, fru_header::kChassis,
     ErrorCode::kChassisOffsetDiffers, ErrorCode::kChassisLengthDiffers,
     ErrorCode::kChassisAreaDiffers, ErrorCode::kChassisChecksumDiffers,
     ErrorCode::kChassisChecksumInvalid, "   FRU Chassis area Compared Successfully!\n",
     "   FRU EEPROM Chassis area checksum is valid!\n"},
    {InfoAreaKind::Board, area_flag::kBoard, fru_header::kBoard, ErrorCode::kBoardOffsetDiffers,
     ErrorCode::kBoardLengthDiffers, ErrorCode::kBoardAreaDiffers, ErrorCode::kBoardChecksumDiffers,
     ErrorCode::kBoardChecksumInvalid, "   FRU Board area Compared Successfully!\n",
     "   FRU EEPROM Board Area checksum is valid!\n"},
    {InfoAreaKind::Product, area_flag::kProduct, fru_header::kProduct,
     ErrorCode::kProductOffsetDiffers, ErrorCode::kProductLengthDiffers,
     ErrorCode::kProductAreaDiffers, ErrorCode::kProductChecksumDiffers,
     ErrorCode::kProductChecksumInvalid, "   FRU Product area Compared Successfully!\n",
     "   FRU EEPROM Product Area checksum is valid!\n"},
}};

class Verifier {
  public:
    // Dereferences both image pointers. VerifyFruAreas checks them before constructing a Verifier.
    Verifier(CFRU& fru, FruTarget& target)
        : lib_(fru.lib()), run_(fru.run()), target_(target), device_(*target.deviceImage),
          file_(*target.fileImage), newFormat_(run_.bmc.newFormat),
          keepDate_(run_.settings.manufacturingDate) {}

    ErrorCode run();

  private:
    std::uint8_t flag(std::size_t index) const { return target_.areaVerification[index]; }
    // Write and compare both run the comparison; only compare prints a success line.
    static bool comparing(std::uint8_t flag) {
        return flag == area_flag::kWrite || flag == area_flag::kCompare;
    }
    // Each difference is reported at once, and only the last code is kept. run() returns that
    // code, so with several differing areas all are reported but only the last is returned.
    void differ(ErrorCode code, std::uint32_t number = 0) {
        run_.report(code, number);
        last_ = code;
    }
    void header();
    void internalUse();
    void infoArea(const AreaCompare& codes);
    bool compareInfoArea(const AreaCompare& codes);
    void multiRecords();

    LibFunct& lib_;
    RunContext& run_;
    FruTarget& target_;
    const FruImage& device_;
    const FruImage& file_;
    bool newFormat_;
    bool keepDate_;
    // Stays kSuccess only when no difference has been reported.
    ErrorCode last_ = ErrorCode::kSuccess;
};

void Verifier::header() {
    const std::uint8_t f = flag(area_flag::kHeader);
    if (comparing(f)) {
        // Bytes are compared in this order and only the first mismatch is reported. If both the
        // version and the board offset differ, only kHeaderVersionDiffers appears.
        static constexpr std::array<std::pair<std::size_t, ErrorCode>, 7> kOrder = {{
            {fru_header::kVersion, ErrorCode::kHeaderVersionDiffers},
            {fru_header::kChecksum, ErrorCode::kHeaderChecksumDiffers},
            {fru_header::kInternalUse, ErrorCode::kInternalUseOffsetDiffers},
            {fru_header::kChassis, ErrorCode::kChassisOffsetDiffers},
            {fru_header::kBoard, ErrorCode::kBoardOffsetDiffers},
            {fru_header::kProduct, ErrorCode::kProductOffsetDiffers},
            {fru_header::kMultiRecord, ErrorCode::kMultiRecordOffsetDiffers},
        }};
        for (const auto& [byte, code] : kOrder) {
            if (device_.header[byte] != file_.header[byte]) {
                differ(code);
                return;
            }
        }
        if (f == area_flag::kCompare)
            lib_.print("   FRU Common Header area Compared Successfully!\n");
    } else if (f == area_flag::kValidate) {
        // Area number 0 is used for the common header, while the information areas pass their area
        // flag.
        if (ValidateAreaChecksum(device_, 0) != ErrorCode::kSuccess)
            differ(ErrorCode::kHeaderChecksumInvalid);
        else
            lib_.print("   FRU EEPROM Common Header Area checksum is valid!\n");
    }
}

void Verifier::internalUse() {
    const std::uint8_t f = flag(area_flag::kInternalUse);
    if (comparing(f)) {
        // Only the length of the internal use area is compared, not its contents.
        if (device_.internalUseLength != file_.internalUseLength)
            differ(ErrorCode::kInternalUseLengthDiffers);
        else if (f == area_flag::kCompare)
            lib_.print("   FRU Internal Use area length Compared Successfully!\n");
    } else if (f == area_flag::kValidate) {
        // Reports nothing, so last_ is unaffected.
        lib_.print("   VALIDATE command has no effect when used with FRU Internal Use area.\n");
    }
}

// True when no difference was found.
bool Verifier::compareInfoArea(const AreaCompare& codes) {
    const InfoArea& d = device_.area(codes.kind);
    const InfoArea& f = file_.area(codes.kind);
    if (device_.header[codes.headerSlot] != file_.header[codes.headerSlot]) {
        differ(codes.offset);
        return false;
    }
    bool same = true;
    // raw[1] is the area's second byte. A mismatch there counts as a length difference, just like
    // differing areaLength values.
    if (device_.areaLength(codes.kind) != file_.areaLength(codes.kind) || d.raw[1] != f.raw[1]) {
        differ(codes.length);
        // A chassis length mismatch does not stop the comparison. A later differs or checksum code
        // may still be reported, and it then replaces the length code in last_.
        if (codes.kind != InfoAreaKind::Chassis)
            return false;
        same = false; // the chassis check goes on
    }
    // The leading bytes and the fixed fields' type/length bytes.
    std::vector<std::size_t> leading = {0, 2};
    // Bytes 3 to 5 are compared only when the run keeps the manufacturing date from the file;
    // otherwise they are not compared.
    if (codes.kind == InfoAreaKind::Board && keepDate_)
        leading.insert(leading.end(), {3, 4, 5});
    // Chassis compares the type/length byte of one fixed field. The other areas compare as many as
    // usedFixedFields gives for the current format.
    const std::size_t fixedCount =
        codes.kind == InfoAreaKind::Chassis ? 1 : usedFixedFields(codes.kind, newFormat_);
    bool leadSame = std::all_of(leading.begin(), leading.end(),
                                [&](std::size_t i) { return d.raw[i] == f.raw[i]; });
    for (std::size_t i = 0; leadSame && i < fixedCount; ++i)
        leadSame = d.fixed[i].typeLength == f.fixed[i].typeLength;
    if (!leadSame) {
        differ(codes.differs);
        return false;
    }
    // The board's checksum follows its date, which only /MD keeps from the file.
    const bool checkSum = codes.kind != InfoAreaKind::Board || keepDate_;
    if (checkSum && d.checksum != f.checksum) {
        differ(codes.checksum);
        return false;
    }
    // Custom slots are compared by their type/length byte only.
    bool fieldsSame = std::equal(
        d.custom.begin(), d.custom.end(), f.custom.begin(),
        [](const FieldSlot& a, const FieldSlot& b) { return a.typeLength == b.typeLength; });
    const auto deviceSlots = d.slots(newFormat_);
    const auto fileSlots = f.slots(newFormat_);
    // Stops at the file's end marker, comparing both the type/length byte and the data of every
    // slot before it.
    for (std::size_t i = 0; fieldsSame && i < fileSlots.size() && !fileSlots[i]->isEnd(); ++i)
        fieldsSame = deviceSlots[i]->typeLength == fileSlots[i]->typeLength &&
                     deviceSlots[i]->data == fileSlots[i]->data;
    if (!fieldsSame) {
        differ(codes.differs);
        return false;
    }
    // False for a chassis area whose only difference was its length, which was already reported
    // above.
    return same;
}

void Verifier::infoArea(const AreaCompare& codes) {
    const std::uint8_t f = flag(codes.flag);
    if (comparing(f)) {
        // compareInfoArea reports its own differences, so only the success line is printed here.
        if (compareInfoArea(codes) && f == area_flag::kCompare)
            lib_.print(codes.compared);
    } else if (f == area_flag::kValidate) {
        if (ValidateAreaChecksum(device_, static_cast<int>(codes.flag)) != ErrorCode::kSuccess)
            differ(codes.invalid);
        else
            lib_.print(codes.valid);
    }
}

void Verifier::multiRecords() {
    const CMultiRecordAreaList& onDevice = device_.multiRecords;
    const CMultiRecordAreaList& inFile = file_.multiRecords;
    // At most kMaxRecords device records are visited. The flag index and the 1-based number in
    // messages both follow the record's position.
    for (std::size_t i = 0; i < onDevice.count() && i < CMultiRecordAreaList::kMaxRecords; ++i) {
        const std::uint8_t f = flag(area_flag::kFirstMultiRecord + i);
        const auto number = static_cast<std::uint32_t>(i + 1);
        if (comparing(f)) {
            // A device record with no counterpart in the file is reported without a record number.
            if (inFile.at(i) == nullptr)
                differ(ErrorCode::kMoreMultiRecordsInMemory);
            else if (!(*inFile.at(i) == *onDevice.at(i)))
                differ(ErrorCode::kMultiRecordDiffers, number);
            else if (f == area_flag::kCompare)
                lib_.print(formatText("   FRU MultiRecord Area %d Compared Successfully!\n",
                                      static_cast<int>(number)));
        } else if (f == area_flag::kValidate) {
            // Validation looks only at the device's record and its own checksums.
            if (!onDevice.at(i)->check())
                differ(ErrorCode::kMultiRecordChecksum, number);
            else
                lib_.print(formatText("   FRU EEPROM MultiRecord Area %d checksum is valid!\n",
                                      static_cast<int>(number)));
        }
    }
    // This loop covers slots past the device's last record that were flagged for compare or
    // validate; write is not included. Only the first such slot is handled, because every path
    // below returns.
    for (std::size_t i = onDevice.count(); i < CMultiRecordAreaList::kMaxRecords; ++i) {
        const std::uint8_t f = flag(area_flag::kFirstMultiRecord + i);
        if (f != area_flag::kCompare && f != area_flag::kValidate)
            continue;
        // When the file holds more records than the device, that is reported instead of the slot
        // itself.
        if (inFile.count() > onDevice.count()) {
            differ(ErrorCode::kMoreMultiRecordsInFile);
            return;
        }
        if (target_.compareWholeFile)
            return;
        // Example: the device has 3 records, slot 5 is flagged compare and the file has 3 records.
        // The message then says the file has fewer than 5 records, and kInvalidFruArea is
        // reported.
        lib_.print(formatText("** Unable to process FRUAREA command for MultiRecord Area %d.\n",
                              static_cast<int>(i + 1)));
        lib_.print(
            formatText("** FRU File contains less than %d Records.\n", static_cast<int>(i + 1)));
        differ(ErrorCode::kInvalidFruArea);
        return;
    }
}

ErrorCode Verifier::run() {
    const auto& flags = target_.areaVerification;
    // The banner appears only when some flag is compare or validate, so a write-only run prints
    // none.
    if (std::any_of(flags.begin(), flags.end(), [](std::uint8_t f) {
            return f == area_flag::kCompare || f == area_flag::kValidate;
        }))
        lib_.say("Verifying FRU Area(s)...\n");
    if (target_.headerSelected)
        header();
    // A zero internal-use offset in the device header means the device has no such area, so it is
    // skipped.
    if (target_.internalUseSelected && device_.header[fru_header::kInternalUse] != 0)
        internalUse();
    const std::array<bool, 3> selected = {target_.chassisFields.has_value(),
                                          target_.boardFields.has_value(),
                                          target_.productFields.has_value()};
    for (std::size_t i = 0; i < kAreas.size(); ++i) {
        // Areas of zero length on the device are skipped even when selected.
        if (selected[i] && device_.areaLength(kAreas[i].kind) != 0)
            infoArea(kAreas[i]);
    }
    if (target_.multiRecordFields && device_.header[fru_header::kMultiRecord] != 0)
        multiRecords();
    return last_;
}

} // namespace

ErrorCode CFRU::VerifyFruAreas() {
    // Returns without reporting anything when there is no current target or either image is
    // missing.
    if (current_ == nullptr || !current_->deviceImage || !current_->fileImage)
        return ErrorCode::kAlreadyReported;
    return Verifier(*this, *current_).run();
}

} // namespace pellam
