#include "console/lib_funct.h"
#include "mbmc/mbmc_access.h"
#include "mbmc/mbmc_request.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace pellam {
namespace {

// The mBMC memory sits behind Master Write-Read on this private bus.
constexpr std::uint8_t kMbmcBus = 0x12;
constexpr std::uint8_t kMbmcSlave = 0x00;
constexpr int kWriteAttempts = 50;
constexpr std::size_t kPasswordLength = 16;
constexpr std::string_view kBuiltInPassword = "KWB";
constexpr std::string_view kPasswordLabel = "Password (Q to quit)";

using Password = std::array<std::uint8_t, kPasswordLength>;

// OEM request (NetFn 30h, command 20h, data 01h): the mBMC's access password.
constexpr std::array<std::uint8_t, 3> kReadPassword{0xC0, 0x20, 0x01};
// Set User Password, user 1, operation 03h (test); the 16 bytes follow.
constexpr std::array<std::uint8_t, 4> kTestPassword{0x18, 0x47, 0x01, 0x03};
constexpr std::uint8_t kPasswordTestFailed = 0x80;

ErrorCode exchangeResult(const RunContext& run, ExchangeStatus status) {
    if (status == 0)
        return ErrorCode::kSuccess;
    // Over the SMBus the exchange status is the SMBus exchange's own code.
    if (run.bmc.interfaceKind == InterfaceKind::Mbmc)
        return fromNumber(status);
    switch (status & 0xFF00) {
    case kWritePhase:
        return ErrorCode::kBmcSendFailed;
    case kReadPhase:
        return ErrorCode::kBmcResponseFailed;
    default:
        return ErrorCode::kBmcResponseUnknown;
    }
}

// One Master Write-Read: the address (low byte first), then `bytes`, and
// `readCount` bytes read back into `out`.
ErrorCode masterAccess(RunContext& run, std::uint16_t address, std::span<const std::uint8_t> bytes,
                       std::size_t readCount, std::span<std::uint8_t> out, std::uint8_t& cc) {
    std::vector<std::uint8_t> data{static_cast<std::uint8_t>(address & 0xFF),
                                   static_cast<std::uint8_t>(address >> 8)};
    data.insert(data.end(), bytes.begin(), bytes.end());
    const std::size_t written = data.size();
    data.resize(std::max(written, readCount));
    CProto proto(run);
    const ExchangeStatus status =
        proto.masterWriteRead(kMbmcSlave, kMbmcBus, static_cast<std::uint8_t>(readCount), data,
                              static_cast<std::uint8_t>(written), cc);
    if (status == 0)
        std::copy_n(data.begin(), std::min(readCount, out.size()), out.begin());
    return exchangeResult(run, status);
}

bool writeOnce(RunContext& run, std::uint16_t address, std::span<const std::uint8_t> bytes,
               bool shortVerify) {
    std::uint8_t cc = 0;
    if (masterAccess(run, address, bytes, 0, {}, cc) != ErrorCode::kSuccess || cc != 0)
        return false;
    // With short verify only the bytes beyond the 16 password bytes (the
    // configuration byte) are read back.
    const std::size_t verify = shortVerify && bytes.size() > kPasswordLength
                                   ? bytes.size() - kPasswordLength
                                   : bytes.size();
    std::vector<std::uint8_t> back(verify, 0);
    if (masterAccess(run, address, {}, verify, back, cc) != ErrorCode::kSuccess || cc != 0)
        return false;
    return std::equal(back.begin(), back.end(), bytes.begin());
}

ErrorCode readConfigByte(RunContext& run, std::uint8_t& value, std::uint8_t& cc) {
    std::array<std::uint8_t, 1> byte{};
    const ErrorCode result = mbmcMemoryAccess(run, kMbmcConfigAddress, byte, false, 1, cc, false);
    value = byte[0];
    return result;
}

// The configuration byte followed by a password, written with short verify.
ErrorCode writeConfigBlock(RunContext& run, std::uint8_t value, const Password& password) {
    std::array<std::uint8_t, kMbmcConfigBlock> block{};
    block[0] = value;
    std::copy(password.begin(), password.end(), block.begin() + 1);
    std::uint8_t cc = 0;
    const ErrorCode result =
        mbmcMemoryAccess(run, kMbmcConfigAddress, block, true, block.size(), cc, true);
    return result == ErrorCode::kSuccess && cc == 0 ? ErrorCode::kSuccess
                                                    : ErrorCode::kBmcFlashFailed;
}

Password passwordOf(std::string_view text) {
    Password bytes{};
    std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
    return bytes;
}

// The stored password, else the default and then the empty one.
ErrorCode tryKnownPasswords(RunContext& run) {
    if (run.password.given) {
        const Password stored = run.password.bytes;
        return testAccessPassword(run, stored);
    }
    if (testAccessPassword(run, passwordOf(defaultMbmcPassword(run))) == ErrorCode::kSuccess)
        return ErrorCode::kSuccess;
    return testAccessPassword(run, Password{});
}

bool isQuit(std::string_view answer) {
    return answer.size() == 1 && std::toupper(static_cast<unsigned char>(answer[0])) == 'Q';
}

// Asks until the operator gives an accepted password; Q, a failed prompt or
// the end of the input gives 135.
ErrorCode askOperator(RunContext& run) {
    LibFunct console(run);
    for (;;) {
        std::string answer;
        const ErrorCode asked =
            console.enterValue(kPasswordLabel, "", kPasswordLength, answer, Echo::Masked);
        if (asked != ErrorCode::kSuccess || console.lastEditEnd() == EditEnd::EndOfInput ||
            isQuit(answer))
            return ErrorCode::kBmcFlashFailed;
        if (testAccessPassword(run, passwordOf(answer)) == ErrorCode::kSuccess)
            return ErrorCode::kSuccess;
        console.print("Password Mismatch!\n");
    }
}

} // namespace

std::string defaultMbmcPassword(const RunContext& run) {
    return run.env.get(kMbmcPasswordVariable).value_or(std::string(kBuiltInPassword));
}

ErrorCode mbmcMemoryAccess(RunContext& run, std::uint16_t address, std::span<std::uint8_t> buffer,
                           bool write, std::size_t count, std::uint8_t& completionCode,
                           bool shortVerify) {
    if (buffer.empty() || count == 0 || count > kMbmcMaxAccess || buffer.size() < count)
        return ErrorCode::kBmcFlashFailed;
    if (!write)
        return masterAccess(run, address, {}, count, buffer, completionCode);
    const std::span<const std::uint8_t> bytes = buffer.first(count);
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        if (writeOnce(run, address, bytes, shortVerify)) {
            completionCode = 0;
            return ErrorCode::kSuccess;
        }
    }
    return ErrorCode::kBmcFlashFailed;
}

ErrorCode testAccessPassword(RunContext& run, std::span<const std::uint8_t, 16> password) {
    std::copy(password.begin(), password.end(), run.password.bytes.begin());
    run.password.given = true;
    std::vector<std::uint8_t> request(kTestPassword.begin(), kTestPassword.end());
    request.insert(request.end(), password.begin(), password.end());
    // A rejected password is an expected answer here, not a transport error.
    const SpecialReply reply = [&] {
        const QuietTransport quiet(run.transport);
        return specialRequest(run, request);
    }();
    const bool rejected = !reply.answered || reply.completionCode == kPasswordTestFailed;
    return rejected ? ErrorCode::kPasswordRejected : ErrorCode::kSuccess;
}

ErrorCode unlockMbmc(RunContext& run) {
    std::uint8_t config = 0;
    std::uint8_t cc = 0;
    if (const ErrorCode read = readConfigByte(run, config, cc); read != ErrorCode::kSuccess)
        return read;
    if (cc != 0)
        return ErrorCode::kSuccess;
    if ((config & kMbmcProtectedBit) == 0) {
        const SpecialReply reply = specialRequest(run, kReadPassword);
        if (succeeded(reply) && reply.data.size() >= kPasswordLength) {
            std::copy_n(reply.data.begin(), kPasswordLength, run.password.bytes.begin());
            run.password.given = true;
        }
        return ErrorCode::kSuccess;
    }
    if (tryKnownPasswords(run) != ErrorCode::kSuccess)
        if (const ErrorCode asked = askOperator(run); asked != ErrorCode::kSuccess)
            return asked;
    return writeConfigBlock(run, static_cast<std::uint8_t>(config & ~kMbmcProtectedBit),
                            run.password.bytes);
}

ErrorCode relockMbmc(RunContext& run) {
    Password kept{};
    const SpecialReply reply = specialRequest(run, kReadPassword);
    if (succeeded(reply) && reply.data.size() >= kPasswordLength)
        std::copy_n(reply.data.begin(), kPasswordLength, kept.begin());
    std::uint8_t config = 0;
    std::uint8_t cc = 0;
    if (const ErrorCode read = readConfigByte(run, config, cc); read != ErrorCode::kSuccess)
        return read;
    if (cc != 0 || (config & kMbmcProtectedBit) != 0)
        return ErrorCode::kSuccess;
    return writeConfigBlock(run, static_cast<std::uint8_t>(config | kMbmcProtectedBit), kept);
}

ErrorCode setMbmcOption(RunContext& run, bool on) {
    std::uint8_t config = 0;
    std::uint8_t cc = 0;
    if (const ErrorCode read = readConfigByte(run, config, cc); read != ErrorCode::kSuccess)
        return read;
    if (cc != 0 || ((config & kMbmcOptionBit) != 0) == on)
        return ErrorCode::kSuccess;
    if (!run.password.given)
        return ErrorCode::kBmcFlashFailed;
    const auto changed =
        static_cast<std::uint8_t>(on ? config | kMbmcOptionBit : config & ~kMbmcOptionBit);
    return writeConfigBlock(run, changed, run.password.bytes);
}

} // namespace pellam
