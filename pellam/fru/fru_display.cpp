// Showing a FRU device: the common header and each area decoded, the
// MultiRecord records as hex, or (/DMP) the raw contents as a hex dump.
#include "console/lib_funct.h"
#include "core/json_output.h"
#include "core/scratch_buffer.h"
#include "core/text_format.h"
#include "fru/cfru.h"
#include "fru/field_line.h"
#include "fru/fru_device_reader.h"
#include "fru/fru_json.h"

#include <algorithm>
#include <functional>
#include <new>

namespace pellam {
namespace {

// Dump length used when the header cannot be read or names no area.
constexpr std::size_t kDumpWithoutAreas = 512;
constexpr std::size_t kDumpLine = 16;
// A page check falls at every multiple of this offset, i.e. every 19 lines of 16 bytes.
constexpr std::size_t kDumpPage = 304;
constexpr std::size_t kHexLine = 16;

// "  " and the bytes as "%02X ", a new line opened by "\n  " every 16 bytes.
std::string hexRows(std::span<const std::uint8_t> bytes) {
    // E.g. 20 bytes give one row of 16 and a second row of 4, each row indented by two spaces.
    std::string text = "  ";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % kHexLine == 0)
            text += "\n  ";
        text += formatText("%02X ", bytes[i]);
    }
    return text;
}

// Fixed texts for showing one information area; labels are matched to the area's fields by
// position.
struct AreaView {
    InfoAreaKind kind;
    std::string_view title;
    std::string_view absent;
    std::string_view name;
    std::vector<std::string_view> labels; // the fixed fields, FRU File ID last where it is one
};

// Used for one DisplayFru call. image() dereferences the FruImage that run() allocates in target_,
// so every step after that allocation depends on it.
class Display {
  public:
    Display(CFRU& fru, FruTarget& target)
        : fru_(fru), lib_(fru.lib()), run_(fru.run()), target_(target),
          newFormat_(run_.bmc.newFormat) {}

    ErrorCode run(std::string_view saveName);

  private:
    const FruImage& image() const { return *target_.deviceImage; }
    ErrorCode refuseSave();
    ErrorCode header();
    ErrorCode internalUse();
    ErrorCode infoArea(const AreaView& view);
    ErrorCode fields(const InfoArea& area, const AreaView& view);
    ErrorCode multiRecords();
    ErrorCode hexDump();
    ErrorCode readRawImage(std::vector<std::uint8_t>& bytes, std::size_t& end);
    ErrorCode jsonDisplay(ErrorCode read);
    std::size_t dumpEnd(const std::array<std::uint8_t, fru_header::kSize>& header, bool& fault);

    CFRU& fru_;
    LibFunct& lib_;
    RunContext& run_;
    FruTarget& target_;
    bool newFormat_;
};

ErrorCode Display::header() {
    const auto& h = image().header;
    lib_.say("Display Header Area          \n");
    // Byte 0 of the header is printed as the version; the header length is always shown as 8.
    lib_.say(formatText("%s (Version %d, Length 8)\n", "Common Header Area            ", h[0]));
    static constexpr std::array<std::string_view, 7> kNames = {
        "Internal Area Offset", "Chassis Area Offset", "Board Area Offset   ",
        "Product Area Offset ", "MultiRecord Offset ", "Pad                 ",
        "Checksum            "};
    // Names match header bytes 1 to 7, hence i + 1.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        lib_.say(formatText("  %s\t= %02Xh\n", std::string(kNames[i]).c_str(), h[i + 1]));
    lib_.say("\n");
    return ErrorCode::kSuccess;
}

ErrorCode Display::internalUse() {
    lib_.say("Display Internal Use Area    \n");
    if (image().header[fru_header::kInternalUse] == 0) {
        lib_.say("Internal Use Information Area not present in this FRU device\n\n");
        return ErrorCode::kSuccess;
    }
    const auto bytes = std::span(image().internalUse).first(image().internalUseLength);
    // The low nibble of the first internal-use byte is shown as the version.
    lib_.say(formatText("Internal Information Area (Version %d, Length %d)\n",
                        image().internalUse[0] & 0x0F, static_cast<int>(bytes.size())));
    lib_.say(hexRows(bytes) + "\n\n");
    return ErrorCode::kSuccess;
}

ErrorCode Display::fields(const InfoArea& area, const AreaView& view) {
    // Fields past the fixed count are labelled Additional Field. The loop stops after the slot
    // that marks the end of the fields, so that slot is still printed.
    const std::vector<const FieldSlot*> slots = area.slots(newFormat_);
    const std::size_t fixed = usedFixedFields(area.kind, newFormat_);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string_view label = i < fixed ? view.labels[i] : "Additional Field";
        const FieldSlot& slot = *slots[i];
        // A failed line turns into kAlreadyReported, which run() returns at once, so the later
        // areas are not shown.
        if (printFieldLine(lib_, label, kFieldLengthMask, slot.typeLength, slot.data) !=
            ErrorCode::kSuccess)
            return ErrorCode::kAlreadyReported;
        if (slot.isEnd())
            break;
    }
    lib_.say("\n");
    return ErrorCode::kSuccess;
}

ErrorCode Display::infoArea(const AreaView& view) {
    lib_.say(view.title);
    // A damaged area is named where it stands; the display goes on.
    if (const ErrorCode fault = image().area(view.kind).readFault; fault != ErrorCode::kSuccess) {
        run_.errors.report(fault, true);
        lib_.say("\n");
        return ErrorCode::kSuccess;
    }
    const std::uint16_t length = image().areaLength(view.kind);
    if (length == 0) {
        lib_.say(view.absent);
        return ErrorCode::kSuccess;
    }
    const InfoArea& area = image().area(view.kind);
    // Board and product areas must start with 01h, but the chassis area is not checked. A mismatch
    // is reported and ends the display.
    if (view.kind != InfoAreaKind::Chassis && area.raw[0] != 0x01) {
        run_.report(ErrorCode::kEepromNotInitialized);
        return ErrorCode::kAlreadyReported;
    }
    lib_.say(formatText("%s Information Area (Version %d, Length %d)\n",
                        std::string(view.name).c_str(), area.raw[0] & 0x0F, length));
    if (view.kind == InfoAreaKind::Chassis) {
        lib_.say(formatText("  %-31s = %02Xh\n", "Chassis Type", area.raw[2]));
    } else {
        lib_.say(formatText("  %-31s = %02Xh\n", "Unicode Country Base", area.raw[2]));
        if (view.kind == InfoAreaKind::Board) {
            // Three bytes, low byte first. E.g. 10h 20h 00h gives 2010h, which is 8208 minutes.
            const unsigned long minutes = area.raw[3] | area.raw[4] << 8 | area.raw[5] << 16;
            lib_.say(formatText("  %-31s = %lu\n", "Manufacturing Time (mins)", minutes));
        }
    }
    return fields(area, view);
}

ErrorCode Display::multiRecords() {
    lib_.say("Display MultiRecord Area     \n");
    const CMultiRecordAreaList& records = image().multiRecords;
    // Nothing is shown when the header names no list or when parsing kept no records.
    if (image().header[fru_header::kMultiRecord] == 0 || records.count() == 0) {
        lib_.say("MultiRecord Information Area not present in this FRU device\n\n");
        return ErrorCode::kSuccess;
    }
    for (std::size_t i = 0; i < records.count(); ++i) {
        const MultiRecordArea& record = *records.at(i);
        lib_.say(formatText("MultiRecord Area %d (Version %d, Length %d)\n",
                            static_cast<int>(i + 1), record.header[1] & 0x0F,
                            static_cast<int>(record.size())));
        // A copy is shown with byte 2 replaced by the size of the data held, so the image itself
        // is not touched.
        std::array<std::uint8_t, MultiRecordArea::kHeaderSize> shown = record.header;
        shown[2] = static_cast<std::uint8_t>(record.data.size());
        lib_.say(hexRows(shown) + "\n");
        lib_.say(hexRows(record.data) + "\n");
    }
    lib_.say("\n");
    return ErrorCode::kSuccess;
}

// Where the dump ends: after the last MultiRecord, else after the last
// information area; 512 bytes when the header names none or cannot be read.
std::size_t Display::dumpEnd(const std::array<std::uint8_t, fru_header::kSize>& header,
                             bool& fault) {
    // The record headers are walked straight from the device, not from the FruImage, so the dump
    // end does not depend on a parsed image.
    if (header[fru_header::kMultiRecord] != 0) {
        std::size_t at = header[fru_header::kMultiRecord] * kAreaUnit;
        for (std::size_t n = 0; n < CMultiRecordAreaList::kMaxRecords; ++n) {
            std::array<std::uint8_t, MultiRecordArea::kHeaderSize + 1> h{};
            // Both a failed read and a header that does not sum to zero are reported here; fault
            // makes the dump stop without printing.
            if (fru_.ReadFruBytes(target_, static_cast<std::uint16_t>(at), h,
                                  MultiRecordArea::kHeaderSize) != ErrorCode::kSuccess ||
                !sumsToZero(std::span(h).first(MultiRecordArea::kHeaderSize))) {
                run_.report(ErrorCode::kInvalidMultiRecordHeader);
                fault = true;
                return 0;
            }
            at += MultiRecordArea::kHeaderSize + MultiRecordArea::dataLength(h[2], newFormat_);
            if ((h[1] & MultiRecordArea::kEndOfList) != 0)
                break;
        }
        return at;
    }
    // Without a MultiRecord list, the first present slot in the order product, board, chassis
    // gives the end. E.g. a product area at 80 with length byte 06h ends at 128.
    for (const std::size_t slot :
         {fru_header::kProduct, fru_header::kBoard, fru_header::kChassis}) {
        if (header[slot] == 0)
            continue;
        const std::size_t start = header[slot] * kAreaUnit;
        std::array<std::uint8_t, 2> length{};
        // If the length byte cannot be read, the dump falls back to 512 bytes instead of failing.
        if (fru_.ReadFruBytes(target_, static_cast<std::uint16_t>(start + 1), length, 1) !=
            ErrorCode::kSuccess)
            return kDumpWithoutAreas;
        return start + length[0] * kAreaUnit;
    }
    return kDumpWithoutAreas;
}

// The device's bytes from offset 0 to the dump's end in 8-byte reads (a last
// piece shorter than 8 bytes byte by byte, failed bytes left 00h); `bytes`
// is padded to whole dump lines. kAlreadyReported or a reported read failure.
ErrorCode Display::readRawImage(std::vector<std::uint8_t>& bytes, std::size_t& end) {
    std::array<std::uint8_t, fru_header::kSize + 1> first{};
    std::array<std::uint8_t, fru_header::kSize> header{};
    bool fault = false;
    end = kDumpWithoutAreas;
    // If the header cannot be read, end stays 512 and the dump goes on without a fault.
    if (fru_.ReadFruBytes(target_, 0, first, fru_header::kSize) == ErrorCode::kSuccess) {
        std::copy_n(first.begin(), header.size(), header.begin());
        end = dumpEnd(header, fault);
        if (fault)
            return ErrorCode::kAlreadyReported;
    }
    // E.g. end 200 gives 13 lines and 209 bytes. The extra byte leaves room for the
    // one-byte-longer span given to the last full read.
    const std::size_t lines = (end + kDumpLine - 1) / kDumpLine;
    bytes.assign(lines * kDumpLine + 1, 0x00);
    for (std::size_t at = 0; at < end; at += kAreaUnit) {
        const std::size_t n = std::min(kAreaUnit, end - at);
        // Full pieces go straight into bytes; a failure is reported and ends the dump, with
        // nothing printed.
        if (n == kAreaUnit) {
            if (fru_.ReadFruBytes(target_, static_cast<std::uint16_t>(at),
                                  std::span(bytes).subspan(at, n + 1),
                                  static_cast<std::uint16_t>(n)) != ErrorCode::kSuccess)
                return run_.report(ErrorCode::kEepromReadFailed);
            continue;
        }
        // After a short tail the outer loop ends, since at then passes end.
        for (std::size_t i = at; i < end; ++i) {
            std::array<std::uint8_t, 2> one{};
            if (fru_.ReadFruBytes(target_, static_cast<std::uint16_t>(i), one, 1) ==
                ErrorCode::kSuccess)
                bytes[i] = one[0];
        }
    }
    return ErrorCode::kSuccess;
}

ErrorCode Display::hexDump() {
    std::vector<std::uint8_t> bytes;
    std::size_t end = 0;
    if (const ErrorCode read = readRawImage(bytes, end); read != ErrorCode::kSuccess)
        return read;
    lib_.print("\n                       HEX FILE DISPLAY\n\n");
    lib_.print("0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F");
    lib_.print("     ----ASCII----\n");
    PageStatus status = run_.settings.pause ? PageStatus::More : PageStatus::NonStop;
    for (std::size_t start = 0; start < end; start += kDumpLine) {
        std::string line;
        std::string text;
        // Each line always prints 16 bytes, so the last line shows the 00h padding past end.
        for (std::size_t i = start; i < start + kDumpLine; ++i) {
            line += formatText("%02X ", bytes[i]);
            // Only bytes 21h to 7Eh are shown as characters; a space and every other byte show as
            // '.'.
            text += bytes[i] >= 0x21 && bytes[i] <= 0x7E ? static_cast<char>(bytes[i]) : '.';
        }
        lib_.print(line + "   " + text + "\n");
        // No check falls on the first page. A Stop answer is turned back into More, so the dump
        // always runs to its end.
        if (start >= kDumpPage && start % kDumpPage == 0) {
            status = lib_.page(status);
            if (status == PageStatus::Stop)
                status = PageStatus::More; // the dump goes on
        }
    }
    return ErrorCode::kSuccess;
}

// --json: the device as one object. Each damaged or uninitialized area is
// said on the console as the display says it, and named so in the object;
// the result is the display's.
ErrorCode Display::jsonDisplay(ErrorCode read) {
    std::vector<std::uint8_t> raw;
    std::size_t end = 0;
    // The raw image is read apart from the areas; when that read fails, the
    // device is written as unreadable and the areas' own damage decides.
    if (const ErrorCode rawRead = readRawImage(raw, end); rawRead != ErrorCode::kSuccess) {
        writeJsonLine(run_, {{"target", fruTargetJson(target_)},
                             {"error", errorJson(read != ErrorCode::kSuccess ? read : rawRead)}});
        return read != ErrorCode::kSuccess ? read : rawRead;
    }
    // result starts from the read's outcome, so a damaged area read earlier stays the result.
    ErrorCode result = read;
    for (const InfoAreaKind kind :
         {InfoAreaKind::Chassis, InfoAreaKind::Board, InfoAreaKind::Product}) {
        const InfoArea& area = image().area(kind);
        // Every damaged area is reported, whatever the result so far.
        if (area.readFault != ErrorCode::kSuccess)
            run_.errors.report(area.readFault, true);
        else if (fruAreaUninitialized(image(), kind) && result == ErrorCode::kSuccess) {
            run_.report(ErrorCode::kEepromNotInitialized);
            result = ErrorCode::kAlreadyReported;
        }
    }
    writeJsonLine(run_, fruDeviceJson(target_, image(), newFormat_,
                                      std::span(raw).first(std::min(end, raw.size()))));
    return result;
}

// /S: the display cannot be saved as a FRU file. No file is made or touched
// (an empty one would pass for a save), and the run fails once the display
// is shown.
ErrorCode Display::refuseSave() {
    lib_.print("The save to FRU file functionality is not supported\n");
    return ErrorCode::kAlreadyReported;
}

ErrorCode Display::run(std::string_view saveName) {
    lib_.say(formatText("FRU %s on bus %02Xh, Device ID %02Xh, IPMB address %02Xh, LUN %02X\n",
                        std::string(nvsTypeName(target_.nvsType)).c_str(), target_.bus,
                        target_.deviceId, target_.addresses[0], target_.lun));
    try {
        // A fresh image for each display; DisplayFru releases it afterwards.
        target_.deviceImage = std::make_unique<FruImage>();
    } catch (const std::bad_alloc&) {
        return reportInsufficientMemory(run_);
    }
    if (run_.settings.dump)
        return hexDump();
    // Damaged information areas do not hide the rest of the device: it is
    // shown, each damaged area named in its place, and the run still ends
    // with the first damage.
    const ErrorCode read = fru_.ReadFruDevice();
    // A failure other than the first area damage means the image cannot be trusted to show; it is
    // reported and written as a JSON error line.
    if (read != ErrorCode::kSuccess && read != image().firstAreaFault()) {
        run_.errors.report(read, true);
        writeJsonLine(run_, {{"target", fruTargetJson(target_)}, {"error", errorJson(read)}});
        return read;
    }
    if (run_.json != nullptr)
        return jsonDisplay(read);
    const ErrorCode saved =
        run_.settings.save && !saveName.empty() ? refuseSave() : ErrorCode::kSuccess;
    static const std::array<AreaView, 3> kViews = {{
        {InfoAreaKind::Chassis,
         "Display Chassis Area         \n",
         "Chassis Information Area not present in this FRU device\n\n",
         "Chassis",
         {"Part Number", "Serial Number"}},
        {InfoAreaKind::Board,
         "Display Board Area           \n",
         "Board Information Area not present in this FRU device\n\n",
         "Board",
         {"Manufacturer Name", "Product Name", "Serial Number", "Part Number", "Mftr FRU File ID"}},
        {InfoAreaKind::Product,
         "Display Product Area         \n",
         "Product Information Area not present in this FRU device\n\n",
         "Product",
         {"Manufacturer Name", "Product Name", "Part Number", "Product Version", "Serial Number",
          "Asset Tag", "Mftr FRU File ID"}},
    }};
    // The header is printed before any page prompt, and its result is not checked.
    header();
    PageStatus status = run_.settings.pause ? PageStatus::More : PageStatus::NonStop;
    const std::array<std::function<ErrorCode()>, 5> areas = {
        [&] { return internalUse(); }, [&] { return infoArea(kViews[0]); },
        [&] { return infoArea(kViews[1]); }, [&] { return infoArea(kViews[2]); },
        [&] { return multiRecords(); }};
    for (const auto& area : areas) {
        // A page prompt comes before each section; Stop ends the display early, but the read or
        // save result is still returned.
        status = lib_.page(status);
        if (status == PageStatus::Stop)
            break;
        // Only print failures and the uninitialized-area case reach here, and both have already
        // been reported.
        if (area() != ErrorCode::kSuccess)
            return ErrorCode::kAlreadyReported;
    }
    // The damage the read found, else the refused save.
    return read != ErrorCode::kSuccess ? read : saved;
}

} // namespace

ErrorCode CFRU::DisplayFru(std::string_view saveName) {
    // Without a current device nothing is shown.
    if (current_ == nullptr)
        return ErrorCode::kAlreadyReported;
    const ErrorCode result = Display(*this, *current_).run(saveName);
    // The image is freed on every path out of run().
    current_->deviceImage.reset();
    return result;
}

} // namespace pellam
