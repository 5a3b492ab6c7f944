/*
 * Reads and writes the mBMC's configuration memory with I2C Master Write-Read, and uses this to
 * clear, set or change bits of the configuration byte, whose writes carry the 16-byte access
 * password. Every password test stores the tried bytes in the run, so once unlockMbmc succeeds the
 * run holds the accepted password, which relockMbmc and setMbmcOption write back. Each write is
 * read back and compared, and the whole write is retried up to 50 times.
 */
#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "ipmi/app_commands.h"
#include "ipmi/master_write_read.h"
#include "ipmi/oem_commands.h"
#include "mbmc/mbmc_access.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace pellam {
namespace {

constexpr int kWriteAttempts = 50;
constexpr int kProtectReadAttempts = 3;
constexpr std::uint32_t kProtectReadPauseMs = 50;
constexpr std::size_t kPasswordLength = 16;
constexpr std::string_view kBuiltInPassword = "KWB";
constexpr std::string_view kPasswordLabel = "Password (Q to quit)";

using Password = std::array<std::uint8_t, kPasswordLength>;

// The access password is user 1's.
constexpr std::uint8_t kPasswordUser = 0x01;

// One Master Write-Read: the address (low byte first), then `bytes`, and
// `readCount` bytes read back into `out`.
ErrorCode masterAccess(CProto& proto, std::uint16_t address, std::span<const std::uint8_t> bytes,
                       std::size_t readCount, std::span<std::uint8_t> out, std::uint8_t& cc) {
    // One buffer serves both phases: the address and write bytes go out, then it is grown to at
    // least the read count so the answer fits; a 17-byte read sends 2 bytes from a 17-byte buffer,
    // and a 17-byte write sends 19.
    std::vector<std::uint8_t> data{static_cast<std::uint8_t>(address & 0xFF),
                                   static_cast<std::uint8_t>(address >> 8)};
    data.insert(data.end(), bytes.begin(), bytes.end());
    const std::size_t written = data.size();
    data.resize(std::max(written, readCount));
    const ExchangeStatus status = ipmi::masterWriteRead(
        proto, ipmi::kMbmcMemorySlave, ipmi::kMbmcMemoryBus, static_cast<std::uint8_t>(readCount),
        data, static_cast<std::uint8_t>(written), cc);
    if (status == 0)
        std::copy_n(data.begin(), std::min(readCount, out.size()), out.begin());
    return exchangeResult(proto.run().bmc.interfaceKind, status);
}

bool writeOnce(CProto& proto, std::uint16_t address, std::span<const std::uint8_t> bytes,
               ReadBack readBack) {
    std::uint8_t cc = 0;
    // The write has no read phase; a transport failure or a nonzero completion code fails this
    // attempt.
    if (masterAccess(proto, address, bytes, 0, {}, cc) != ErrorCode::kSuccess || cc != 0)
        return false;
    // Without the password only the bytes before its 16 bytes (the
    // configuration byte) are read back.
    const std::size_t verify = readBack == ReadBack::SkipPassword && bytes.size() > kPasswordLength
                                   ? bytes.size() - kPasswordLength
                                   : bytes.size();
    // The comparison covers the first `verify` bytes written: a 17-byte block with SkipPassword
    // compares 1 byte, and a 1-byte write compares 1.
    std::vector<std::uint8_t> back(verify, 0);
    if (masterAccess(proto, address, {}, verify, back, cc) != ErrorCode::kSuccess || cc != 0)
        return false;
    return std::equal(back.begin(), back.end(), bytes.begin());
}

ErrorCode readConfigByte(CProto& proto, std::uint8_t& value, std::uint8_t& cc) {
    std::array<std::uint8_t, 1> byte{};
    const ErrorCode result = mbmcMemoryAccess(proto, kMbmcConfigAddress, byte, MemoryAccess::Read,
                                              1, cc, ReadBack::Whole);
    // `value` is set even on failure; the byte is then 0, since nothing was copied.
    value = byte[0];
    return result;
}

// The configuration byte read before protection is put back on (relock,
// option bit on). A refused or failed read is no reason to leave the board
// unprotected: it is tried again, and one that keeps failing is a failure.
ErrorCode readConfigByteToProtect(CProto& proto, std::uint8_t& value) {
    // Up to three reads, 50 ms apart; here a nonzero completion code counts as a failed read,
    // unlike in unlockMbmc.
    for (int attempt = 0; attempt < kProtectReadAttempts; ++attempt) {
        if (attempt > 0)
            proto.timing().delay(kProtectReadPauseMs);
        std::uint8_t cc = 0;
        if (readConfigByte(proto, value, cc) == ErrorCode::kSuccess && cc == 0)
            return ErrorCode::kSuccess;
    }
    return ErrorCode::kBmcFlashFailed;
}

// The configuration byte followed by a password, written with short verify.
ErrorCode writeConfigBlock(CProto& proto, std::uint8_t value, const Password& password) {
    // Byte 0 is the configuration byte and bytes 1 to 16 the password, written at
    // kMbmcConfigAddress in one 17-byte access of which only byte 0 is verified.
    std::array<std::uint8_t, kMbmcConfigBlock> block{};
    block[0] = value;
    std::copy(password.begin(), password.end(), block.begin() + 1);
    std::uint8_t cc = 0;
    const ErrorCode result = mbmcMemoryAccess(proto, kMbmcConfigAddress, block, MemoryAccess::Write,
                                              block.size(), cc, ReadBack::SkipPassword);
    // Any failure, including a nonzero completion code, becomes kBmcFlashFailed.
    return result == ErrorCode::kSuccess && cc == 0 ? ErrorCode::kSuccess
                                                    : ErrorCode::kBmcFlashFailed;
}

Password passwordOf(std::string_view text) {
    Password bytes{};
    // Text longer than 16 characters is cut; shorter text is padded with zero bytes, so "abc"
    // gives 'a', 'b', 'c' and 13 zeros.
    std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
    return bytes;
}

// The stored password, else the default and then the empty one.
ErrorCode tryKnownPasswords(CProto& proto) {
    const RunContext& run = proto.run();
    // A password given earlier is the only one tried, and its result stands with no fallback.
    if (run.password.given) {
        const Password stored = run.password.bytes;
        return testAccessPassword(proto, stored);
    }
    if (testAccessPassword(proto, passwordOf(defaultMbmcPassword(run))) == ErrorCode::kSuccess)
        return ErrorCode::kSuccess;
    return testAccessPassword(proto, Password{});
}

bool isQuit(std::string_view answer) {
    // Only a lone q or Q quits; an answer such as "quit" is tested as a password.
    return answer.size() == 1 && std::toupper(static_cast<unsigned char>(answer[0])) == 'Q';
}

// Asks until the operator gives an accepted password; Q, a failed prompt or
// the end of the input gives kBmcFlashFailed.
ErrorCode askOperator(CProto& proto, LibFunct& console) {
    for (;;) {
        std::string answer;
        const ErrorCode asked =
            console.enterValue(kPasswordLabel, "", kPasswordLength, answer, Echo::Masked);
        // Reaching the end of input quits even when enterValue succeeded with an answer.
        if (asked != ErrorCode::kSuccess || console.lastEditEnd() == EditEnd::EndOfInput ||
            isQuit(answer))
            return ErrorCode::kBmcFlashFailed;
        if (testAccessPassword(proto, passwordOf(answer)) == ErrorCode::kSuccess)
            return ErrorCode::kSuccess;
        console.print("Password Mismatch!\n");
    }
}

} // namespace

std::string defaultMbmcPassword(const RunContext& run) {
    return run.env.get(kMbmcPasswordVariable).value_or(std::string(kBuiltInPassword));
}

ErrorCode mbmcMemoryAccess(CProto& proto, std::uint16_t address, std::span<std::uint8_t> buffer,
                           MemoryAccess access, std::size_t count, std::uint8_t& completionCode,
                           ReadBack readBack) {
    // Rejects an empty buffer, a count of 0 or above 17, and a buffer shorter than the count,
    // before anything is sent.
    if (buffer.empty() || count == 0 || count > kMbmcMaxAccess || buffer.size() < count)
        return ErrorCode::kBmcFlashFailed;
    // A read is one exchange with no retry, and completionCode receives the answer's code.
    if (access == MemoryAccess::Read)
        return masterAccess(proto, address, {}, count, buffer, completionCode);
    const std::span<const std::uint8_t> bytes = buffer.first(count);
    // Each attempt rewrites and rereads; completionCode is set only on success, so a failed write
    // leaves it as it was passed in.
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        if (writeOnce(proto, address, bytes, readBack)) {
            completionCode = 0;
            return ErrorCode::kSuccess;
        }
    }
    return ErrorCode::kBmcFlashFailed;
}

ErrorCode testAccessPassword(CProto& proto, std::span<const std::uint8_t, 16> password) {
    RunContext& run = proto.run();
    // The password is stored and marked given before the test, whatever the outcome, so the run
    // always keeps the last password tried.
    std::copy(password.begin(), password.end(), run.password.bytes.begin());
    run.password.given = true;
    // A rejected password is an expected answer here, not a transport error.
    const ipmi::Response reply = [&] {
        // QuietTransport lives only inside the lambda, so it covers this one exchange.
        const QuietTransport quiet(proto.state());
        return ipmi::exchange(proto, ipmi::testUserPassword(kPasswordUser, password));
    }();
    // Only a missing answer or the password-test-failed code rejects; any other completion code
    // counts as accepted.
    const bool rejected =
        !reply.answered() || reply.completionCode() == ipmi::CompletionCode::PasswordTestFailed;
    return rejected ? ErrorCode::kPasswordRejected : ErrorCode::kSuccess;
}

ErrorCode unlockMbmc(CProto& proto, LibFunct& console) {
    RunContext& run = proto.run();
    std::uint8_t config = 0;
    std::uint8_t cc = 0;
    // A transport failure stops here; a refused read (nonzero completion code) ends with success
    // and nothing changed.
    if (const ErrorCode read = readConfigByte(proto, config, cc); read != ErrorCode::kSuccess)
        return read;
    if (cc != 0)
        return ErrorCode::kSuccess;
    // When the protected bit is clear, no password is needed, but the device's own password is
    // fetched and kept in the run so later configuration writes can carry it.
    if ((config & kMbmcProtectedBit) == 0) {
        if (const auto stored =
                ipmi::mbmcPassword(ipmi::exchange(proto, ipmi::readMbmcPassword()))) {
            run.password.bytes = *stored;
            run.password.given = true;
        }
        return ErrorCode::kSuccess;
    }
    // Known passwords are tried first, then the operator is asked; each test leaves the tried
    // bytes in run.password, which the write below uses.
    if (tryKnownPasswords(proto) != ErrorCode::kSuccess)
        if (const ErrorCode asked = askOperator(proto, console); asked != ErrorCode::kSuccess)
            return asked;
    // Only the protected bit is cleared; for example 03h becomes 01h, written together with the
    // accepted password.
    return writeConfigBlock(proto, static_cast<std::uint8_t>(config & ~kMbmcProtectedBit),
                            run.password.bytes);
}

// The password bytes go back with the configuration byte only when they are
// known: read from the device now, or given earlier in the run. Otherwise
// the configuration byte alone is written and the device keeps its own
// password (zeros in its place would lock the operator out).
ErrorCode relockMbmc(CProto& proto) {
    const RunContext& run = proto.run();
    std::optional<Password> kept =
        ipmi::mbmcPassword(ipmi::exchange(proto, ipmi::readMbmcPassword()));
    if (!kept && run.password.given)
        kept = run.password.bytes;
    std::uint8_t config = 0;
    if (const ErrorCode read = readConfigByteToProtect(proto, config); read != ErrorCode::kSuccess)
        return read;
    if ((config & kMbmcProtectedBit) != 0)
        return ErrorCode::kSuccess;
    std::uint8_t cc = 0;
    // Sets the protected bit; for example 01h becomes 03h.
    const auto locked = static_cast<std::uint8_t>(config | kMbmcProtectedBit);
    if (kept)
        return writeConfigBlock(proto, locked, *kept);
    // One byte is written and one read back, because SkipPassword shortens only writes longer than
    // 16 bytes.
    std::array<std::uint8_t, 1> byte{locked};
    const ErrorCode result = mbmcMemoryAccess(proto, kMbmcConfigAddress, byte, MemoryAccess::Write,
                                              1, cc, ReadBack::SkipPassword);
    return result == ErrorCode::kSuccess && cc == 0 ? ErrorCode::kSuccess
                                                    : ErrorCode::kBmcFlashFailed;
}

ErrorCode setMbmcOption(CProto& proto, bool on) {
    const RunContext& run = proto.run();
    std::uint8_t config = 0;
    // Turning the option on reads with retries, as relock does; turning it off reads once and
    // treats a refused read as success.
    if (on) {
        if (const ErrorCode read = readConfigByteToProtect(proto, config);
            read != ErrorCode::kSuccess)
            return read;
    } else {
        std::uint8_t cc = 0;
        if (const ErrorCode read = readConfigByte(proto, config, cc); read != ErrorCode::kSuccess)
            return read;
        if (cc != 0)
            return ErrorCode::kSuccess;
    }
    // Nothing is written when the bit already matches, whether or not a password is known.
    if (((config & kMbmcOptionBit) != 0) == on)
        return ErrorCode::kSuccess;
    // The write needs the run's password, so with none given this fails before anything is sent.
    if (!run.password.given)
        return ErrorCode::kBmcFlashFailed;
    // For example 01h with `on` gives 05h, and 05h without it gives 01h.
    const auto changed =
        static_cast<std::uint8_t>(on ? config | kMbmcOptionBit : config & ~kMbmcOptionBit);
    return writeConfigBlock(proto, changed, run.password.bytes);
}

} // namespace pellam
