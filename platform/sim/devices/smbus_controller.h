#pragma once

#include "sim/bmc/bmc_model.h"
#include "sim/devices/port_bus.h"
#include "sim/devices/virtual_clock.h"

#include <cstddef>
#include <cstdint>

namespace sim {

// The chipset's SMBus host controller (ICH style, I/O base from PCI 00:1F.3
// register 20h) with the mini-BMC as a block-protocol slave at 84h/85h.
//
// Registers, as offsets from the base: +0 host status (write 1 to clear),
// +2 host control (reading it resets the block data index), +3 host command,
// +4 transmit slave address (bit 0 = read), +5 data 0 (block byte count),
// +6 data 1, +7 block data.
//
// Bus time is modelled: a transaction starts one byte time after START and
// moves on one byte time after the host clears BYTE DONE, as a real
// controller does while the next byte is on the wire. So a host that writes
// BYTE DONE back twice in a row only releases one byte, and a status read
// right after a release does not yet see the next byte. Block write: BYTE
// DONE after every byte sent but the last (the host puts the next byte into
// +7 before clearing it); the last byte ends the transfer with INTR by
// itself, so a command with no reply after it reaches the slave at once. Block
// read: the slave's whole block is buffered at the start, +7 reads step
// through it; BYTE DONE is reported for every byte received including the
// last, and releasing the last one ends the transfer with INTR. A START
// while a release is still on the wire first completes it.
//
// The mBMC: write command 02h carries a request (handed to the endpoint),
// read command 03h returns the last response, write commands 30h and 33h are
// the firmware-transfer commands. An absent slave or an unknown command
// fails with DEVICE ERROR after all bytes of a write, at once for a read.
// A request the BMC leaves unanswered, or one that drew a register fault,
// leaves no response: reads fail (device error, or bus error for a bus-error
// fault) until the next request.
class SmbusController final : public PortDevice {
  public:
    static constexpr std::uint16_t kStatus = 0;
    static constexpr std::uint16_t kControl = 2;
    static constexpr std::uint16_t kCommand = 3;
    static constexpr std::uint16_t kAddress = 4;
    static constexpr std::uint16_t kData0 = 5;
    static constexpr std::uint16_t kData1 = 6;
    static constexpr std::uint16_t kBlockData = 7;
    static constexpr std::uint16_t kPortCount = 16;

    static constexpr std::uint8_t kHostBusy = 0x01;
    static constexpr std::uint8_t kIntr = 0x02;
    static constexpr std::uint8_t kDeviceError = 0x04;
    static constexpr std::uint8_t kBusError = 0x08;
    static constexpr std::uint8_t kFailed = 0x10;
    static constexpr std::uint8_t kByteDone = 0x80;

    static constexpr std::uint8_t kKill = 0x02;
    static constexpr std::uint8_t kProtocolMask = 0x1C;
    static constexpr std::uint8_t kBlockProtocol = 0x14;
    static constexpr std::uint8_t kLastByte = 0x20;
    static constexpr std::uint8_t kStart = 0x40;

    static constexpr std::uint8_t kMbmcAddress = 0x84; // write form
    static constexpr std::uint8_t kRequestCommand = 0x02;
    static constexpr std::uint8_t kResponseCommand = 0x03;
    static constexpr std::uint8_t kFirmwareEnter = 0x30;
    static constexpr std::uint8_t kFirmwareExit = 0x33;

    // Virtual time one byte (or the start of a transfer) takes on the bus.
    static constexpr std::uint64_t kByteNanos = 50'000;

    // `mbmc` null: nothing answers at 84h.
    SmbusController(std::uint16_t base, BmcEndpoint* mbmc, const VirtualClock& clock)
        : base_(base), mbmc_(mbmc), clock_(clock) {}
    ~SmbusController() override;
    SmbusController(const SmbusController&) = delete;
    SmbusController& operator=(const SmbusController&) = delete;
    void attachTo(PortBus& bus);
    std::uint16_t base() const { return base_; }

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    void catchUp() override;

  private:
    enum class Phase { Idle, Starting, Writing, Reading };
    enum class Step { None, Begin, Advance }; // what happens when the bus time is up

    void schedule(Step step);
    void runStep();

    void writeControl(std::uint8_t value);
    void writeStatus(std::uint8_t value);
    void begin();
    void beginRead();
    void advance();
    void byteSent();
    void completeWrite();
    void deliverRequest();
    void finish(std::uint8_t bits);
    bool mbmcAddressed() const;

    std::uint16_t base_;
    BmcEndpoint* mbmc_;
    const VirtualClock& clock_;
    PortBus* bus_ = nullptr; // the bus it is attached to
    Step due_ = Step::None;
    std::uint64_t dueAt_ = 0;

    Phase phase_ = Phase::Idle;
    std::uint8_t status_ = 0;
    std::uint8_t control_ = 0;
    std::uint8_t command_ = 0;
    std::uint8_t address_ = 0;
    std::uint8_t data0_ = 0;
    std::uint8_t data1_ = 0;
    std::uint8_t blockOut_ = 0;  // last byte the host wrote to +7
    std::uint8_t txAddress_ = 0; // slave address and command of the transfer in progress
    std::uint8_t txCommand_ = 0;

    Bytes written_;             // bytes of the block write in progress
    Bytes readBuffer_;          // block received by the last block read
    std::size_t readIndex_ = 0; // next byte +7 returns
    std::size_t received_ = 0;  // bytes of the block read reported so far

    Bytes response_;                            // the mBMC's last response
    std::uint8_t responseError_ = kDeviceError; // 0 when response_ is valid
};

} // namespace sim
