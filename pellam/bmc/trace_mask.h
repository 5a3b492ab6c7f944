#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pellam {

// The /TST message trace never shows a password: bytes that carry one are
// printed as "**". They are the data of Set User Password, the bytes written
// to or read from the mBMC's password (internal addresses 3Bh to 4Ah, reached
// by Master Write-Read on bus 12h, slave 00h) and the password the mBMC hands
// out with its OEM request C0h/20h.

// One flag per request byte, true for a secret one.
std::vector<bool> secretRequestBytes(std::span<const std::uint8_t> request);
// One flag per byte of the response to `request`.
std::vector<bool> secretResponseBytes(std::span<const std::uint8_t> request,
                                      std::size_t responseLength);

// How each byte is laid out: "%02X " or " %02X".
enum class TraceLayout : std::uint8_t { BlankAfter, BlankBefore };

// The bytes in the trace layout, secret ones as "**".
std::string traceBytes(std::span<const std::uint8_t> bytes, const std::vector<bool>& secret,
                       TraceLayout layout);

} // namespace pellam
