/*
 * Decides which bytes of a traced request or response carry a password and prints bytes with those
 * hidden. Request and response checks each look at the request's first bytes and flag either
 * everything after a fixed header or only the bytes whose mBMC address falls in the password
 * range. traceBytes then prints each byte, or "**" for a flagged one.
 */
#include "bmc/trace_mask.h"

#include "core/ipmi_numbers.h"
#include "core/text_format.h"

namespace pellam {
namespace {

using ipmi::kMasterWriteRead;
using ipmi::kMbmcMemoryBus;
using ipmi::kMbmcMemorySlave;
using ipmi::kNetFnApp;
using ipmi::kNetFnOem;
using ipmi::kSetUserPassword;
constexpr std::uint8_t kGetMbmcPassword = ipmi::kOemPassword;
// Inclusive bounds of the mBMC password addresses, 16 addresses.
constexpr std::uint16_t kPasswordFirst = 0x003B;
constexpr std::uint16_t kPasswordLast = 0x004A;

// Master Write-Read request: bus, slave, read count, then the write bytes,
// which for the mBMC memory start with the address, LS byte first.
constexpr std::size_t kMwrWriteBytes = 5;
// Index of the first data byte written, after the five request bytes and the two address bytes.
constexpr std::size_t kMwrDataBytes = kMwrWriteBytes + 2;
// Response data starts after three header bytes.
constexpr std::size_t kResponseData = 3;

bool isMbmcMemoryAccess(std::span<const std::uint8_t> request) {
    return request.size() >= kMwrDataBytes && request[0] == kNetFnApp &&
           request[1] == kMasterWriteRead && request[2] == kMbmcMemoryBus &&
           request[3] == kMbmcMemorySlave;
}

std::uint16_t mbmcAddress(std::span<const std::uint8_t> request) {
    // The address is little-endian: bytes 3Bh, 00h give 003Bh.
    return static_cast<std::uint16_t>(request[kMwrWriteBytes] | request[kMwrWriteBytes + 1] << 8);
}

// Flags the bytes from `first` on that land on the password addresses.
void markPasswordRange(std::vector<bool>& secret, std::size_t first, std::uint16_t address) {
    for (std::size_t i = first; i < secret.size(); ++i) {
        // Byte i maps to address + (i - first): for a write at 0038h with data from index 7, index
        // 10 lands on 003Bh and is hidden.
        const auto at = address + (i - first);
        secret[i] = at >= kPasswordFirst && at <= kPasswordLast;
    }
}

} // namespace

std::vector<bool> secretRequestBytes(std::span<const std::uint8_t> request) {
    std::vector<bool> secret(request.size(), false);
    // The net function and command at indexes 0 and 1 stay visible; every byte after them is
    // hidden.
    if (request.size() > 2 && request[0] == kNetFnApp && request[1] == kSetUserPassword) {
        for (std::size_t i = 2; i < secret.size(); ++i)
            secret[i] = true;
    } else if (isMbmcMemoryAccess(request)) {
        markPasswordRange(secret, kMwrDataBytes, mbmcAddress(request));
    }
    return secret;
}

std::vector<bool> secretResponseBytes(std::span<const std::uint8_t> request,
                                      std::size_t responseLength) {
    std::vector<bool> secret(responseLength, false);
    if (request.size() >= 2 && request[0] == kNetFnOem && request[1] == kGetMbmcPassword) {
        for (std::size_t i = kResponseData; i < secret.size(); ++i)
            secret[i] = true;
    } else if (isMbmcMemoryAccess(request)) {
        // The read data lines up with the addresses from the request, so the same range check
        // applies from response index 3.
        markPasswordRange(secret, kResponseData, mbmcAddress(request));
    }
    return secret;
}

std::string traceBytes(std::span<const std::uint8_t> bytes, const std::vector<bool>& secret,
                       TraceLayout layout) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Bytes beyond the length of `secret` are shown.
        const bool hidden = i < secret.size() && secret[i];
        const std::string shown = hidden ? "**" : formatText("%02X", bytes[i]);
        text += layout == TraceLayout::BlankAfter ? shown + " " : " " + shown;
    }
    return text;
}

} // namespace pellam
