/*
 * Runs the KCS state machine from host port accesses. Every in8 and out8 first calls settle, which
 * lets the BMC side take the pending input byte once the virtual clock reaches readyAt_, and
 * routes it to takeCommand or takeData. A complete request goes through dispatch to the endpoint,
 * and the reply's register fault decides how answer and loadNextByte fill the output register.
 * beginTransaction resets the per-transaction flags, but not errorCode_, which lasts until
 * GET_STATUS/ABORT reports it or a WRITE_START clears it.
 */
#include "sim/devices/kcs_device.h"

#include "sim/bmc/fault_rules.h"

namespace sim {

void KcsDevice::attachTo(PortBus& bus) {
    bus.attach(kDataPort, 2, *this);
}

std::uint8_t KcsDevice::status() const {
    // The state goes in bits 7-6, so the Read state with OBF set reads 41h.
    std::uint8_t value = static_cast<std::uint8_t>(static_cast<unsigned>(state_) << 6);
    value |= obf_ ? kObf : 0;
    value |= ibf_ ? kIbf : 0;
    value |= bmc_.messageWaiting() ? kSmsAtn : 0;
    value |= commandLast_ ? kCommandLast : 0;
    return value;
}

std::uint8_t KcsDevice::in8(std::uint16_t port) {
    // Settling first means the host always sees the BMC side's progress up to the current virtual
    // time.
    settle();
    if (port == kStatusPort) {
        return status();
    }
    // A data read clears OBF unless an ObfStuck reply keeps it set.
    obf_ = obf_ && obfStuck_;
    return output_;
}

void KcsDevice::out8(std::uint16_t port, std::uint8_t value) {
    settle();
    if (port == kStatusPort) {
        hostWrite(value, true, kByteNanos);
        return;
    }
    // Only the byte after WRITE_END completes the request, so it is given the longer response
    // time. A byte after GET_STATUS/ABORT only asks for the code, so it keeps kByteNanos.
    const bool lastByte = state_ == State::Write && writeEnd_ && !abortPending_;
    hostWrite(value, false, lastByte ? kResponseNanos : kByteNanos);
}

void KcsDevice::hostWrite(std::uint8_t value, bool command, std::uint64_t processingNanos) {
    // A write while IBF is still set overwrites the byte the BMC has not taken
    // (and ends a hold: the answer held back is lost).
    holding_ = false;
    input_ = value;
    commandLast_ = command;
    ibf_ = true;
    // For example, at 100000 ns an ordinary byte is ready at 102000 ns and a last byte at 115000
    // ns.
    readyAt_ = clock_.nanos() + processingNanos;
}

// The BMC takes the pending input once its processing time has passed. The
// work is done lazily, at the host's next access, which is the first moment
// anybody can observe it.
void KcsDevice::settle() {
    // IBF stays set while nothing can be taken yet, so the host keeps polling.
    if (!ibf_ || ibfStuck_ || clock_.nanos() < readyAt_) {
        return;
    }
    if (holding_) {
        holding_ = false;
        answer(held_);
    } else if (commandLast_) {
        takeCommand(input_);
    } else {
        takeData(input_);
    }
    // dispatch may have started a hold, and IBF must then stay set until the hold's readyAt_.
    if (!ibfStuck_ && !holding_) {
        ibf_ = false;
    }
}

void KcsDevice::beginTransaction() {
    request_.clear();
    response_.clear();
    next_ = 0;
    writeEnd_ = false;
    abortPending_ = false;
    silent_ = false;
    obfStuck_ = false;
    errorOnRead_ = false;
}

void KcsDevice::takeCommand(std::uint8_t code) {
    switch (code) {
    case kGetStatusAbort:
        // An earlier error code is kept, so the host reads the first cause and not the abort.
        if (errorCode_ == kNoError && (state_ == State::Read || state_ == State::Write)) {
            errorCode_ = kAbortedByCommand;
        }
        beginTransaction();
        // This is set after beginTransaction, because beginTransaction clears it.
        abortPending_ = true;
        state_ = State::Write;
        return;
    case kWriteStart:
        // Abandons whatever was in progress, except the error state: as on
        // real interfaces, only GET_STATUS/ABORT leaves that.
        if (state_ == State::Error)
            return;
        writeStart();
        return;
    case kWriteEnd:
        // A second WRITE_END, or one during an abort phase, is illegal.
        if (state_ == State::Write && !abortPending_ && !writeEnd_) {
            writeEnd_ = true;
            return;
        }
        enterError(kIllegalControlCode);
        return;
    default:
        enterError(kIllegalControlCode);
        return;
    }
}

void KcsDevice::writeStart() {
    // This comes after the error-state return, so an ignored WRITE_START never reaches the fault
    // rules.
    const bmc::FaultMatch fault = bmc::takeWriteStartRule(faults_);
    if (fault.rule && fault.rule->kind == FaultKind::ErrorOnWriteStart) {
        enterError(kUnspecifiedError);
        return;
    }
    beginTransaction();
    errorCode_ = kNoError;
    state_ = State::Write;
    if (fault.rule && fault.rule->kind == FaultKind::StaleByte) {
        // beginTransaction does not touch obf_ or output_, so this stale byte stays until the host
        // reads it.
        output_ = 0x00;
        obf_ = true;
    }
}

void KcsDevice::takeData(std::uint8_t value) {
    switch (state_) {
    case State::Write:
        takeRequestByte(value);
        return;
    case State::Read:
        if (value == kRead && errorOnRead_) {
            enterError(kUnspecifiedError);
            // enterError leaves the output register alone, so the dummy byte and OBF are set here.
            output_ = 0x00;
            obf_ = true;
        } else if (value == kRead) {
            loadNextByte();
        } else {
            enterError(kIllegalControlCode);
        }
        return;
    case State::Idle:
        enterError(kIllegalControlCode);
        return;
    case State::Error:
        return; // ignored until the host aborts
    }
}

void KcsDevice::takeRequestByte(std::uint8_t value) {
    if (abortPending_) {
        // The byte after GET_STATUS/ABORT (00h) asks for the status code.
        beginTransaction();
        // This makes a one-byte read phase: the next READ loads the dummy byte and goes idle.
        response_ = {errorCode_};
        errorCode_ = kNoError;
        state_ = State::Read;
        loadNextByte();
        return;
    }
    // The first 272 bytes are accepted, and byte 273 is a length error.
    if (request_.size() >= kMaxRequest) {
        enterError(kLengthError);
        return;
    }
    request_.push_back(value);
    if (writeEnd_) {
        dispatch();
    }
}

void KcsDevice::dispatch() {
    writeEnd_ = false;
    const BmcReply reply = bmc_.handle(request_);
    if (reply.fault == RegisterFault::IbfStuck) {
        // State stays Write with no answer, and settle never clears IBF again.
        ibfStuck_ = true;
        return;
    }
    if (reply.fault == RegisterFault::ErrorState) {
        enterError(kUnspecifiedError);
        return;
    }
    if (reply.fault == RegisterFault::NoReadState) {
        beginTransaction();
        return; // still in the write state, nothing to read
    }
    // A hold with zero microseconds answers at once. With 50 it moves readyAt_ 50000 ns ahead, and
    // settle answers held_ then.
    if (reply.fault == RegisterFault::IbfBusy && reply.holdMicros > 0) {
        holding_ = true;
        held_ = reply;
        readyAt_ = clock_.nanos() + std::uint64_t{reply.holdMicros} * 1000;
        return;
    }
    answer(reply);
}

void KcsDevice::answer(const BmcReply& reply) {
    state_ = State::Read;
    if (!reply.answered) {
        // The state is Read, but loadNextByte never sets OBF, so the host waits.
        silent_ = true;
        return;
    }
    response_ = reply.bytes;
    next_ = 0;
    obfStuck_ = reply.fault == RegisterFault::ObfStuck;
    errorOnRead_ = reply.fault == RegisterFault::ErrorOnRead;
    loadNextByte();
}

void KcsDevice::loadNextByte() {
    if (silent_) {
        return;
    }
    // With a 3-byte response, answer loads byte 1, two READs load bytes 2 and 3, and the third
    // READ gives the dummy and goes idle.
    if (next_ < response_.size()) {
        output_ = response_[next_++];
    } else {
        state_ = State::Idle;
        output_ = 0x00; // dummy byte that ends the read phase
    }
    obf_ = true;
}

void KcsDevice::enterError(std::uint8_t code) {
    beginTransaction();
    errorCode_ = code;
    state_ = State::Error;
}

} // namespace sim
