#include "bmc/cproto.h"
#include "fru/fru_device_access.h"
#include "ipmi/app_commands.h"
#include "ipmi/bridged_request.h"
#include "ipmi/fru_commands.h"

#include <algorithm>

// Byte-wise access to a FRU device behind another controller: each byte is
// its own request forwarded over the IPMB. With controller 20h the device
// is a management controller at the device address (Read/Write FRU Data);
// otherwise it is an EEPROM on a private bus of the controller (Master
// Write-Read forwarded to the controller).
namespace pellam {
namespace {

constexpr std::size_t kProgressGroup = 8;
constexpr int kReadAttempts = 4;
// Pauses after the attempts of a byte write: 20 ms, twenty times longer
// after each further attempt (the last one kept for any later attempt).
constexpr std::uint32_t kFirstWritePauseMs = 20;
constexpr std::uint32_t kWritePauseFactor = 20;
constexpr std::uint32_t kLongestWritePauseMs = 8000;
constexpr int kWriteBudget = 3;

} // namespace

// Forwards `request` to the controller at `address`, on the target's LUN.
ipmi::BridgedAnswer FruDeviceAccess::bridged(const FruTarget& target, std::uint8_t address,
                                             ipmi::Request request) {
    request.netFnLun = static_cast<std::uint8_t>(request.netFnLun | (target.lun & ipmi::kLunMask));
    return ipmi::sendBridgedRequest(transport_, address, request);
}

// Each attempt stands or falls by its own answer.
bool FruDeviceAccess::readByteOnce(const FruTarget& target, std::uint16_t offset,
                                   std::uint8_t& byte) {
    if (target.controller == ipmi::kBmcAddress) {
        const ipmi::BridgedAnswer answer = bridged(
            target, target.addresses[0],
            ipmi::ReadFruData{target.deviceId, offset, 1, run_.bmc.ipmi10Messaging}.request());
        byte = answer.data[1]; // after the count returned
        return answer.succeeded();
    }
    const std::array<std::uint8_t, 1> at{static_cast<std::uint8_t>(offset)};
    const ipmi::BridgedAnswer answer =
        bridged(target, target.controller,
                ipmi::MasterWriteRead{target.bus, target.addresses[0], 1, at}.request());
    byte = answer.data[0];
    return answer.succeeded();
}

// Up to four attempts.
bool FruDeviceAccess::readByteAttempts(const FruTarget& target, std::uint16_t offset,
                                       std::uint8_t& byte) {
    for (int attempt = 1; attempt <= kReadAttempts; ++attempt) {
        if (readByteOnce(target, offset, byte))
            return true;
    }
    return false;
}

FruDeviceAccess::Run FruDeviceAccess::readByteWise(const FruTarget& target, std::uint16_t offset,
                                                   std::span<std::uint8_t> out) {
    const bool show = out.size() > 1 && !quiet();
    Run run;
    for (; run.done < out.size(); ++run.done) {
        if (run.done % kProgressGroup == 0) {
            const std::size_t last = std::min(run.done + kProgressGroup, out.size()) - 1;
            progress("Reading", offset + run.done, offset + last, show);
        }
        const auto at = static_cast<std::uint16_t>(offset + run.done);
        if (!readByteAttempts(target, at, out[run.done]))
            break;
    }
    clearProgress(show);
    return run;
}

bool FruDeviceAccess::sendByteOnce(const FruTarget& target, std::uint16_t offset,
                                   std::uint8_t byte) {
    const bool ipmi10 = run_.bmc.ipmi10Messaging;
    if (target.controller == ipmi::kBmcAddress) {
        const std::array<std::uint8_t, 1> one{byte};
        return bridged(target, target.addresses[0],
                       ipmi::WriteFruData{target.deviceId, offset, one, ipmi10}.request())
            .succeeded();
    }
    // Older controllers take the offset and the byte without a read count.
    const std::array<std::uint8_t, 2> written{static_cast<std::uint8_t>(offset), byte};
    const ipmi::Request request =
        ipmi10 ? ipmi::MasterWriteRead{target.bus, target.addresses[0], 0, written}.request()
               : ipmi::LegacyMasterWrite{target.bus, target.addresses[0], written}.request();
    return bridged(target, target.controller, request).succeeded();
}

// Writes one byte and reads it back until it holds. The budget of 3 goes
// down after every attempt and once more after a failed send: four attempts
// when the sends succeed, two when they fail.
bool FruDeviceAccess::writeOneByte(const FruTarget& target, std::uint16_t offset,
                                   std::uint8_t byte) {
    std::uint32_t pauseMs = kFirstWritePauseMs;
    for (int budget = kWriteBudget;; --budget) {
        const bool sent = sendByteOnce(target, offset, byte);
        pause(pauseMs);
        pauseMs = std::min(pauseMs * kWritePauseFactor, kLongestWritePauseMs);
        std::uint8_t back = 0;
        if (sent && readByteOnce(target, offset, back) && back == byte)
            return true;
        if (!sent)
            --budget;
        if (budget <= 0) {
            run_.report(ErrorCode::kEepromVerifyFailed);
            return false;
        }
    }
}

bool FruDeviceAccess::writeByteWise(const FruTarget& target, std::uint16_t offset,
                                    std::span<const std::uint8_t> bytes) {
    const bool show = bytes.size() > 1;
    bool ok = true;
    for (std::size_t i = 0; ok && i < bytes.size(); ++i) {
        if (i % kProgressGroup == 0) {
            const std::size_t last = std::min(i + kProgressGroup, bytes.size()) - 1;
            progress("Writing", offset + i, offset + last, show);
        }
        ok = writeOneByte(target, static_cast<std::uint16_t>(offset + i), bytes[i]);
    }
    clearProgress(show);
    return ok;
}

} // namespace pellam
