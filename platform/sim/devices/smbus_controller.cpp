#include "sim/devices/smbus_controller.h"

namespace sim {

namespace {
constexpr std::uint8_t kClearableStatus = 0xFE; // host busy is read-only
} // namespace

SmbusController::~SmbusController() {
    if (bus_ != nullptr) {
        bus_->detach(*this);
    }
}

void SmbusController::attachTo(PortBus& bus) {
    bus_ = &bus;
    bus.attach(base_, kPortCount, *this);
    bus.addTimed(*this);
}

void SmbusController::schedule(Step step) {
    due_ = step;
    dueAt_ = clock_.nanos() + kByteNanos;
}

void SmbusController::catchUp() {
    if (due_ != Step::None && clock_.nanos() >= dueAt_) {
        runStep();
    }
}

void SmbusController::runStep() {
    const Step step = due_;
    due_ = Step::None;
    if (step == Step::Begin) {
        begin();
    } else if (step == Step::Advance) {
        advance();
    }
}

std::uint8_t SmbusController::in8(std::uint16_t port) {
    catchUp();
    switch (port - base_) {
    case kStatus:
        return status_;
    case kControl:
        readIndex_ = 0;
        return control_;
    case kCommand:
        return command_;
    case kAddress:
        return address_;
    case kData0:
        return data0_;
    case kData1:
        return data1_;
    case kBlockData:
        if (readIndex_ < readBuffer_.size()) {
            return readBuffer_[readIndex_++];
        }
        return 0x00;
    default:
        return 0x00; // slave-side and auxiliary registers are not modelled
    }
}

void SmbusController::out8(std::uint16_t port, std::uint8_t value) {
    catchUp();
    switch (port - base_) {
    case kStatus:
        writeStatus(value);
        return;
    case kControl:
        writeControl(value);
        return;
    case kCommand:
        command_ = value;
        return;
    case kAddress:
        address_ = value;
        return;
    case kData0:
        data0_ = value;
        return;
    case kData1:
        data1_ = value;
        return;
    case kBlockData:
        blockOut_ = value;
        return;
    default:
        return;
    }
}

void SmbusController::writeControl(std::uint8_t value) {
    control_ = value & static_cast<std::uint8_t>(~(kStart | kKill)); // both read back as 0
    if ((value & kKill) != 0) {
        due_ = Step::None;
        if (phase_ != Phase::Idle) {
            finish(kFailed);
        }
        return;
    }
    if ((value & kStart) == 0) {
        return;
    }
    if (due_ == Step::Advance) {
        // The byte released just before is finished first. That release came
        // with the status clear that opens the new transfer, so the end of the
        // old one leaves no INTR behind: a host polling for the new transfer
        // would otherwise take it as done before it has begun.
        const std::uint8_t intrBefore = status_ & kIntr;
        runStep();
        status_ = static_cast<std::uint8_t>((status_ & ~kIntr) | intrBefore);
    }
    if (phase_ != Phase::Idle) {
        finish(0); // a host that starts anew abandons what it left unfinished
    }
    {
        phase_ = Phase::Starting;
        status_ |= kHostBusy;
        readIndex_ = 0;
        schedule(Step::Begin);
    }
}

void SmbusController::writeStatus(std::uint8_t value) {
    const bool byteDoneCleared = (value & kByteDone) != 0 && (status_ & kByteDone) != 0;
    status_ &= static_cast<std::uint8_t>(~(value & kClearableStatus));
    if (byteDoneCleared && (phase_ == Phase::Writing || phase_ == Phase::Reading)) {
        schedule(Step::Advance);
    }
}

bool SmbusController::mbmcAddressed() const {
    return mbmc_ != nullptr && (txAddress_ & 0xFE) == kMbmcAddress;
}

void SmbusController::begin() {
    // Latched: the host may set up its next transfer before this one ends.
    txAddress_ = address_;
    txCommand_ = command_;
    if ((control_ & kProtocolMask) != kBlockProtocol) {
        finish(kDeviceError); // the mBMC speaks the block protocol only
        return;
    }
    if ((address_ & 0x01) != 0) {
        beginRead();
        return;
    }
    if (data0_ == 0) {
        finish(kFailed); // a block write needs at least one byte
        return;
    }
    written_.assign(1, blockOut_);
    phase_ = Phase::Writing;
    byteSent();
}

// A block write reports BYTE DONE for every byte the host still has to
// follow with another; once the last one is on the wire the transfer ends
// by itself, as the hosts that send commands with no reply after them expect.
void SmbusController::byteSent() {
    if (written_.size() >= data0_) {
        completeWrite();
    } else {
        status_ |= kByteDone;
    }
}

void SmbusController::beginRead() {
    if (!mbmcAddressed() || txCommand_ != kResponseCommand) {
        finish(kDeviceError); // nobody acknowledges the address or command
        return;
    }
    if (responseError_ != 0) {
        finish(responseError_);
        return;
    }
    readBuffer_ = response_;
    readIndex_ = 0;
    data0_ = static_cast<std::uint8_t>(readBuffer_.size());
    if (readBuffer_.empty()) {
        finish(kIntr);
        return;
    }
    received_ = 1;
    phase_ = Phase::Reading;
    status_ |= kByteDone;
}

void SmbusController::advance() {
    if (phase_ == Phase::Writing) {
        written_.push_back(blockOut_);
        byteSent();
        return;
    }
    if (received_ < readBuffer_.size()) {
        ++received_;
        status_ |= kByteDone;
    } else {
        finish(kIntr);
    }
}

void SmbusController::completeWrite() {
    if (!mbmcAddressed()) {
        finish(kDeviceError);
        return;
    }
    switch (txCommand_) {
    case kRequestCommand:
        deliverRequest();
        return;
    case kFirmwareEnter:
    case kFirmwareExit:
        mbmc_->firmwareTransferCommand(txCommand_, written_);
        finish(kIntr);
        return;
    default:
        finish(kDeviceError);
        return;
    }
}

// The KCS register faults have no meaning on this bus: such a reply is
// delivered as it is.
void SmbusController::deliverRequest() {
    const BmcReply reply = mbmc_->handle(written_);
    response_.clear();
    switch (reply.fault) {
    case RegisterFault::SmbusDeviceError:
        responseError_ = kDeviceError;
        finish(kDeviceError);
        return;
    case RegisterFault::SmbusBusError:
        responseError_ = kBusError;
        finish(kBusError);
        return;
    default:
        break;
    }
    if (reply.answered) {
        responseError_ = 0;
        response_ = reply.bytes;
    } else {
        responseError_ = kDeviceError; // nothing to send: the read address goes unacknowledged
    }
    finish(kIntr);
}

void SmbusController::finish(std::uint8_t bits) {
    status_ = static_cast<std::uint8_t>((status_ & ~kHostBusy) | bits);
    phase_ = Phase::Idle;
}

} // namespace sim
