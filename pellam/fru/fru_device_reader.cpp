/*
 * Reads a FRU device's storage into a FruImage in a fixed order. First come the common header,
 * each information area's length from its second byte, the MultiRecord list's length found by
 * walking its record headers, and the internal-use extent worked out from the header offsets. Only
 * once all lengths are known are the bytes fetched: internal use, each information area (checked
 * for field end, zero padding and checksum) and the MultiRecord list, which is parsed into the
 * image's record list. Bytes come from the read-ahead when it covers the range, else from direct
 * device reads.
 */
#include "fru/fru_device_reader.h"

#include "console/lib_funct.h"
#include "core/text_format.h"
#include "fru/fru_read_ahead.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace pellam {
namespace {

// Upper bound for an area's length byte times kAreaUnit; a larger value marks the area damaged in
// areaLengths.
constexpr std::size_t kMaxAreaLength = InfoArea::kRawSize;
// Length given to the internal-use area when no later area offset is set in the header.
constexpr std::uint16_t kNoAreaAfterInternalUse = 256;

// Per information area: its header slot and its length, padding and
// checksum codes.
struct AreaCodes {
    InfoAreaKind kind;
    std::size_t headerSlot;
    ErrorCode length;
    ErrorCode padding;
    ErrorCode checksum;
};

// areaLengths and read walk the areas in this order: chassis, board, product.
constexpr std::array<AreaCodes, 3> kAreas = {{
    {InfoAreaKind::Chassis, fru_header::kChassis, ErrorCode::kChassisLengthOnServer,
     ErrorCode::kChassisPaddingNotZero, ErrorCode::kChassisAreaChecksum},
    {InfoAreaKind::Board, fru_header::kBoard, ErrorCode::kBoardLengthOnServer,
     ErrorCode::kBoardPaddingNotZero, ErrorCode::kBoardAreaChecksum},
    {InfoAreaKind::Product, fru_header::kProduct, ErrorCode::kProductLengthOnServer,
     ErrorCode::kProductPaddingNotZero, ErrorCode::kProductAreaChecksum},
}};

// Lives for one ReadFruDevice call. read() runs the private steps in order, and each step leaves
// its results in image_ for the next: the lengths from areaLengths and multiRecordLength size
// every later byte read.
class DeviceReader {
  public:
    DeviceReader(FruDeviceAccess& access, LibFunct& console, const FruTarget& target,
                 FruImage& image, bool newFormat)
        : access_(access), console_(console), target_(target), image_(image), newFormat_(newFormat),
          ahead_(access, target) {}

    ErrorCode read();

  private:
    // Header slots hold offsets in units of kAreaUnit; with 8-byte units a slot of 02h gives
    // offset 16. A zero slot gives offset 0.
    std::uint16_t offsetOf(std::size_t slot) const {
        return static_cast<std::uint16_t>(image_.header[slot] * kAreaUnit);
    }
    bool readBytes(std::uint16_t offset, std::span<std::uint8_t> out);
    ErrorCode readHeader();
    bool readInEights(std::uint16_t offset, std::span<std::uint8_t> out);
    ErrorCode areaLengths();
    ErrorCode multiRecordLength();
    void internalUseLength();
    ErrorCode readInfoArea(const AreaCodes& codes);
    ErrorCode damaged(const AreaCodes& codes, ErrorCode fault);
    ErrorCode readMultiRecords();

    FruDeviceAccess& access_;
    LibFunct& console_;
    const FruTarget& target_;
    FruImage& image_;
    bool newFormat_;
    // Over the network: the device's bytes fetched in large reads.
    FruReadAhead ahead_;
};

// Uses the read-ahead only when it holds the whole range. Otherwise the device is read into a
// buffer one byte longer than the request, matching the other ReadFruBytes calls here. Only the
// requested bytes are copied back, and they are copied even when the read fails; only the returned
// flag tells.
bool DeviceReader::readBytes(std::uint16_t offset, std::span<std::uint8_t> out) {
    if (ahead_.covers(offset, out.size()))
        return ahead_.read(offset, out);
    std::vector<std::uint8_t> buffer(out.size() + 1, 0);
    const ErrorCode result =
        access_.ReadFruBytes(target_, offset, buffer, static_cast<std::uint16_t>(out.size()));
    std::copy_n(buffer.begin(), out.size(), out.begin());
    return result == ErrorCode::kSuccess;
}

// Splits the range into kAreaUnit pieces, the last one shorter. With 8-byte units, 20 bytes at
// offset 40 become reads of 8 at 40, 8 at 48 and 4 at 56. The first failed piece stops the loop
// and leaves the later bytes of out as they were.
bool DeviceReader::readInEights(std::uint16_t offset, std::span<std::uint8_t> out) {
    for (std::size_t done = 0; done < out.size(); done += kAreaUnit) {
        const std::size_t n = std::min(kAreaUnit, out.size() - done);
        if (!readBytes(static_cast<std::uint16_t>(offset + done), out.subspan(done, n)))
            return false;
    }
    return true;
}

// An information area that cannot be taken as read is blanked and keeps
// its fault; the areas around it stay as read.
ErrorCode DeviceReader::damaged(const AreaCodes& codes, ErrorCode fault) {
    InfoArea& area = image_.area(codes.kind);
    area = InfoArea(codes.kind);
    area.readFault = fault;
    return fault;
}

// 8 x the length byte of each present area. A length beyond the 256 bytes
// an area can hold marks the area damaged with its length error (the area
// then counts as absent).
ErrorCode DeviceReader::areaLengths() {
    for (const AreaCodes& codes : kAreas) {
        std::uint16_t& length = image_.areaLength(codes.kind);
        // The length and the fault are reset before the checks, so an absent or damaged area ends
        // with length 0 and no fault from an earlier read survives.
        length = 0;
        image_.area(codes.kind).readFault = ErrorCode::kSuccess;
        if (image_.header[codes.headerSlot] == 0)
            continue;
        std::array<std::uint8_t, 1> units{};
        // The area's second byte holds its length in units; if that byte cannot be read, the whole
        // read fails as an invalid header.
        if (!readBytes(static_cast<std::uint16_t>(offsetOf(codes.headerSlot) + 1), units))
            return ErrorCode::kInvalidHeader;
        // damaged() resets the area and keeps the length fault in it; length stays 0, so
        // readInfoArea later skips the area.
        if (units[0] * kAreaUnit > kMaxAreaLength)
            damaged(codes, codes.length);
        else
            length = static_cast<std::uint16_t>(units[0] * kAreaUnit);
    }
    return ErrorCode::kSuccess;
}

// Walks the record headers (read byte by byte) up to the end-of-list record.
ErrorCode DeviceReader::multiRecordLength() {
    image_.multiRecordLength = 0;
    if (image_.header[fru_header::kMultiRecord] == 0)
        return ErrorCode::kSuccess;
    const std::uint16_t start = offsetOf(fru_header::kMultiRecord);
    // at is an absolute device offset; the list length is at minus start once the end-of-list
    // record is seen.
    std::size_t at = start;
    for (std::size_t records = 0; records < CMultiRecordAreaList::kMaxRecords; ++records) {
        std::array<std::uint8_t, MultiRecordArea::kHeaderSize> header{};
        for (std::size_t i = 0; i < header.size(); ++i) {
            // Each header byte is read on its own through readBytes, so a read-ahead that covers
            // it serves it.
            if (!readBytes(static_cast<std::uint16_t>(at + i), std::span(header).subspan(i, 1)))
                return ErrorCode::kEepromReadFailed;
        }
        if (!sumsToZero(header))
            return ErrorCode::kInvalidMultiRecordHeader;
        // header[2] is the record's data length byte, turned into a byte count by dataLength under
        // the chosen format; the next header follows that data.
        at += MultiRecordArea::kHeaderSize + MultiRecordArea::dataLength(header[2], newFormat_);
        // The end-of-list bit lives in the second header byte; the length taken here includes this
        // last record and its data.
        if ((header[1] & MultiRecordArea::kEndOfList) != 0) {
            image_.multiRecordLength = static_cast<std::uint16_t>(at - start);
            return ErrorCode::kSuccess;
        }
    }
    return ErrorCode::kInvalidMultiRecordHeader; // no end of list within 16 records
}

// The internal-use area runs from its offset to the first present area
// after it (256 bytes when none follows), as far as its 2048-byte buffer
// goes. Without an internal-use offset the area is absent and the header is
// its own 8 bytes.
void DeviceReader::internalUseLength() {
    // With 8-byte units, an internal-use slot of 01h gives offset 8 and a header length of 8. A
    // zero slot also gives fru_header::kSize.
    const std::size_t iuOffset = image_.header[fru_header::kInternalUse] * kAreaUnit;
    image_.headerLength = static_cast<std::uint8_t>(iuOffset == 0 ? fru_header::kSize : iuOffset);
    image_.internalUseLength = 0;
    if (iuOffset == 0)
        return;
    std::size_t next = 0;
    // The first nonzero slot in this fixed order decides the next area, even if a later slot holds
    // a smaller offset.
    for (const std::size_t slot : {fru_header::kChassis, fru_header::kBoard, fru_header::kProduct,
                                   fru_header::kMultiRecord}) {
        if (image_.header[slot] != 0) {
            next = image_.header[slot] * kAreaUnit;
            break;
        }
    }
    // E.g. internal use at 8 and chassis at 72 give 64 bytes. A next area at or before the
    // internal-use offset leaves the length 0.
    if (next == 0)
        image_.internalUseLength = kNoAreaAfterInternalUse;
    else if (next > iuOffset)
        image_.internalUseLength =
            static_cast<std::uint16_t>(std::min(next - iuOffset, FruImage::kInternalUseSize));
}

ErrorCode DeviceReader::readInfoArea(const AreaCodes& codes) {
    const std::size_t length = image_.areaLength(codes.kind);
    // A zero length means the area is absent or was already marked damaged by areaLengths.
    if (length == 0)
        return ErrorCode::kSuccess;
    InfoArea& area = image_.area(codes.kind);
    // The area is reset before reading, so no fields or bytes from an earlier read stay past
    // length.
    area = InfoArea(codes.kind);
    if (!readInEights(offsetOf(codes.headerSlot), std::span(area.raw).first(length)))
        return ErrorCode::kEepromReadFailed;
    // end is the index where the parsed fields stop; an empty result means the fields do not fit,
    // and the area is damaged with its length code.
    const std::optional<std::size_t> end = extractAreaFields(area, length, newFormat_);
    if (!end)
        return damaged(codes, codes.length);
    // Padding runs from just after end up to, but not including, the last byte. E.g. length 64 and
    // end 40 check bytes 41 to 62.
    const auto padding = std::span(area.raw).subspan(*end + 1, length - 1 - (*end + 1));
    if (std::any_of(padding.begin(), padding.end(), [](std::uint8_t b) { return b != 0; }))
        return damaged(codes, codes.padding);
    area.checksum = area.raw[length - 1];
    const auto bytes = std::span(area.raw).first(length);
    if (!sumsToZero(bytes)) {
        // Before the area is blanked, the checksum that would make it sum to zero is printed,
        // computed from every byte but the last.
        console_.say(formatText("Correct checksum should be 0x%02X\n",
                                zeroChecksum(bytes.first(length - 1))));
        return damaged(codes, codes.checksum);
    }
    return ErrorCode::kSuccess;
}

ErrorCode DeviceReader::readMultiRecords() {
    image_.multiRecords.clear();
    if (image_.multiRecordLength == 0)
        return ErrorCode::kSuccess;
    // The whole list is fetched in one read, sized by the walk in multiRecordLength.
    std::vector<std::uint8_t> work(image_.multiRecordLength);
    if (!readBytes(offsetOf(fru_header::kMultiRecord), work))
        return ErrorCode::kEepromReadFailed;
    RunContext& run = console_.run();
    // The parser's messages go to the run's output and error sinks.
    return image_.multiRecords.parse(work, newFormat_, run.out, run.errors);
}

ErrorCode DeviceReader::readHeader() {
    // Without cached header bytes, the plain ReadCommonHeader path is used; cached bytes get the
    // same validity check.
    if (!ahead_.covers(0, image_.header.size()))
        return ReadCommonHeader(access_, target_, image_.header);
    if (!ahead_.read(0, image_.header))
        return ErrorCode::kEepromReadFailed;
    return validCommonHeader(image_.header) ? ErrorCode::kSuccess
                                            : ErrorCode::kHeaderChecksumInvalid;
}

ErrorCode DeviceReader::read() {
    ErrorCode result = readHeader();
    if (result != ErrorCode::kSuccess) {
        // A total length of 0 marks the device as unreadable to callers.
        image_.totalLength = 0;
        return result;
    }
    // A failed length or record walk stops the read before any area bytes are fetched.
    if ((result = areaLengths()) != ErrorCode::kSuccess ||
        (result = multiRecordLength()) != ErrorCode::kSuccess)
        return result;
    internalUseLength();
    // E.g. header 8, internal use 64, board 64, product 72 and no chassis or MultiRecord give 208.
    image_.totalLength = static_cast<std::uint16_t>(
        image_.headerLength + image_.internalUseLength + image_.chassisLength + image_.boardLength +
        image_.productLength + image_.multiRecordLength);
    const auto internalUse = std::span(image_.internalUse).first(image_.internalUseLength);
    // A zero internal-use length gives an empty span, and readInEights then reads nothing.
    if (!readInEights(offsetOf(fru_header::kInternalUse), internalUse))
        return ErrorCode::kEepromReadFailed;
    // A damaged area does not stop the read: the others are kept, and the
    // first damage is the result.
    for (const AreaCodes& codes : kAreas) {
        // Only a device read failure stops the loop; length, padding and checksum damage stays in
        // each area while the next areas are still read.
        if ((result = readInfoArea(codes)) == ErrorCode::kEepromReadFailed)
            return result;
    }
    result = readMultiRecords();
    // A MultiRecord fault takes precedence over any information-area damage.
    return result != ErrorCode::kSuccess ? result : image_.firstAreaFault();
}

} // namespace

ErrorCode ReadCommonHeader(FruDeviceAccess& access, const FruTarget& target,
                           std::array<std::uint8_t, fru_header::kSize>& header) {
    // The buffer is one byte longer than the header, like the other ReadFruBytes buffers; only
    // fru_header::kSize bytes are copied out.
    std::array<std::uint8_t, fru_header::kSize + 1> buffer{};
    if (access.ReadFruBytes(target, 0, buffer, fru_header::kSize) != ErrorCode::kSuccess)
        return ErrorCode::kEepromReadFailed;
    std::copy_n(buffer.begin(), header.size(), header.begin());
    return validCommonHeader(header) ? ErrorCode::kSuccess : ErrorCode::kHeaderChecksumInvalid;
}

ErrorCode ReadFruDevice(FruDeviceAccess& access, LibFunct& console, const FruTarget& target,
                        FruImage& image, bool newFormat) {
    // A fresh reader per call, so no read-ahead contents carry over between calls.
    return DeviceReader(access, console, target, image, newFormat).read();
}

} // namespace pellam
