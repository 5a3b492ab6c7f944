/*
 * Moves runs of bytes to and from a FRU device. readMethod and writeMethod choose a path from the
 * target's NVS type and bus, and refusal rejects a forbidden target or range before anything is
 * sent. The BMC path sends Read/Write FRU Data in chunks, with piece sizes that can change over
 * the network. The EEPROM path uses Master Write-Read with pauses, keeps writes inside 8-byte
 * pages and verifies them by reading back. Each chunk prints a progress line unless the run is
 * quiet, and clearProgress wipes it afterwards.
 */
#include "fru/fru_device_access.h"

#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "core/text_format.h"
#include "ipmi/fru_commands.h"
#include "ipmi/master_write_read.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace pellam {
namespace {

constexpr std::uint8_t kBmcBus = ipmi::kOwnFruBus;   // the BMC's own FRU
constexpr std::uint8_t kMbmcFruBus = ipmi::kIpmbBus; // the BMC's FRU, writes go byte-wise
constexpr std::size_t kReadChunk = 8;
constexpr std::size_t kWriteChunk = 16;
constexpr std::size_t kEepromPage = 8;
constexpr std::size_t kEepromSize = 256; // offsets travel as one byte
// The attempt limit shared by askRead, the local retries in writeBmcFru, and eepromTransfer.
constexpr int kAttempts = 4;
constexpr std::uint32_t kEepromPauseMs = 25;
constexpr std::uint32_t kEepromSettleMs = 50;
// Wider than either progress line, so one pass of blanks wipes the whole line.
constexpr std::size_t kProgressWipe = 54;

// Exactly the bytes asked for, and the count says so.
bool wholeRead(const ipmi::Response& response, std::size_t n) {
    if (!response.sent())
        return false;
    const auto bytes = ipmi::fruDataRead(response);
    // The answer's data holds a count byte and then the bytes, so asking for 8 bytes needs exactly
    // 9 data bytes. A short answer fails even when the exchange itself succeeded.
    return bytes && bytes->size() == n && response.data().size() == n + 1;
}

bool isEeprom(NvsType type) {
    return type == NvsType::Ds1624s || type == NvsType::At24c02;
}

// The write part of an EEPROM transfer: DS1624S parts take their memory
// access command 17h before the offset (one byte), AT24C02 parts only the
// offset; then the bytes to write, if any.
constexpr std::uint8_t kDs1624sMemoryAccess = 0x17;
// For example, offset 10h with bytes AA BB gives 17 10 AA BB on a DS1624S and 10 AA BB on an
// AT24C02.
std::vector<std::uint8_t> eepromWritePart(bool ds1624s, std::uint8_t offset,
                                          std::span<const std::uint8_t> bytes = {}) {
    std::vector<std::uint8_t> part;
    if (ds1624s)
        part.push_back(kDs1624sMemoryAccess);
    part.push_back(offset);
    part.insert(part.end(), bytes.begin(), bytes.end());
    return part;
}

} // namespace

FruDeviceAccess::FruDeviceAccess(CProto& transport, LibFunct& console)
    : transport_(transport), console_(console), run_(console.run()) {}

bool FruDeviceAccess::quiet() const {
    // Quiet while either the run's probe flag or the transport state says so. This suppresses
    // progress lines and turns reports into kAlreadyReported.
    return run_.probeQuiet.on() || transport_.state().quiet();
}

void FruDeviceAccess::pause(std::uint32_t ms) {
    transport_.timing().delay(ms);
}

void FruDeviceAccess::progress(std::string_view verb, std::size_t first, std::size_t last,
                               bool show) {
    if (!show)
        return;
    // Any verb other than "Reading" gets the writing text.
    const bool reading = verb == "Reading";
    console_.progress(formatText(reading ? "Reading FRU bytes %3X - %3X          \r"
                                         : "Writing FRU bytes %3X - %3X            \r",
                                 static_cast<unsigned>(first), static_cast<unsigned>(last)),
                      true);
}

void FruDeviceAccess::clearProgress(bool show) {
    if (show)
        console_.progress("\r" + std::string(kProgressWipe, ' ') + "\r", true);
}

FruDeviceAccess::Method FruDeviceAccess::readMethod(const FruTarget& target) const {
    switch (target.nvsType) {
    case NvsType::ImbDevice:
        // On the BMC's own FRU bus or on the IPMB bus, an IMB device is read with Read FRU Data.
        // On any other bus it is reached byte-wise through its controller.
        return target.bus == kBmcBus || target.bus == kMbmcFruBus ? Method::BmcFru
                                                                  : Method::ByteWise;
    case NvsType::Ds1624s:
    case NvsType::At24c02:
        return Method::Eeprom;
    case NvsType::MbmcFru:
        // An mBMC FRU is reachable only on the IPMB bus. Refused makes refusal report
        // kInvalidBusAddress.
        return target.bus == kMbmcFruBus ? Method::BmcFru : Method::Refused;
    default:
        return Method::None;
    }
}

FruDeviceAccess::Method FruDeviceAccess::writeMethod(const FruTarget& target) const {
    if (target.nvsType == NvsType::ImbDevice)
        return target.bus == kBmcBus ? Method::BmcFru : Method::ByteWise;
    return readMethod(target);
}

// Runs this access will not carry out, reported before anything is sent: an
// mBMC FRU anywhere but bus FEh transfers nothing, and an EEPROM run past
// offset FFh would wrap onto the start of the part.
ErrorCode FruDeviceAccess::refusal(const FruTarget& target, std::uint16_t offset,
                                   std::size_t count) {
    if (readMethod(target) == Method::Refused)
        return run_.report(ErrorCode::kInvalidBusAddress);
    // For example, offset F8h with 8 bytes ends exactly at 256 and passes, while offset F8h with
    // 10 bytes reaches 258 and is refused.
    if (isEeprom(target.nvsType) && offset + count > kEepromSize)
        return run_.report(ErrorCode::kInvalidDeviceAddress);
    return ErrorCode::kSuccess;
}

ErrorCode FruDeviceAccess::ReadFruBytes(const FruTarget& target, std::uint16_t offset,
                                        std::span<std::uint8_t> buffer, std::uint16_t count) {
    // The count never exceeds the buffer, so a one-byte buffer with count 20 reads one byte.
    count = static_cast<std::uint16_t>(std::min<std::size_t>(count, buffer.size()));
    const Method method = readMethod(target);
    // A type with no method sends nothing and prints nothing.
    if (method == Method::None)
        return ErrorCode::kAlreadyReported;
    if (const ErrorCode refused = refusal(target, offset, count); refused != ErrorCode::kSuccess)
        return refused;
    const std::span<std::uint8_t> out = buffer.first(count);
    Run run;
    if (method == Method::BmcFru)
        run = readBmcFru(target, offset, out);
    else if (method == Method::Eeprom)
        run = readEeprom(target, offset, out);
    else
        run = readByteWise(target, offset, out);
    // The 00h goes right after the last byte read, which is also where a short run stopped. When
    // the run filled the whole buffer, no terminator is written, which is why readFruImage passes
    // one spare byte.
    if (run.done < buffer.size())
        buffer[run.done] = 0x00;
    if (count == 1 && buffer.size() > 1 && buffer[1] != 0x00)
        console_.print("Warning, invalid string terminator\n");
    // A code a method set itself, such as an EEPROM that never answered, comes first. Otherwise a
    // short run becomes kFruStringReadFailed.
    if (run.code != ErrorCode::kSuccess)
        return run.code;
    if (run.done < count)
        return quiet() ? ErrorCode::kAlreadyReported : run_.report(ErrorCode::kFruStringReadFailed);
    return ErrorCode::kSuccess;
}

std::uint16_t FruDeviceAccess::WriteFruBytes(const FruTarget& target, std::uint16_t offset,
                                             std::span<const std::uint8_t> bytes) {
    const Method method = writeMethod(target);
    bool written = false;
    // The refusal has already been reported inside refusal. A type with no method, or a partly
    // written run, yields 0, and the caller has to report it.
    if (method != Method::None && refusal(target, offset, bytes.size()) == ErrorCode::kSuccess) {
        if (method == Method::BmcFru)
            written = writeBmcFru(target, offset, bytes);
        else if (method == Method::Eeprom)
            written = writeEeprom(target, offset, bytes);
        else
            written = writeByteWise(target, offset, bytes);
    }
    return written ? static_cast<std::uint16_t>(bytes.size()) : 0;
}

ipmi::Response FruDeviceAccess::askRead(const ipmi::Request& request, std::size_t asked) {
    ipmi::Response response;
    // Attempts 1 to 3 run with the transport hushed, and the fourth runs unhushed. Only the last
    // failure can show, and the loop stops at the first whole read.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        std::optional<QuietTransport> hush;
        if (attempt < kAttempts)
            hush.emplace(transport_.state());
        response = ipmi::exchange(transport_, request);
        if (wholeRead(response, asked))
            break;
    }
    return response;
}

FruDeviceAccess::Run FruDeviceAccess::readBmcFru(const FruTarget& target, std::uint16_t offset,
                                                 std::span<std::uint8_t> out) {
    const bool show = out.size() > 1 && !quiet();
    Run run;
    const bool remote = overNetwork();
    while (run.done < out.size()) {
        // Over the network the piece comes from lanReadPiece_. lanExchange may shrink it, but
        // never below kReadChunk.
        const std::size_t n = std::min(remote ? lanReadPiece_ : kReadChunk, out.size() - run.done);
        const auto at = static_cast<std::uint16_t>(offset + run.done);
        progress("Reading", at, at + n - 1, show);
        const ipmi::Request request =
            ipmi::ReadFruData{target.deviceId, at, static_cast<std::uint8_t>(n),
                              run_.bmc.ipmi10Messaging}
                .request();
        bool refused = false;
        const ipmi::Response response =
            remote ? lanExchange(request, true, n, lanReadPiece_, kReadChunk, refused)
                   : askRead(request, n);
        // The BMC refused the size. The same offset is asked again with the smaller piece, and
        // run.done stays unchanged.
        if (refused)
            continue;
        // An unsent request stops the run without a code of its own. ReadFruBytes then treats the
        // shortfall as a failed read.
        if (!response.sent())
            break;
        if (!wholeRead(response, n)) {
            if (!quiet())
                run_.report(ErrorCode::kBmcSendFailed);
            break;
        }
        const auto bytes = ipmi::fruDataRead(response);
        // wholeRead has already checked that the bytes exist and that exactly n came back.
        std::copy(bytes->begin(), bytes->end(),
                  out.begin() + static_cast<std::ptrdiff_t>(run.done));
        run.done += n;
    }
    clearProgress(show);
    return run;
}

bool FruDeviceAccess::writeBmcFru(const FruTarget& target, std::uint16_t offset,
                                  std::span<const std::uint8_t> bytes) {
    const bool show = bytes.size() > 1;
    bool ok = true;
    const bool remote = overNetwork();
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const std::size_t n = std::min(remote ? lanWritePiece_ : kWriteChunk, bytes.size() - done);
        const auto at = static_cast<std::uint16_t>(offset + done);
        progress("Writing", at, at + n - 1, show);
        const ipmi::Request request =
            ipmi::WriteFruData{target.deviceId, at, bytes.subspan(done, n),
                               run_.bmc.ipmi10Messaging}
                .request();
        ipmi::Response response;
        // The response starts with a failure result, so on a local interface the loop below makes
        // the first exchange.
        response.result = ErrorCode::kAlreadyReported;
        if (remote) {
            bool refused = false;
            response = lanExchange(request, false, n, lanWritePiece_, kWriteChunk, refused);
            if (refused)
                continue;
        }
        // Remotely, lanExchange counts as the first attempt; locally, up to four plain exchanges
        // are made. Only unsent requests are retried, never a short written count.
        for (int attempt = remote ? 1 : 0; attempt < kAttempts && !response.sent(); ++attempt)
            response = ipmi::exchange(transport_, request);
        // The BMC's own count of written bytes must equal the piece. done advances even on
        // failure, but the loop then ends.
        ok = response.sent() && ipmi::fruDataWritten(response) == n;
        done += n;
    }
    clearProgress(show);
    return ok;
}

// One Master Write-Read to the target's EEPROM, tried up to four times.
bool FruDeviceAccess::eepromTransfer(const FruTarget& target, std::span<std::uint8_t> data,
                                     std::uint8_t writeCount, std::uint8_t readCount) {
    // The answer is read back into `data`, so the write part is kept aside and restored before
    // each attempt.
    const std::vector<std::uint8_t> written(data.begin(), data.begin() + writeCount);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::copy(written.begin(), written.end(), data.begin());
        std::uint8_t completionCode = 0;
        const ExchangeStatus status =
            ipmi::masterWriteRead(transport_, target.addresses[0], target.bus, readCount, data,
                                  writeCount, completionCode);
        // A transfer succeeds only when both the transport status and the completion code are 0.
        if (status == 0 && completionCode == 0)
            return true;
    }
    return false;
}

FruDeviceAccess::Run FruDeviceAccess::readEeprom(const FruTarget& target, std::uint16_t offset,
                                                 std::span<std::uint8_t> out) {
    const bool show = out.size() > 1 && !quiet();
    const bool ds1624s = target.nvsType == NvsType::Ds1624s;
    Run run;
    // The part gets a pause before the first transfer and after each chunk.
    pause(kEepromPauseMs);
    while (run.done < out.size()) {
        const std::size_t n = std::min(kReadChunk, out.size() - run.done);
        const auto at = static_cast<std::uint16_t>(offset + run.done);
        progress("Reading", at, at + n - 1, show);
        // 32 bytes is enough room: the write part has at most 2 bytes and the answer at most 8.
        std::array<std::uint8_t, 32> data{};
        const std::vector<std::uint8_t> part =
            eepromWritePart(ds1624s, static_cast<std::uint8_t>(at));
        std::copy(part.begin(), part.end(), data.begin());
        if (!eepromTransfer(target, data, static_cast<std::uint8_t>(part.size()),
                            static_cast<std::uint8_t>(n))) {
            // The code is set on the run, so ReadFruBytes returns it instead of the short-read
            // code.
            run.code = quiet() ? ErrorCode::kAlreadyReported : run_.report(ErrorCode::kI2cProtocol);
            break;
        }
        // The answer's bytes start at the front of `data`.
        std::copy_n(data.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(run.done));
        run.done += n;
        pause(kEepromPauseMs);
    }
    clearProgress(show);
    return run;
}

bool FruDeviceAccess::writeEeprom(const FruTarget& target, std::uint16_t offset,
                                  std::span<const std::uint8_t> bytes) {
    const bool show = bytes.size() > 1;
    const bool ds1624s = target.nvsType == NvsType::Ds1624s;
    pause(kEepromPauseMs);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t at = offset + done;
        // Never across an 8-byte page of the part.
        const std::size_t n = std::min(kEepromPage - at % kEepromPage, bytes.size() - done);
        progress("Writing", at, at + n - 1, show);
        std::array<std::uint8_t, 32> data{};
        const std::vector<std::uint8_t> part =
            eepromWritePart(ds1624s, static_cast<std::uint8_t>(at), bytes.subspan(done, n));
        std::copy(part.begin(), part.end(), data.begin());
        // A read count of 0 makes the transfer a plain write.
        if (!eepromTransfer(target, data, static_cast<std::uint8_t>(part.size()), 0)) {
            clearProgress(show);
            run_.report(ErrorCode::kI2cProtocol);
            return false;
        }
        done += n;
        pause(kEepromPauseMs);
    }
    clearProgress(show);
    // The part gets time to finish its last page write before the verifying read.
    pause(kEepromSettleMs);
    std::vector<std::uint8_t> back(bytes.size(), 0);
    // The verify read shows its own progress lines and may report kI2cProtocol. A mismatch returns
    // false without a report, so WriteFruBytes returns 0.
    const Run read = readEeprom(target, offset, back);
    return read.code == ErrorCode::kSuccess && read.done == bytes.size() &&
           std::equal(back.begin(), back.end(), bytes.begin());
}

} // namespace pellam
