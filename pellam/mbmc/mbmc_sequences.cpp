/*
 * Runs the mBMC's change sequences, each putting its flash or SDR work between steps_.unlock and
 * steps_.relock. The SDR sequence also turns the option off before the work and on after it. Every
 * step's result goes through step(), which reports a failure as it happens when failures_ is
 * Reported and only returns it otherwise. writeFlashByte opens a TargetRecord for
 * TargetKind::Mbmc, so the run's record shows the address, whether a write was tried, the record
 * count or why it was skipped. modifyFlashByte reads the byte first without unlocking, then hands
 * the new value to writeFlashByte.
 */
#include "mbmc/mbmc_sequences.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace pellam {
namespace {

// With the value byte in front this gives 17 bytes, the most the memory step takes.
constexpr std::size_t kPasswordBytes = 16;

// The order of the list decides which failure wins; an empty list or an all-success list gives
// kSuccess.
ErrorCode firstFailure(std::initializer_list<ErrorCode> results) {
    for (const ErrorCode result : results) {
        if (result != ErrorCode::kSuccess)
            return result;
    }
    return ErrorCode::kSuccess;
}

} // namespace

// Under Reported a failure is passed to run_.report and whatever that returns is passed on;
// success, and any result under Returned, comes back unchanged.
ErrorCode MbmcSequences::step(ErrorCode result) {
    return failures_ == Failures::Reported && result != ErrorCode::kSuccess ? run_.report(result)
                                                                            : result;
}

ErrorCode MbmcSequences::unlockedForSdr(const std::function<ErrorCode()>& work) {
    if (run_.bmc.interfaceKind != InterfaceKind::Mbmc)
        return work();
    ErrorCode result = step(steps_.unlock());
    if (result == ErrorCode::kSuccess)
        result = step(steps_.setOption(false));
    if (result == ErrorCode::kSuccess)
        result = work();
    // These two run whatever result holds, so a failed unlock, option-off or work still gets the
    // option back on and the lock restored.
    const ErrorCode optionOn = step(steps_.setOption(true));
    const ErrorCode relocked = step(steps_.relock());
    // An unlock or option-off failure stops before the work and so is carried in result. For
    // example, work failing with X and the relock with Y gives X, even though the option-on step
    // ran before the relock.
    return firstFailure({result, relocked, optionOn});
}

ErrorCode MbmcSequences::writeFlashByte(std::uint16_t address, std::uint8_t value) {
    const std::size_t index = run_.record.open(TargetKind::Mbmc, {});
    TargetRecord& target = run_.record.at(index);
    target.address = address;
    target.mbmc = true;
    const ActiveTarget active(run_.record, index);
    console_.say("Writing byte to BMC Internal Flash..\n");
    // An unlock failure returns at once: no relock is tried and target.written stays unset.
    if (const ErrorCode unlocked = step(steps_.unlock()); unlocked != ErrorCode::kSuccess)
        return unlocked;
    ErrorCode written = ErrorCode::kSuccess;
    // The configuration byte goes out only with the access password after
    // it; without a known password nothing is written there.
    const bool configByte = address == kMbmcConfigAddress;
    if (!configByte || run_.password.given) {
        // Only the first element is set from value and the rest are zero; a normal address sends
        // just that one byte.
        std::array<std::uint8_t, 1 + kPasswordBytes> bytes{value};
        std::size_t count = 1;
        if (configByte) {
            std::copy(run_.password.bytes.begin(), run_.password.bytes.end(), bytes.begin() + 1);
            count = bytes.size();
        }
        std::uint8_t completionCode = 0;
        // Set before the call so the record shows an attempt even when the write then fails.
        target.written = true;
        written =
            steps_.memory(address, std::span(bytes.data(), count), MemoryAccess::Write,
                          completionCode, configByte ? ReadBack::SkipPassword : ReadBack::Whole);
        // A transport success with a refusing completion code still counts as a failed write.
        if (written == ErrorCode::kSuccess && completionCode != 0)
            written = ErrorCode::kBmcFlashFailed;
        if (written == ErrorCode::kSuccess) {
            target.records = 1;
            console_.say("Byte was successfully written!\n");
        }
    } else {
        target.skipped = "no_password";
    }
    // Runs after a skipped write too; written is still kSuccess then, so the relock's result is
    // returned.
    const ErrorCode relocked = step(steps_.relock());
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

ErrorCode MbmcSequences::modifyFlashByte(std::uint16_t address, std::uint8_t andMask,
                                         std::uint8_t orMask) {
    std::uint8_t old = 0;
    // A failed read returns before anything is unlocked. For example, old A5h with andMask F0h and
    // orMask 03h writes A3h.
    if (!readFlashByte(address, old))
        return ErrorCode::kBmcFlashFailed;
    return writeFlashByte(address, static_cast<std::uint8_t>((old & andMask) | orMask));
}

bool MbmcSequences::readFlashByte(std::uint16_t address, std::uint8_t& value) {
    std::array<std::uint8_t, 1> byte{};
    std::uint8_t completionCode = 0;
    // The read does not go through step(), so its failure is not reported here even under
    // Reported.
    const ErrorCode read = steps_.memory(address, std::span(byte), MemoryAccess::Read,
                                         completionCode, ReadBack::Whole);
    // A transport failure and a nonzero completion code both give false, and value is left as the
    // caller passed it.
    if (read != ErrorCode::kSuccess || completionCode != 0)
        return false;
    value = byte[0];
    return true;
}

} // namespace pellam
