/*
 * Simulates a byte-by-byte SMBus host controller. attachTo maps eight ports from base_ to register
 * offsets 0 to 7, and a control write with the start bit calls start, which picks a block write or
 * read from the address and command registers. Clearing byte done in clearStatus advances the
 * transfer. The next status read in in() then shows byte done again and, when reading, loads the
 * next reply byte into data_. A finished block write hands the collected bytes to the responder,
 * whose answer later reads return.
 */
#include "fake_smbus.h"

namespace vantrel::test {

namespace {
constexpr std::uint8_t kByteDone = 0x80;
constexpr std::uint8_t kInterrupt = 0x02;
constexpr std::uint8_t kStart = 0x40;
constexpr std::uint8_t kLastByte = 0x20;
} // namespace

void FakeSmbus::attachTo(FakePorts& ports) {
    ports.attach(PortDevice{
        base_, static_cast<std::uint16_t>(base_ + 7),
        [this](std::uint16_t port) { return in(static_cast<std::uint16_t>(port - base_)); },
        [this](std::uint16_t port, std::uint8_t v) {
            out(static_cast<std::uint16_t>(port - base_), v);
        }});
}

std::uint8_t FakeSmbus::in(std::uint16_t offset) {
    switch (offset) {
    case 0:
        // With statusStuck the byte stays in flight, so byte done never shows.
        if (byteInFlight_ && !statusStuck) {
            byteInFlight_ = false;
            status_ |= kByteDone;
            if (phase_ == Phase::Reading)
                data_ = index_ < reply_.size() ? reply_[index_] : 0;
        }
        return status_;
    case 2:
        // As on real controllers, reading host control restarts the block
        // data index: a host that reads it mid-block gets the first byte again.
        if (phase_ == Phase::Reading)
            index_ = 0;
        return control_; // the start bit always reads 0
    case 3:
        return command_;
    case 4:
        return address_;
    case 5:
        return count_;
    case 7:
        return data_;
    default:
        return 0xFF;
    }
}

void FakeSmbus::out(std::uint16_t offset, std::uint8_t value) {
    switch (offset) {
    case 0:
        clearStatus(value);
        break;
    case 2:
        control_ = value & ~kStart;
        // Only the first LAST_BYTE mark is kept until start resets it for the next read. For
        // example, after one clear of byte done (index_ 1) it records 2.
        if ((value & kLastByte) != 0 && !lastByteMarkedAt)
            lastByteMarkedAt = index_ + 1;
        if ((value & kStart) != 0)
            start();
        break;
    case 3:
        command_ = value;
        break;
    case 4:
        address_ = value;
        break;
    case 5:
        count_ = value;
        break;
    case 7:
        data_ = value;
        break;
    default:
        break;
    }
}

void FakeSmbus::start() {
    // Any other address and command pair reads as a block read here, then fails below unless it is
    // 85h with command 03h.
    const bool write = address_ == 0x84 && command_ == 0x02;
    (write ? writeTransactions : readTransactions)++;
    status_ = 0;
    phase_ = Phase::None;
    int& failing = write ? failingWrites : failingReads;
    if (failing > 0) {
        --failing;
        status_ = failStatus;
        return;
    }
    if (write) {
        phase_ = Phase::Writing;
        sending_.assign(1, data_);
    } else if (address_ == 0x85 && command_ == 0x03) {
        phase_ = Phase::Reading;
        index_ = 0;
        count_ = countRegister.value_or(static_cast<std::uint8_t>(reply_.size()));
        lastByteMarkedAt.reset();
    } else {
        status_ = failStatus; // no such slave command
        return;
    }
    byteInFlight_ = true;
}

void FakeSmbus::clearStatus(std::uint8_t bits) {
    // Example with count_ 3: start holds the first data byte, and each clear of byte done appends
    // the byte then in data_. The second clear reaches three bytes and completes the message.
    const bool byteDone = (status_ & bits & kByteDone) != 0;
    status_ &= ~bits;
    if (!byteDone)
        return;
    if (phase_ == Phase::Writing) {
        sending_.push_back(data_);
        if (sending_.size() >= count_) {
            messages.push_back(sending_);
            reply_ = responder_(sending_);
            phase_ = Phase::None;
            status_ |= kInterrupt;
            return;
        }
    } else if (phase_ == Phase::Reading) {
        ++index_;
    }
    byteInFlight_ = true;
}

} // namespace vantrel::test
