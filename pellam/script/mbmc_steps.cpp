/*
 * Carries out the mBMC sequences around BMC work. One opens the write protection (unlock, option
 * bit off) around SDR work and closes it again (option bit on, relock). Another points a non-mBMC
 * interface at the mBMC's SMBus address for the length of a task. The last two write or read
 * single bytes of the mBMC's flash. Every service goes through call, so an empty one gives
 * kAlreadyReported and is not invoked. mbmc also reports failures when the object was built with
 * reportFailures. The steps that close the protection or put the interface back run whatever the
 * work returned.
 */
#include "script/mbmc_steps.h"

#include "fru/fru_target.h"

#include <algorithm>
#include <array>

namespace pellam {
namespace {

// Failed enable and disable calls are retried up to this many times; after the last try the
// failure is ignored.
constexpr int kSmbusAccessTries = 3;
constexpr std::uint16_t kMbmcSlaveAddress = 0x84;
// The configuration byte, written together with the 16-byte access password.
constexpr std::uint16_t kConfigAddress = 0x003A;
constexpr std::size_t kPasswordBytes = 16;

// Returns the first non-success in list order, so firstFailure({kSuccess, A, B}) gives A.
ErrorCode firstFailure(std::initializer_list<ErrorCode> results) {
    for (const ErrorCode result : results) {
        if (result != ErrorCode::kSuccess)
            return result;
    }
    return ErrorCode::kSuccess;
}

} // namespace

ErrorCode MbmcSteps::unlockedForSdr(const std::function<ErrorCode()>& work) {
    if (run_.bmc.interfaceKind != InterfaceKind::Mbmc)
        return work();
    // If unlock fails, the option bit is left alone and work is skipped, but the option-on and
    // relock below still run.
    ErrorCode result = mbmc(services_.unlockMbmc);
    if (result == ErrorCode::kSuccess)
        result = mbmc(services_.setMbmcOption, false);
    if (result == ErrorCode::kSuccess)
        result = work();
    const ErrorCode optionOn = mbmc(services_.setMbmcOption, true);
    const ErrorCode relocked = relock();
    // The relock's failure is ranked ahead of the option bit's, though the option call ran first.
    return firstFailure({result, relocked, optionOn});
}

ErrorCode MbmcSteps::onMbmcInterface(const std::function<ErrorCode()>& work) {
    const InterfaceKind savedKind = run_.bmc.interfaceKind;
    // The SMBus base is saved and put back too, so nothing the switch or the work leaves there
    // outlasts this call.
    const std::uint16_t savedBase = run_.transport.smbusBase;
    const std::uint16_t savedSlave = run_.transport.smbusSlaveAddress;
    const bool switched = savedKind != InterfaceKind::Mbmc;
    if (switched) {
        // The command goes on whether the access could be enabled or not.
        for (int i = 0; i < kSmbusAccessTries; ++i) {
            if (call(services_.enableSmbusAccess) == ErrorCode::kSuccess)
                break;
        }
        run_.bmc.interfaceKind = InterfaceKind::Mbmc;
        run_.transport.smbusSlaveAddress = kMbmcSlaveAddress;
        if (services_.findSmbusController)
            services_.findSmbusController();
    }
    const ErrorCode result = work();
    if (switched) {
        run_.bmc.interfaceKind = savedKind;
        run_.transport.smbusBase = savedBase;
        run_.transport.smbusSlaveAddress = savedSlave;
        for (int i = 0; i < kSmbusAccessTries; ++i) {
            if (call(services_.disableSmbusAccess) == ErrorCode::kSuccess)
                break;
        }
    }
    return result;
}

ErrorCode MbmcSteps::writeFlashByte(std::uint16_t address, std::uint8_t value) {
    // The target record describes this write; the ActiveTarget below keeps it current for the
    // length of the call.
    const std::size_t index = run_.record.open(TargetKind::Mbmc, {});
    TargetRecord& target = run_.record.at(index);
    target.address = address;
    target.mbmc = true;
    const ActiveTarget active(run_.record, index);
    lib_.say("Writing byte to BMC Internal Flash..\n");
    // A failed unlock returns before any relock is tried.
    if (const ErrorCode unlocked = mbmc(services_.unlockMbmc); unlocked != ErrorCode::kSuccess)
        return unlocked;
    ErrorCode written = ErrorCode::kSuccess;
    // The configuration byte goes out only with the access password after
    // it; without a known password nothing is written there.
    const bool configByte = address == kConfigAddress;
    if (!configByte || run_.password.given) {
        // Only the first element holds value; the rest start at zero. Count 1 sends just the
        // value, while the configuration byte sends all 17 bytes: the value, then the 16 password
        // bytes.
        std::array<std::uint8_t, 1 + kPasswordBytes> bytes{value};
        std::size_t count = 1;
        if (configByte) {
            std::copy(run_.password.bytes.begin(), run_.password.bytes.end(), bytes.begin() + 1);
            count = bytes.size();
        }
        std::uint8_t completionCode = 0;
        // The record is marked written before the call, so a failed attempt still shows as
        // written.
        target.written = true;
        written = call(services_.mbmcMemoryAccess, address, std::span(bytes.data(), count), true,
                       completionCode, configByte);
        // A transfer that worked but carried a nonzero completion code counts as a flash failure.
        if (written == ErrorCode::kSuccess && completionCode != 0)
            written = ErrorCode::kBmcFlashFailed;
        if (written == ErrorCode::kSuccess) {
            target.records = 1;
            lib_.say("Byte was successfully written!\n");
        }
    } else {
        // written stays kSuccess here, so a skipped configuration byte returns just the relock's
        // result.
        target.skipped = "no_password";
    }
    const ErrorCode relocked = relock();
    // A relock that works must not hide a write that did not: the write's
    // failure is then the result, said once by the caller. When both failed
    // the relock's is the result and the write's is said here.
    if (written == ErrorCode::kSuccess)
        return relocked;
    if (relocked == ErrorCode::kSuccess)
        return ErrorCode::kBmcFlashFailed;
    run_.report(ErrorCode::kBmcFlashFailed);
    return relocked;
}

bool MbmcSteps::readFlashByte(std::uint16_t address, std::uint8_t& value) {
    // Nothing is reported here, and value is left untouched on failure.
    std::array<std::uint8_t, 1> byte{};
    std::uint8_t completionCode = 0;
    const ErrorCode read =
        call(services_.mbmcMemoryAccess, address, std::span(byte), false, completionCode, false);
    if (read != ErrorCode::kSuccess || completionCode != 0)
        return false;
    value = byte[0];
    return true;
}

} // namespace pellam
