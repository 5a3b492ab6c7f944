/*
 * Simulates the BMC side of a KCS interface. attachTo routes port CA3h to the status and command
 * handlers and port CA2h to the data handlers. writeCommand and writeData move state_ through
 * idle, write, read and error, while answer and nextByte hand out the responder's bytes one per
 * READ through offer, which sets OBF. GET_STATUS/ABORT runs a three-step exit: the command enters
 * the write state, the next data byte puts the aborted status on offer in the read state, and the
 * following READ returns to idle with a dummy byte.
 */
#include "fake_kcs.h"

namespace vantrel::test {

namespace {
constexpr std::uint8_t kGetStatusAbort = 0x60;
constexpr std::uint8_t kWriteStart = 0x61;
constexpr std::uint8_t kWriteEnd = 0x62;
constexpr std::uint8_t kReadByte = 0x68;
constexpr std::uint8_t kDummy = 0x00;
constexpr std::uint8_t kAbortedStatus = 0x01;
} // namespace

void FakeKcs::attachTo(FakePorts& ports) {
    ports.attach(
        PortDevice{0xCA2, 0xCA3,
                   [this](std::uint16_t port) { return port == 0xCA3 ? readStatus() : readData(); },
                   [this](std::uint16_t port, std::uint8_t v) {
                       if (port == 0xCA3)
                           writeCommand(v);
                       else
                           writeData(v);
                   }});
}

std::uint8_t FakeKcs::readStatus() {
    ++statusReads;
    const bool busy = ibf_ || ibfStuck || (busyWhile && busyWhile());
    // The state sits in the top two bits, bit 1 is IBF and bit 0 is OBF, so a busy write state
    // reads 0x82.
    return static_cast<std::uint8_t>(state_ | (busy ? 0x02 : 0) | (obf_ ? 0x01 : 0));
}

std::uint8_t FakeKcs::readData() {
    obf_ = false;
    return out_;
}

void FakeKcs::offer(std::uint8_t value) {
    out_ = value;
    // A BMC that withholds its answer still answers the error exit.
    obf_ = !withholdAnswer || state_ == kIdle || abortRead_;
}

void FakeKcs::writeCommand(std::uint8_t code) {
    controlCodes.push_back(code);
    // Nothing in this file clears ibf_, so once this fault sets it, it stays set.
    if (stickIbfAfter == code)
        ibf_ = true;
    switch (code) {
    case kWriteStart:
        request_.clear();
        lastByteNext_ = false;
        state_ = writeStartGoesIdle ? kIdle : kWrite;
        break;
    case kWriteEnd:
        if (state_ == kWrite)
            lastByteNext_ = true;
        else
            state_ = kError;
        break;
    case kGetStatusAbort:
        ++aborts;
        if (abortIgnored)
            break;
        state_ = kWrite;
        abortWrite_ = true;
        break;
    default:
        state_ = kError;
    }
}

void FakeKcs::writeData(std::uint8_t value) {
    if (abortWrite_) {
        abortWrite_ = false;
        abortRead_ = true;
        state_ = kRead;
        offer(kAbortedStatus);
        return;
    }
    if (state_ == kWrite) {
        request_.push_back(value);
        if (lastByteNext_)
            answer();
        return;
    }
    if (state_ == kRead && value == kReadByte) {
        nextByte();
        return;
    }
    state_ = kError;
}

void FakeKcs::answer() {
    requests.push_back(request_);
    response_ = responder_(request_);
    taken_ = 0;
    state_ = kRead;
    nextByte();
}

void FakeKcs::nextByte() {
    if (abortRead_) {
        abortRead_ = false;
        state_ = kIdle;
        offer(kDummy);
        return;
    }
    // errorAfterBytes is reset when it fires, so only one exchange ends in the error state.
    if (errorAfterBytes && taken_ == *errorAfterBytes) {
        errorAfterBytes.reset();
        state_ = kError;
        return;
    }
    if (taken_ < response_.size()) {
        offer(response_[taken_++]);
        return;
    }
    state_ = kIdle;
    offer(kDummy);
}

} // namespace vantrel::test
