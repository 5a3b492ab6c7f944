/*
 * Drives an SmbusController at base 0x0700 through a PortBus on a VirtualClock and checks each
 * register answer. Transfers move one byte per kByteNanos, so byteTime is how a test lets a byte
 * cross the bus. A test::FakeEndpoint on the far side records requests and firmware commands and
 * supplies the reply. The fixture's blockWrite and readReleasingFirst run the host sequences their
 * own comments describe, while other tests script register accesses one by one. Together they
 * cover BYTE DONE pacing, the block data position, start timing, error and fault reporting,
 * unsupported transfers, KILL, and how status bits clear.
 */
#include "fake_endpoint.h"
#include "sim/devices/port_bus.h"
#include "sim/devices/smbus_controller.h"
#include "sim/devices/virtual_clock.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace sim {
namespace {

using S = SmbusController;
constexpr std::uint16_t kBase = 0x0700;
constexpr std::uint8_t kBusy = S::kHostBusy;
constexpr std::uint8_t kDone = S::kByteDone;
constexpr std::uint8_t kStartBlock = S::kStart | S::kBlockProtocol;

class SmbusTest : public ::testing::Test {
  protected:
    // Every test starts with the fixture's bmc attached; attach can be called again to put a fresh
    // controller on the bus, one with no mBMC when passed nullptr.
    void SetUp() override { attach(&bmc); }

    void attach(BmcEndpoint* mbmc) {
        controller = std::make_unique<SmbusController>(kBase, mbmc, clock);
        controller->attachTo(bus);
    }

    std::uint8_t in(std::uint16_t offset) { return bus.in8(kBase + offset); }
    // Lets one byte go over the bus.
    void byteTime() { clock.advance(S::kByteNanos); }
    void out(std::uint16_t offset, std::uint8_t value) { bus.out8(kBase + offset, value); }

    // Polls host status (bounded) until any of `mask` is set.
    std::uint8_t poll(std::uint8_t mask = 0x9E) {
        // Returns the last status read, so after 500 reads without any mask bit it still returns
        // whatever showed.
        std::uint8_t st = 0;
        for (int i = 0; i < 500 && (st & mask) == 0; ++i) {
            st = in(S::kStatus);
        }
        return st;
    }

    // A block write the way ICH drivers run it: wait for BYTE DONE after
    // every byte but the last, release it, then wait for the end of the
    // transfer. Returns the final status; counts the BYTE DONEs seen.
    std::uint8_t blockWrite(std::uint8_t address, std::uint8_t command, const Bytes& data,
                            int* byteDones = nullptr) {
        out(S::kStatus, 0xFE);
        out(S::kAddress, address);
        out(S::kCommand, command);
        // Data 0 carries the byte count and the first byte is loaded before control is written, so
        // data must hold at least one byte.
        out(S::kData0, static_cast<std::uint8_t>(data.size()));
        out(S::kBlockData, data[0]);
        out(S::kControl, kStartBlock);
        int dones = 0;
        std::uint8_t st = 0;
        // Polls once per byte: for three bytes it sees BYTE DONE after bytes 0 and 1, loading
        // bytes 1 and 2, and the third poll, with no BYTE DONE after the last byte, breaks out
        // holding the end status.
        for (std::size_t i = 1; i <= data.size(); ++i) {
            st = poll();
            if ((st & kDone) == 0) {
                break;
            }
            ++dones;
            if (i < data.size()) {
                out(S::kBlockData, data[i]);
            }
            out(S::kStatus, kDone);
        }
        // The extra wait for the end runs only when the loop ended on BYTE DONE instead of an end
        // status.
        if ((st & kDone) != 0) {
            st = poll(0x1E);
        }
        // Status is cleared afterwards, so the returned value is the one seen before clearing.
        out(S::kStatus, 0xFE);
        if (byteDones != nullptr) {
            *byteDones = dones;
        }
        return st;
    }

    // The block read sequence the programs use: the status is written back
    // (clearing BYTE DONE) before the byte is read from the block register.
    Bytes readReleasingFirst(std::uint8_t mask, std::uint8_t* finalStatus) {
        // mask decides which status bits are written back each time, 0x9E or 0xBE in these tests;
        // finalStatus must not be null.
        out(S::kStatus, mask);
        out(S::kControl, S::kBlockProtocol);
        out(S::kAddress, 0x85);
        out(S::kCommand, S::kResponseCommand);
        // Reading control resets the block data position, so the first byte read is the reply's
        // first.
        in(S::kControl);
        out(S::kControl, kStartBlock);
        std::uint8_t st = poll();
        out(S::kStatus, st & mask);
        Bytes bytes;
        if ((st & 0x1C) == 0) {
            // At most 35 bytes are read, whatever data 0 reports.
            const std::size_t count = std::min<std::size_t>(in(S::kData0), 35);
            bytes.push_back(in(S::kBlockData));
            for (std::size_t i = 1; i < count; ++i) {
                // LAST BYTE goes into control just before the release that fetches the final byte;
                // for a count of 11 that is at i = 10.
                if (i + 1 == count) {
                    out(S::kControl, S::kLastByte | S::kBlockProtocol);
                }
                out(S::kStatus, st & mask);
                st = poll();
                // Error bits end the read early, keeping only the bytes already taken.
                if ((st & 0x1C) != 0) {
                    break;
                }
                bytes.push_back(in(S::kBlockData));
            }
        }
        // The last byte's BYTE DONE is released on the way out, so the transfer can end after one
        // more byte time.
        out(S::kStatus, st & mask);
        *finalStatus = st;
        return bytes;
    }

    VirtualClock clock;
    PortBus bus{clock};
    test::FakeEndpoint bmc;
    std::unique_ptr<SmbusController> controller;
};

// Op::Wait advances the clock by one byte time; Op::Requests checks how many requests the endpoint
// has recorded.
enum class Op { Out, In, Requests, Wait };

struct Step {
    Op op;
    std::uint16_t offset;
    std::uint8_t value; // written, expected read, or expected request count
};

TEST_F(SmbusTest, BlockWriteThenBlockReadRegisterByRegister) {
    const Bytes& reply = bmc.reply.bytes;
    std::vector<Step> steps = {
        // Block write of Get Device ID (18h 01h) to the mBMC.
        {Op::Out, S::kStatus, 0xFE},
        {Op::Out, S::kAddress, 0x84},
        {Op::Out, S::kCommand, 0x02},
        {Op::Out, S::kData0, 0x02},
        {Op::Out, S::kBlockData, 0x18},
        {Op::Out, S::kControl, 0x54},
        {Op::In, S::kStatus, kBusy}, // the first byte is still on the wire
        {Op::Wait, 0, 0},
        {Op::In, S::kStatus, kBusy | kDone},
        {Op::Out, S::kBlockData, 0x01},
        {Op::Out, S::kStatus, kDone},
        {Op::Out, S::kStatus, kDone}, // a second release at once changes nothing
        {Op::Requests, 0, 0},         // the last byte is still on the wire
        {Op::Wait, 0, 0},
        {Op::In, S::kStatus, S::kIntr}, // then the transfer ends by itself
        {Op::Requests, 0, 1},
        {Op::Out, S::kStatus, 0xFE},
        {Op::In, S::kStatus, 0x00},
        // Block read of the response.
        {Op::Out, S::kAddress, 0x85},
        {Op::Out, S::kCommand, 0x03},
        {Op::In, S::kControl, 0x14},
        {Op::Out, S::kControl, 0x54},
        {Op::Wait, 0, 0},
        {Op::In, S::kStatus, kBusy | kDone},
        {Op::In, S::kData0, static_cast<std::uint8_t>(reply.size())},
    };
    // Each reply byte is read, then released; LAST BYTE is set just before releasing the
    // second-to-last byte, and after one byte time the status shows busy with BYTE DONE, or INTR
    // once the final byte is in.
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const bool last = i + 1 == reply.size();
        steps.push_back({Op::In, S::kBlockData, reply[i]});
        if (i + 2 == reply.size()) {
            steps.push_back({Op::Out, S::kControl, 0x34}); // LAST BYTE before the last one
        }
        steps.push_back({Op::Out, S::kStatus, kDone});
        steps.push_back({Op::Wait, 0, 0});
        const std::uint8_t after = last ? S::kIntr : kBusy | kDone;
        steps.push_back({Op::In, S::kStatus, after});
    }
    steps.push_back({Op::Out, S::kStatus, S::kIntr});
    steps.push_back({Op::In, S::kStatus, 0x00});
    steps.push_back({Op::Requests, 0, 1});

    // Each step's index goes into the trace, so a failure names the step that went wrong.
    for (std::size_t n = 0; n < steps.size(); ++n) {
        const Step& s = steps[n];
        SCOPED_TRACE("step " + std::to_string(n));
        switch (s.op) {
        case Op::Out:
            out(s.offset, s.value);
            break;
        case Op::In:
            EXPECT_EQ(in(s.offset), s.value) << "register +" << s.offset;
            break;
        case Op::Requests:
            EXPECT_EQ(bmc.requests.size(), s.value);
            break;
        case Op::Wait:
            byteTime();
            break;
        }
    }
    ASSERT_EQ(bmc.requests.size(), 1u);
    // The write reached the endpoint once, as exactly the two bytes written.
    EXPECT_EQ(bmc.requests[0], (Bytes{0x18, 0x01}));
}

TEST_F(SmbusTest, EveryByteOfALongBlockIsReportedAndDelivered) {
    // Two leading bytes and thirty more make 32, so 31 BYTE DONEs are expected.
    Bytes request = {0x28, 0x23};
    for (std::uint8_t b = 0; b < 30; ++b) {
        request.push_back(static_cast<std::uint8_t>(b * 7));
    }
    int dones = 0;
    EXPECT_EQ(blockWrite(0x84, S::kRequestCommand, request, &dones), S::kIntr);
    EXPECT_EQ(dones, static_cast<int>(request.size()) - 1) << "none after the last byte";
    ASSERT_EQ(bmc.requests.size(), 1u);
    EXPECT_EQ(bmc.requests[0], request);
}

// The programs' block write: after the last byte they write back the status
// they last saw (the load utility) or nothing (the viewer), while the last
// byte is still on the wire, and wait no more: the transfer must end, and the
// request arrive, without any further release.
TEST_F(SmbusTest, ProgramsBlockWriteDeliversTheWholeRequestOnce) {
    struct Case {
        const char* what;
        std::uint8_t initialClear;
        bool writeBackStatus; // true: status AND 9Eh, false: a plain 80h
    };
    // The two hosts differ in the first status clear, 0x9E or 0xBE, and in what they write back
    // after each byte.
    const std::vector<Case> cases = {{"load utility", 0x9E, true}, {"viewer", 0xBE, false}};
    const Bytes request = {0x28, 0x45, 0x10, 0x00, 0x20, 0x00, 0x30};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bmc.requests.clear();
        out(S::kStatus, c.initialClear);
        out(S::kControl, S::kBlockProtocol);
        out(S::kAddress, 0x84);
        out(S::kCommand, S::kRequestCommand);
        out(S::kData0, static_cast<std::uint8_t>(request.size()));
        out(S::kBlockData, request[0]);
        out(S::kControl, kStartBlock);
        std::uint8_t st = 0;
        for (std::size_t i = 1; i < request.size(); ++i) {
            st = poll(0x9C);
            // Among bits 0x9C only BYTE DONE may show while bytes remain.
            ASSERT_EQ(st & 0x9C, kDone);
            out(S::kBlockData, request[i]);
            out(S::kStatus, c.writeBackStatus ? st & 0x9E : kDone);
        }
        if (c.writeBackStatus) {
            out(S::kStatus, st & 0x9E);
        }
        EXPECT_TRUE(bmc.requests.empty()) << "the last byte is still on the wire";
        byteTime();
        // One byte time later the transfer has ended by itself with INTR and the request is
        // delivered once.
        EXPECT_EQ(in(S::kStatus), S::kIntr);
        ASSERT_EQ(bmc.requests.size(), 1u);
        EXPECT_EQ(bmc.requests[0], request);
    }
}

TEST_F(SmbusTest, HostsThatReleaseByteDoneBeforeReadingGetEveryByte) {
    struct Case {
        const char* what;
        std::uint8_t mask;
    };
    const std::vector<Case> cases = {{"load utility (9Eh)", 0x9E}, {"viewer (BEh)", 0xBE}};
    // An eleven-byte reply, so the read passes through the LAST BYTE step.
    bmc.reply.bytes = {0x2C, 0x43, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(blockWrite(0x84, S::kRequestCommand, {0x28, 0x43}), S::kIntr);
        std::uint8_t final = 0;
        EXPECT_EQ(readReleasingFirst(c.mask, &final), bmc.reply.bytes);
        // The final BYTE DONE is still set when the routine returns; INTR follows only a byte time
        // after it is released.
        EXPECT_EQ(final, kBusy | kDone) << "the last byte is reported";
        byteTime();
        EXPECT_EQ(in(S::kStatus), S::kIntr);
        out(S::kStatus, S::kIntr);
        EXPECT_EQ(in(S::kStatus), 0x00);
    }
}

TEST_F(SmbusTest, ReadingHostControlRestartsTheBlockData) {
    ASSERT_EQ(blockWrite(0x84, S::kRequestCommand, {0x18, 0x01}), S::kIntr);
    std::uint8_t final = 0;
    const Bytes first = readReleasingFirst(0x9E, &final);
    ASSERT_GE(first.size(), 3u);
    // After a full read the block data position is past the reply, so the next byte differs from
    // the first.
    EXPECT_NE(in(S::kBlockData), first[0]) << "past the block";
    // Each read of control puts the position back at the first byte, and reads then advance one
    // byte each.
    in(S::kControl);
    EXPECT_EQ(in(S::kBlockData), first[0]);
    EXPECT_EQ(in(S::kBlockData), first[1]);
    in(S::kControl);
    EXPECT_EQ(in(S::kBlockData), first[0]);
}

TEST_F(SmbusTest, BlockReadStartsOneByteTimeAfterStart) {
    ASSERT_EQ(blockWrite(0x84, S::kRequestCommand, {0x18, 0x01}), S::kIntr);
    // Data 0 is zeroed first so it shows whether the count has arrived yet.
    out(S::kData0, 0x00);
    out(S::kAddress, 0x85);
    out(S::kCommand, S::kResponseCommand);
    out(S::kControl, kStartBlock);
    EXPECT_EQ(in(S::kData0), 0x00) << "nothing moved yet";
    EXPECT_EQ(in(S::kStatus), kBusy);
    // One byte time after start the count and first byte are in place and BYTE DONE is set.
    byteTime();
    EXPECT_EQ(in(S::kStatus), kBusy | kDone);
    EXPECT_EQ(in(S::kData0), bmc.reply.bytes.size());
    EXPECT_EQ(in(S::kBlockData), bmc.reply.bytes[0]);
}

TEST_F(SmbusTest, FailuresShowInTheStatusRegister) {
    struct Case {
        const char* what;
        bool mbmcPresent;
        std::uint8_t address;
        std::uint8_t command;
        RegisterFault fault;
        bool answered;
        std::uint8_t writeEnd;  // status after the whole block write
        std::uint8_t readStart; // status at the start of the following block read
        std::size_t delivered;  // requests that reached the BMC
    };
    // Wrong address, unknown command or a missing mBMC fail with DEVICE ERROR and deliver nothing;
    // injected faults deliver the request but report an error; an unanswered request completes the
    // write with INTR and fails the following read; a KCS-only fault changes nothing here.
    const std::vector<Case> cases = {
        {"no mBMC on the bus", false, 0x84, 0x02, RegisterFault::None, true, S::kDeviceError,
         S::kDeviceError, 0},
        {"another slave address", true, 0x86, 0x02, RegisterFault::None, true, S::kDeviceError,
         S::kDeviceError, 0},
        {"unknown host command", true, 0x84, 0x05, RegisterFault::None, true, S::kDeviceError,
         S::kDeviceError, 0},
        {"device error fault", true, 0x84, 0x02, RegisterFault::SmbusDeviceError, true,
         S::kDeviceError, S::kDeviceError, 1},
        {"bus error fault", true, 0x84, 0x02, RegisterFault::SmbusBusError, true, S::kBusError,
         S::kBusError, 1},
        {"BMC never answers", true, 0x84, 0x02, RegisterFault::None, false, S::kIntr,
         S::kDeviceError, 1},
        {"KCS fault means nothing here", true, 0x84, 0x02, RegisterFault::IbfStuck, true, S::kIntr,
         kBusy | kDone, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh controller for each case; nullptr leaves no mBMC behind it.
        attach(c.mbmcPresent ? &bmc : nullptr);
        bmc.requests.clear();
        bmc.reply.fault = c.fault;
        bmc.reply.answered = c.answered;
        const Bytes request = {0x18, 0x01, 0x02};
        int dones = 0;
        EXPECT_EQ(blockWrite(c.address, c.command, request, &dones), c.writeEnd);
        EXPECT_EQ(dones, static_cast<int>(request.size()) - 1) << "errors come after all bytes";
        EXPECT_EQ(bmc.requests.size(), c.delivered);

        // The read goes to the write address with bit 0 set, 0x84 becoming 0x85.
        out(S::kAddress, static_cast<std::uint8_t>(c.address | 1));
        out(S::kCommand, S::kResponseCommand);
        out(S::kControl, kStartBlock);
        byteTime();
        EXPECT_EQ(in(S::kStatus), c.readStart) << "busy clears with the error";
        // When the read did start, each byte is released until BYTE DONE stops, at most 64 times,
        // so the next case starts idle.
        for (int i = 0; i < 64 && (in(S::kStatus)&kDone) != 0; ++i) {
            out(S::kStatus, kDone); // finish a read that did start
            byteTime();
        }
        out(S::kStatus, 0xFE);

        // A good request afterwards is answered normally.
        bmc.reply = test::FakeEndpoint{}.reply;
        // Only with the mBMC present at 0x84 can the follow-up succeed, showing that an error
        // leaves the controller usable.
        if (c.mbmcPresent && c.address == 0x84) {
            ASSERT_EQ(blockWrite(0x84, S::kRequestCommand, {0x18, 0x01}), S::kIntr);
            std::uint8_t final = 0;
            EXPECT_EQ(readReleasingFirst(0x9E, &final), bmc.reply.bytes);
        }
    }
}

TEST_F(SmbusTest, FirmwareTransferCommandsGoToTheirOwnEntry) {
    struct Case {
        std::uint8_t command;
        Bytes data;
    };
    const std::vector<Case> cases = {{S::kFirmwareEnter, {0x4B, 0x45, 0x59, 0x21}},
                                     {S::kFirmwareExit, {0x00}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command));
        bmc.firmwareCommands.clear();
        EXPECT_EQ(blockWrite(0x84, c.command, c.data), S::kIntr);
        // Firmware-transfer commands are recorded as command and data pairs and never appear among
        // requests.
        ASSERT_EQ(bmc.firmwareCommands.size(), 1u);
        EXPECT_EQ(bmc.firmwareCommands[0].first, c.command);
        EXPECT_EQ(bmc.firmwareCommands[0].second, c.data);
    }
    EXPECT_TRUE(bmc.requests.empty());
}

TEST_F(SmbusTest, TransfersTheMbmcCannotServe) {
    struct Case {
        const char* what;
        std::uint8_t address;
        std::uint8_t command;
        std::uint8_t control;
        std::uint8_t count;
        std::uint8_t status;
    };
    const std::vector<Case> cases = {
        {"read of another command", 0x85, 0x04, kStartBlock, 0, S::kDeviceError},
        {"byte-data protocol", 0x84, 0x02, 0x48, 1, S::kDeviceError},
        {"empty block write", 0x84, 0x02, kStartBlock, 0, S::kFailed},
    };
    // A good exchange first, so a reply exists and each refusal below comes from the transfer
    // itself.
    ASSERT_EQ(blockWrite(0x84, S::kRequestCommand, {0x18, 0x01}), S::kIntr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bmc.requests.clear();
        out(S::kStatus, 0xFE);
        out(S::kAddress, c.address);
        out(S::kCommand, c.command);
        out(S::kData0, c.count);
        out(S::kControl, c.control);
        byteTime();
        EXPECT_EQ(in(S::kStatus), c.status);
        EXPECT_TRUE(bmc.requests.empty());
    }
}

TEST_F(SmbusTest, KillEndsATransferWithFailed) {
    out(S::kAddress, 0x84);
    out(S::kCommand, 0x02);
    out(S::kData0, 2);
    out(S::kBlockData, 0x18);
    out(S::kControl, kStartBlock);
    byteTime();
    // After one byte time the first byte is done and the second not yet sent.
    ASSERT_EQ(in(S::kStatus), kBusy | kDone);
    out(S::kControl, S::kKill | S::kBlockProtocol);
    // KILL clears busy and sets FAILED, while BYTE DONE stays until released.
    EXPECT_EQ(in(S::kStatus), kDone | S::kFailed);
    out(S::kStatus, kDone);
    EXPECT_EQ(in(S::kStatus), S::kFailed) << "nothing moves once killed";
    EXPECT_TRUE(bmc.requests.empty());
}

TEST_F(SmbusTest, StatusBitsClearOnlyWhereOnesAreWritten) {
    out(S::kAddress, 0x84);
    out(S::kCommand, 0x02);
    out(S::kData0, 2);
    out(S::kBlockData, 0x18);
    out(S::kControl, kStartBlock);
    byteTime();
    ASSERT_EQ(in(S::kStatus), kBusy | kDone);
    // None of these bits is set except busy, which writes can't clear, so the status is unchanged.
    out(S::kStatus, S::kIntr | S::kDeviceError | kBusy);
    EXPECT_EQ(in(S::kStatus), kBusy | kDone) << "busy is read-only, other bits untouched";
    out(S::kStatus, kDone);
    byteTime();
    ASSERT_EQ(in(S::kStatus), S::kIntr); // the second and last byte ends it
    // DEVICE ERROR is not set, so writing it clears nothing; only writing INTR clears INTR.
    out(S::kStatus, S::kDeviceError);
    EXPECT_EQ(in(S::kStatus), S::kIntr);
    out(S::kStatus, S::kIntr);
    EXPECT_EQ(in(S::kStatus), 0x00);
}

} // namespace
} // namespace sim
