#pragma once

// Controller-specific services: the mBMC's configuration memory and its write
// protection, firmware transfer mode, and the OEM SMBus access switches.

#include "core/run_context.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pellam {

class CProto;
class LibFunct;

// The fixed bytes the controllers expect to enter firmware transfer mode:
// the data of the KCS enter request (NetFn Firmware, command 00h), and the
// key sent with SMBus host command 30h to the mBMC; 31h 07h 00h with host
// command 33h leaves it.
inline constexpr std::array<std::uint8_t, 5> kFirmwareTransferSignature{'P', 'E', 'L', 'U', 'P'};
inline constexpr std::array<std::uint8_t, 4> kMbmcTransferKey{0x46, 0x57, 0x55, 0x50};
inline constexpr std::array<std::uint8_t, 3> kMbmcTransferExit{0x31, 0x07, 0x00};

// The mBMC configuration byte and the access password after it (16 bytes).
inline constexpr std::uint16_t kMbmcConfigAddress = 0x003A;
inline constexpr std::uint8_t kMbmcSdrStartBit = 0x01;
inline constexpr std::uint8_t kMbmcProtectedBit = 0x02;
inline constexpr std::uint8_t kMbmcOptionBit = 0x04;
inline constexpr std::size_t kMbmcConfigBlock = 17; // the byte and the password
inline constexpr std::size_t kMbmcMaxAccess = 17;

// The access password tried before the operator is asked, read from this
// environment variable; "KWB" when it is not set.
inline constexpr std::string_view kMbmcPasswordVariable = "PELLAM_MBMC_PASSWORD";
std::string defaultMbmcPassword(const RunContext& run);

// Which way an access of the mBMC memory goes.
enum class MemoryAccess : std::uint8_t { Read, Write };
// What a write reads back: every byte, or the bytes before the 16 password
// bytes at its end (the configuration byte of a 17-byte block).
enum class ReadBack : std::uint8_t { Whole, SkipPassword };

// Reads or writes `count` (1..17) bytes of the mBMC memory at `address`.
// Read: the completion code lands in `completionCode`, the data in `buffer`;
// returns 0 or the transport failure. Write: read back as `readBack` says
// and compared, restarted until it holds; kBmcFlashFailed after 50
// attempts. Bad arguments give kBmcFlashFailed at once. Nothing is reported.
ErrorCode mbmcMemoryAccess(CProto& proto, std::uint16_t address, std::span<std::uint8_t> buffer,
                           MemoryAccess access, std::size_t count, std::uint8_t& completionCode,
                           ReadBack readBack);

// Tests a 16-byte access password (kept as the stored password): 0 accepted,
// kPasswordRejected rejected or not answered.
ErrorCode testAccessPassword(CProto& proto, std::span<const std::uint8_t, 16> password);

// Opens the mBMC's write protection: 0, a transport failure, or kBmcFlashFailed when the
// operator quits (or the input ends) or the configuration write fails. The
// operator is asked for the password through `console`.
ErrorCode unlockMbmc(CProto& proto, LibFunct& console);
// Closes it again: 0, a transport failure, or kBmcFlashFailed.
ErrorCode relockMbmc(CProto& proto);
// Sets or clears configuration bit 2: 0, a transport failure, or kBmcFlashFailed.
ErrorCode setMbmcOption(CProto& proto, bool on);

// Firmware transfer mode by the current interface: 0 or the transport status.
ErrorCode enterFirmwareTransferMode(CProto& proto);
ErrorCode exitFirmwareTransferMode(CProto& proto);
ErrorCode cycleFirmwareTransferMode(CProto& proto);

// The OEM switches around direct SMBus access: 0 or kBmcFlashFailed.
ErrorCode enableSmbusAccess(CProto& proto);
ErrorCode disableSmbusAccess(CProto& proto);

} // namespace pellam
