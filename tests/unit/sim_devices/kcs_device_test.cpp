/*
 * Drives the simulated KCS interface through its two I/O ports the way a host driver would. Each
 * test checks status bits, the bytes exchanged and what reaches a FakeEndpoint. The fixture's
 * helpers build on one another: write issues a byte and polls until IBF clears, writePhase and
 * readPhase carry a whole request and response, and getStatusAbort brings the interface back to
 * idle. Most tests chain these helpers. The device is built on the fixture's clock, endpoint and
 * fault-rule list, and its rule counters are checked afterwards through that same list, so tests
 * edit faults in place between exchanges.
 */
#include "fake_endpoint.h"
#include "sim/devices/kcs_device.h"
#include "sim/devices/port_bus.h"
#include "sim/devices/virtual_clock.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace sim {
namespace {

constexpr std::uint16_t kData = KcsDevice::kDataPort;
constexpr std::uint16_t kCmd = KcsDevice::kStatusPort;
constexpr std::uint8_t kObf = KcsDevice::kObf;
constexpr std::uint8_t kIbf = KcsDevice::kIbf;
constexpr std::uint8_t kCd = KcsDevice::kCommandLast;
// The interface state lives in the top two status bits; the four values below are compared against
// status & kStateMask.
constexpr std::uint8_t kStateMask = 0xC0;
constexpr std::uint8_t kIdle = 0x00;
constexpr std::uint8_t kReadState = 0x40;
constexpr std::uint8_t kWriteState = 0x80;
constexpr std::uint8_t kErrorState = 0xC0;

class KcsTest : public ::testing::Test {
  protected:
    void SetUp() override { kcs.attachTo(bus); }

    std::uint8_t status() { return bus.in8(kCmd); }

    // What every KCS driver does between two writes: read status until IBF
    // clears (bounded, so a stuck device fails the test instead of hanging).
    std::uint8_t waitIbfClear() {
        // Every status read is a port access that advances the virtual clock, so polling alone
        // lets the device's busy time run out; 1000 reads bound the wait.
        for (int i = 0; i < 1000; ++i) {
            const std::uint8_t s = status();
            if ((s & kIbf) == 0) {
                return s;
            }
        }
        ADD_FAILURE() << "IBF never cleared";
        // Returning the still-busy status lets the caller's own expectations fail as well.
        return status();
    }

    // Writes a byte, checks that IBF went up at once, returns the settled status.
    std::uint8_t write(std::uint16_t port, std::uint8_t value) {
        bus.out8(port, value);
        // Status is read straight after the write, before any time for the device to finish, so
        // IBF must already be set.
        EXPECT_NE(status() & kIbf, 0) << "IBF not set after a write to " << std::hex << port;
        return waitIbfClear();
    }

    void drainObf() {
        // The data port is read only when OBF is set, so an empty output register is left
        // untouched.
        if ((status() & kObf) != 0) {
            bus.in8(kData);
        }
    }

    // The IPMI KCS write phase up to the hand-off; returns the status after
    // the last byte.
    std::uint8_t writePhase(const Bytes& request) {
        // Order of the write phase: WRITE_START, every byte but the last as data, WRITE_END, then
        // the last byte as data, which hands the request to the BMC.
        EXPECT_EQ(write(kCmd, KcsDevice::kWriteStart) & kStateMask, kWriteState);
        // WRITE_START can leave a byte in the output register (the stale-byte fault), which is
        // emptied before the data bytes go out.
        drainObf();
        // i + 1 < size keeps the last byte for after WRITE_END; request must not be empty, because
        // back() is used below.
        for (std::size_t i = 0; i + 1 < request.size(); ++i) {
            EXPECT_EQ(write(kData, request[i]) & kStateMask, kWriteState);
        }
        EXPECT_EQ(write(kCmd, KcsDevice::kWriteEnd) & kStateMask, kWriteState);
        return write(kData, request.back());
    }

    // The IPMI KCS read phase; returns the bytes read.
    Bytes readPhase() {
        Bytes out;
        // Each pass reads one response byte and acknowledges it with READ; 300 passes bound a
        // response that never ends.
        for (int guard = 0; guard < 300; ++guard) {
            const std::uint8_t s = waitIbfClear();
            // Leaving the read state means the response is over: the device must be idle and offer
            // a dummy byte, which is read off to empty OBF.
            if ((s & kStateMask) != kReadState) {
                EXPECT_EQ(s & kStateMask, kIdle);
                EXPECT_NE(s & kObf, 0) << "no dummy byte at the end of the read phase";
                bus.in8(kData);
                return out;
            }
            EXPECT_NE(s & kObf, 0);
            out.push_back(bus.in8(kData));
            bus.out8(kData, KcsDevice::kRead);
        }
        ADD_FAILURE() << "read phase never ended";
        return out;
    }

    // GET_STATUS/ABORT as the IPMI KCS error recovery does it; returns the
    // status code the BMC reported.
    std::uint8_t getStatusAbort() {
        waitIbfClear();
        // A response byte the host never read may still sit in the output register.
        EXPECT_EQ(write(kCmd, KcsDevice::kGetStatusAbort) & ~kObf, kWriteState | kCd);
        drainObf();
        // A zero data byte after GET_STATUS/ABORT moves the device to the read state with the
        // status code in the output register.
        const std::uint8_t s = write(kData, 0x00);
        EXPECT_EQ(s, kReadState | kObf);
        const std::uint8_t code = bus.in8(kData);
        // The READ acknowledgement ends the exchange: idle with a dummy byte, read off so that the
        // status ends at plain idle.
        EXPECT_EQ(write(kData, KcsDevice::kRead), kIdle | kObf);
        bus.in8(kData);
        EXPECT_EQ(status(), kIdle);
        return code;
    }

    VirtualClock clock;
    PortBus bus{clock};
    test::FakeEndpoint bmc;
    std::vector<FaultRule> faults; // the machine's rules; the device takes the WRITE_START kinds
    // Declared after clock, bmc and faults, which it is built from, so member initialisation order
    // gives it live objects.
    KcsDevice kcs{clock, bmc, faults};
};

// Command and Data write to the status or data port and compare the settled status; Read compares
// a byte from the data port; Status compares the status register; Requests compares the endpoint's
// request count.
enum class Op { Command, Data, Read, Status, Requests };

struct Step {
    Op op;
    std::uint8_t value;    // byte written (Command, Data)
    std::uint8_t expected; // settled status, byte read, or request count
};

TEST_F(KcsTest, WholeExchangeFollowsTheKcsFlow) {
    const Bytes& reply = bmc.reply.bytes;
    // The request bytes are 0x18 then 0x01. The request count stays 0 after WRITE_END and becomes
    // 1 only when the last byte hands off, which also leaves the first reply byte ready.
    std::vector<Step> steps = {
        {Op::Status, 0, kIdle},        {Op::Command, KcsDevice::kWriteStart, kWriteState | kCd},
        {Op::Data, 0x18, kWriteState}, {Op::Command, KcsDevice::kWriteEnd, kWriteState | kCd},
        {Op::Requests, 0, 0},          {Op::Data, 0x01, kReadState | kObf},
        {Op::Requests, 0, 1},
    };
    // For each reply byte the steps are: read it; the status drops OBF but stays in the read
    // state; a READ acknowledgement settles with the next byte, or with idle and a dummy byte
    // after the last. For the 8-byte default reply that makes 24 steps.
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const bool last = i + 1 == reply.size();
        steps.push_back({Op::Read, 0, reply[i]});
        steps.push_back({Op::Status, 0, kReadState});
        const std::uint8_t after = last ? kIdle | kObf : kReadState | kObf;
        steps.push_back({Op::Data, KcsDevice::kRead, after});
    }
    // The closing dummy byte reads as 0x00, after which the status is plain idle.
    steps.push_back({Op::Read, 0, 0x00});
    steps.push_back({Op::Status, 0, kIdle});

    for (std::size_t n = 0; n < steps.size(); ++n) {
        const Step& step = steps[n];
        SCOPED_TRACE("step " + std::to_string(n));
        switch (step.op) {
        case Op::Command:
            EXPECT_EQ(write(kCmd, step.value), step.expected);
            break;
        case Op::Data:
            EXPECT_EQ(write(kData, step.value), step.expected);
            break;
        case Op::Read:
            EXPECT_EQ(bus.in8(kData), step.expected);
            break;
        case Op::Status:
            EXPECT_EQ(status(), step.expected);
            break;
        case Op::Requests:
            EXPECT_EQ(bmc.requests.size(), step.expected);
            break;
        }
    }
    // Only the data bytes reach the BMC, none of the control codes.
    ASSERT_EQ(bmc.requests.size(), 1u);
    EXPECT_EQ(bmc.requests[0], (Bytes{0x18, 0x01}));
}

TEST_F(KcsTest, LongRequestAndResponseTravelWhole) {
    Bytes request = {0x28, 0x44};
    // An 18-byte request and a 40-byte reply ending in 0x77 go beyond single bytes, and a lost or
    // repeated final byte would show.
    for (std::uint8_t b = 0; b < 16; ++b) {
        request.push_back(static_cast<std::uint8_t>(0xA0 + b));
    }
    bmc.reply.bytes.assign(40, 0x5A);
    bmc.reply.bytes[39] = 0x77;
    EXPECT_EQ(writePhase(request), kReadState | kObf);
    EXPECT_EQ(readPhase(), bmc.reply.bytes);
    ASSERT_EQ(bmc.requests.size(), 1u);
    EXPECT_EQ(bmc.requests[0], request);
}

TEST_F(KcsTest, IbfStaysSetForTheBmcsProcessingTime) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::uint16_t port;
        std::uint8_t value;
        std::uint64_t busyNanos;
    };
    // Only the last byte, the one that hands off the request, is busy for the response time; the
    // other writes take the per-byte time.
    const std::vector<Case> cases = {
        {"WRITE_START", [] {}, kCmd, KcsDevice::kWriteStart, KcsDevice::kByteNanos},
        {"request byte", [this] { write(kCmd, KcsDevice::kWriteStart); }, kData, 0x18,
         KcsDevice::kByteNanos},
        {"last byte",
         [this] {
             write(kCmd, KcsDevice::kWriteStart);
             write(kData, 0x18);
             write(kCmd, KcsDevice::kWriteEnd);
         },
         kData, 0x01, KcsDevice::kResponseNanos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // The raw out8 skips write's polling so that the busy time is measured from the write
        // itself.
        bus.out8(c.port, c.value);
        const std::uint64_t written = clock.nanos();
        while ((status() & kIbf) != 0) {
            ASSERT_LT(clock.nanos() - written, 1'000'000u) << "IBF never cleared";
        }
        const std::uint64_t busy = clock.nanos() - written;
        // IBF clearing is noticed by the next status read, so the measured time may exceed the
        // device's delay by at most one port access.
        EXPECT_GE(busy, c.busyNanos);
        EXPECT_LE(busy, c.busyNanos + VirtualClock::kPortAccessNanos);
        getStatusAbort(); // back to idle for the next case
    }
}

TEST_F(KcsTest, SmsAtnFollowsTheBmcsMessageQueue) {
    // The sequence false, true, false checks that SMS_ATN both rises and falls with the endpoint's
    // flag, in the idle state and in the read state.
    for (const bool waiting : {false, true, false}) {
        SCOPED_TRACE(waiting ? "message waiting" : "queue empty");
        bmc.waiting = waiting;
        EXPECT_EQ((status() & KcsDevice::kSmsAtn) != 0, waiting);
        writePhase({0x18, 0x01});
        EXPECT_EQ((status() & KcsDevice::kSmsAtn) != 0, waiting) << "in the read state";
        readPhase();
    }
}

TEST_F(KcsTest, GetStatusAbortReportsTheLastErrorAndReturnsToIdle) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::uint8_t code;
    };
    const std::vector<Case> cases = {
        {"idle, nothing went wrong", [] {}, KcsDevice::kNoError},
        {"in the middle of a write",
         [this] {
             write(kCmd, KcsDevice::kWriteStart);
             write(kData, 0x18);
         },
         KcsDevice::kAbortedByCommand},
        {"in the middle of a read",
         [this] {
             writePhase({0x18, 0x01});
             bus.in8(kData);
         },
         KcsDevice::kAbortedByCommand},
        {"after an illegal control code", [this] { write(kCmd, 0x65); },
         KcsDevice::kIllegalControlCode},
        {"after an overlong request",
         [this] {
             write(kCmd, KcsDevice::kWriteStart);
             // i runs up to kMaxRequest inclusive, which writes kMaxRequest + 1 bytes, one past
             // the limit.
             for (std::size_t i = 0; i <= KcsDevice::kMaxRequest; ++i) {
                 write(kData, 0x00);
             }
         },
         KcsDevice::kLengthError},
        {"after the BMC's error state",
         [this] {
             // The fault is cleared again right after the exchange so that the loop's follow-up
             // exchange is normal.
             bmc.reply.fault = RegisterFault::ErrorState;
             writePhase({0x18, 0x01});
             bmc.reply.fault = RegisterFault::None;
         },
         KcsDevice::kUnspecifiedError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bmc.requests.clear();
        c.setup();
        EXPECT_EQ(getStatusAbort(), c.code);
        EXPECT_EQ(getStatusAbort(), KcsDevice::kNoError) << "the code is reported once";
        // The interface works normally afterwards.
        EXPECT_EQ(writePhase({0x18, 0x01}), kReadState | kObf);
        EXPECT_EQ(readPhase(), bmc.reply.bytes);
        EXPECT_EQ(bmc.requests.back(), (Bytes{0x18, 0x01}));
    }
}

TEST_F(KcsTest, AbortedRequestNeverReachesTheBmc) {
    write(kCmd, KcsDevice::kWriteStart);
    write(kData, 0x18);
    // The last byte is never written, so no hand-off happens before the abort.
    write(kCmd, KcsDevice::kWriteEnd);
    getStatusAbort();
    EXPECT_TRUE(bmc.requests.empty());
}

TEST_F(KcsTest, IllegalControlCodesEnterTheErrorState) {
    struct Case {
        const char* what;
        std::function<std::uint8_t()> act; // returns the settled status
    };
    const std::vector<Case> cases = {
        {"unknown control code", [this] { return write(kCmd, 0x65); }},
        {"WRITE_END while idle", [this] { return write(kCmd, KcsDevice::kWriteEnd); }},
        {"READ on the command port", [this] { return write(kCmd, KcsDevice::kRead); }},
        {"data byte while idle", [this] { return write(kData, 0x18); }},
        {"WRITE_END twice",
         [this] {
             write(kCmd, KcsDevice::kWriteStart);
             write(kCmd, KcsDevice::kWriteEnd);
             return write(kCmd, KcsDevice::kWriteEnd);
         }},
        {"wrong byte instead of READ",
         [this] {
             writePhase({0x18, 0x01});
             bus.in8(kData);
             return write(kData, 0x69);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must settle in the error state. A data byte must not leave it, and
        // GET_STATUS/ABORT then reports an illegal control code.
        EXPECT_EQ(c.act() & kStateMask, kErrorState);
        EXPECT_EQ(write(kData, 0x00) & kStateMask, kErrorState) << "data cannot leave it";
        EXPECT_EQ(getStatusAbort(), KcsDevice::kIllegalControlCode);
    }
}

TEST_F(KcsTest, OnlyTheErrorExitLeavesTheErrorState) {
    write(kCmd, 0x65);
    EXPECT_EQ(write(kCmd, KcsDevice::kWriteStart) & kStateMask, kErrorState)
        << "a new WRITE_START does not leave it";
    EXPECT_EQ(write(kData, 0x18) & kStateMask, kErrorState);
    EXPECT_TRUE(bmc.requests.empty());
    EXPECT_EQ(getStatusAbort(), KcsDevice::kIllegalControlCode);
    // After the abort a full exchange works again.
    EXPECT_EQ(writePhase({0x18, 0x01}), kReadState | kObf);
    EXPECT_EQ(readPhase(), bmc.reply.bytes);
}

TEST_F(KcsTest, IbfStuckFaultKeepsIbfSetForTheRestOfTheRun) {
    bmc.reply.fault = RegisterFault::IbfStuck;
    write(kCmd, KcsDevice::kWriteStart);
    write(kCmd, KcsDevice::kWriteEnd);
    // With IbfStuck, IBF never clears, so raw writes and a fixed delay are used; write() would
    // record a failure after its 1000 polls.
    bus.out8(kData, 0x01);
    clock.delay(10'000);
    EXPECT_NE(status() & kIbf, 0);
    bmc.reply.fault = RegisterFault::None;
    // The fault is cleared on the reply and the abort is also written raw, yet IBF stays set.
    bus.out8(kCmd, KcsDevice::kGetStatusAbort);
    clock.delay(10'000);
    EXPECT_NE(status() & kIbf, 0) << "nothing gets the BMC going again";
    // The stuck request did still reach the BMC, exactly once.
    EXPECT_EQ(bmc.requests.size(), 1u);
}

TEST_F(KcsTest, ErrorStateFaultReplacesTheAnswer) {
    bmc.reply.fault = RegisterFault::ErrorState;
    const std::uint8_t s = writePhase({0x18, 0x01});
    EXPECT_EQ(s & kStateMask, kErrorState);
    // The error state comes with no response byte in the output register.
    EXPECT_EQ(s & kObf, 0);
    EXPECT_EQ(bmc.requests.size(), 1u);
}

TEST_F(KcsTest, SmbusFaultsMeanNothingHere) {
    // SMBus fault kinds on the reply leave the KCS exchange unchanged.
    for (const RegisterFault fault :
         {RegisterFault::SmbusDeviceError, RegisterFault::SmbusBusError}) {
        SCOPED_TRACE(static_cast<int>(fault));
        bmc.reply.fault = fault;
        EXPECT_EQ(writePhase({0x18, 0x01}), kReadState | kObf);
        EXPECT_EQ(readPhase(), bmc.reply.bytes);
    }
}

TEST_F(KcsTest, UnansweredRequestLeavesTheReadPhaseWithoutData) {
    bmc.reply.answered = false;
    bmc.reply.bytes.clear();
    EXPECT_EQ(writePhase({0x18, 0x01}), kReadState) << "hand-off succeeds, OBF stays clear";
    // Time passes with no change: the device stays in the read state with nothing to read.
    clock.delay(10'000);
    EXPECT_EQ(status(), kReadState);
    // The next request starts afresh and is answered.
    bmc.reply = test::FakeEndpoint{}.reply;
    EXPECT_EQ(writePhase({0x18, 0x01}), kReadState | kObf);
    EXPECT_EQ(readPhase(), bmc.reply.bytes);
}

// The interface's own faults, each seen at the registers: the request
// kinds come with the endpoint's reply, the WRITE_START kinds from the
// machine's rules. Afterwards the interface serves the next request normally.
TEST_F(KcsTest, InterfaceFaultsShowAtTheRegisters) {
    struct Case {
        const char* what;
        RegisterFault replyFault; // in the endpoint's reply to the request
        std::uint32_t holdMicros;
        std::optional<FaultKind> writeStartRule; // a machine rule acting once
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"stale byte after WRITE_START", RegisterFault::None, 0, FaultKind::StaleByte,
         [this] {
             // The stale-byte rule shows as OBF set right after WRITE_START, holding 0x00.
             EXPECT_EQ(write(kCmd, KcsDevice::kWriteStart), kWriteState | kCd | kObf);
             EXPECT_EQ(bus.in8(kData), 0x00);
             EXPECT_EQ(status(), kWriteState | kCd) << "drained by one read";
             EXPECT_EQ(write(kData, 0x18), kWriteState);
             EXPECT_EQ(write(kCmd, KcsDevice::kWriteEnd), kWriteState | kCd);
             EXPECT_EQ(write(kData, 0x01), kReadState | kObf);
             EXPECT_EQ(readPhase(), bmc.reply.bytes);
         }},
        {"error state at WRITE_START", RegisterFault::None, 0, FaultKind::ErrorOnWriteStart,
         [this] {
             EXPECT_EQ(write(kCmd, KcsDevice::kWriteStart), kErrorState | kCd);
             EXPECT_EQ(write(kData, 0x18) & kStateMask, kErrorState);
             EXPECT_EQ(getStatusAbort(), KcsDevice::kUnspecifiedError);
             EXPECT_TRUE(bmc.requests.empty());
         }},
        {"no read state after the last byte", RegisterFault::NoReadState, 0, std::nullopt,
         [this] {
             // With NoReadState the hand-off still reaches the BMC, but the status stays in the
             // write state, and the abort reports the transaction as aborted by command.
             EXPECT_EQ(writePhase({0x18, 0x01}), kWriteState);
             clock.delay(10'000);
             EXPECT_EQ(status(), kWriteState) << "nothing ever to read";
             EXPECT_EQ(bmc.requests.size(), 1u);
             EXPECT_EQ(getStatusAbort(), KcsDevice::kAbortedByCommand);
         }},
        {"OBF that reading never clears", RegisterFault::ObfStuck, 0, std::nullopt,
         [this] {
             EXPECT_EQ(writePhase({0x18, 0x01}), kReadState | kObf);
             const std::uint8_t first = bus.in8(kData);
             EXPECT_EQ(first, bmc.reply.bytes[0]);
             // Reading again returns the same byte and leaves OBF set, but a READ acknowledgement
             // still moves to the next byte.
             EXPECT_EQ(bus.in8(kData), first);
             EXPECT_EQ(status(), kReadState | kObf) << "still full after two reads";
             EXPECT_EQ(write(kData, KcsDevice::kRead), kReadState | kObf);
             EXPECT_EQ(bus.in8(kData), bmc.reply.bytes[1]) << "the next byte still comes";
             // Stuck until the next transaction; its WRITE_START finds the byte left.
             EXPECT_EQ(write(kCmd, KcsDevice::kWriteStart), kWriteState | kCd | kObf);
             bus.in8(kData);
             EXPECT_EQ(status(), kWriteState | kCd);
             getStatusAbort();
         }},
        {"error state after the first response byte", RegisterFault::ErrorOnRead, 0, std::nullopt,
         [this] {
             EXPECT_EQ(writePhase({0x18, 0x01}), kReadState | kObf);
             EXPECT_EQ(bus.in8(kData), bmc.reply.bytes[0]);
             // ErrorOnRead lets the first byte through, then the acknowledgement lands in the
             // error state with a dummy 0x00 byte.
             EXPECT_EQ(write(kData, KcsDevice::kRead), kErrorState | kObf);
             EXPECT_EQ(bus.in8(kData), 0x00) << "a dummy byte";
             EXPECT_EQ(getStatusAbort(), KcsDevice::kUnspecifiedError);
         }},
        {"IBF busy after the last byte", RegisterFault::IbfBusy, 500, std::nullopt,
         [this] {
             write(kCmd, KcsDevice::kWriteStart);
             write(kData, 0x18);
             write(kCmd, KcsDevice::kWriteEnd);
             // Written raw so the polling below can be timed.
             bus.out8(kData, 0x01);
             const std::uint64_t written = clock.nanos();
             std::uint8_t s = status();
             while ((s & kIbf) != 0) {
                 EXPECT_EQ(s, kWriteState | kIbf) << "no answer while busy";
                 ASSERT_LT(clock.nanos() - written, 10'000'000u) << "IBF never cleared";
                 s = status();
             }
             const std::uint64_t busy = clock.nanos() - written;
             // holdMicros 500 adds 500'000 ns on top of kResponseNanos, with one port access of
             // slack for detection.
             EXPECT_GE(busy, KcsDevice::kResponseNanos + 500'000);
             EXPECT_LE(busy, KcsDevice::kResponseNanos + 500'000 + VirtualClock::kPortAccessNanos);
             EXPECT_EQ(s, kReadState | kObf);
             EXPECT_EQ(readPhase(), bmc.reply.bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bmc.requests.clear();
        // Each case starts from the default reply carrying only its own fault and hold. The rule
        // list is rebuilt, so no rule from an earlier case remains.
        bmc.reply = test::FakeEndpoint{}.reply;
        bmc.reply.fault = c.replyFault;
        bmc.reply.holdMicros = c.holdMicros;
        faults.clear();
        if (c.writeStartRule) {
            FaultRule rule;
            rule.kind = *c.writeStartRule;
            rule.times = 1;
            faults.push_back(rule);
        }
        c.act();
        // Whatever a case did, the interface must end in the idle state.
        EXPECT_EQ(status() & kStateMask, kIdle);
        if (c.writeStartRule) {
            EXPECT_EQ(faults[0].times, std::optional<std::uint32_t>(0)) << "counted once";
        }
        // The fault is removed before the follow-up exchange, which must behave normally.
        bmc.reply = test::FakeEndpoint{}.reply;
        EXPECT_EQ(writePhase({0x18, 0x01}), kReadState | kObf) << "the next exchange is normal";
        EXPECT_EQ(readPhase(), bmc.reply.bytes);
    }
}

// A WRITE_START rule matches every request: NetFn, command and data are not
// looked at (nothing of the request is known yet); skip and times count
// WRITE_STARTs, and a WRITE_START ignored in the error state counts nothing.
TEST_F(KcsTest, WriteStartRulesMatchEveryRequestAndCountWriteStarts) {
    FaultRule stale;
    stale.kind = FaultKind::StaleByte;
    stale.netfn = 0x0A; // Storage: the request below is an App one
    stale.cmd = 0x43;
    stale.skip = 1;
    stale.times = 2;
    faults = {stale};
    std::vector<bool> staleSeen;
    // skip 1 lets the first WRITE_START pass, times 2 covers the next two, and the fourth finds
    // the rule spent, giving false, true, true, false.
    for (int i = 0; i < 4; ++i) {
        staleSeen.push_back((write(kCmd, KcsDevice::kWriteStart) & kObf) != 0);
        getStatusAbort();
    }
    EXPECT_EQ(staleSeen, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(faults[0].skip, 0u);
    EXPECT_EQ(faults[0].times, std::optional<std::uint32_t>(0));

    FaultRule error;
    error.kind = FaultKind::ErrorOnWriteStart;
    error.times = 1;
    stale.skip = 0;
    stale.times = 1;
    faults = {error, stale};
    write(kCmd, 0x65); // an illegal code: the error state
    EXPECT_EQ(write(kCmd, KcsDevice::kWriteStart) & kStateMask, kErrorState);
    EXPECT_EQ(faults[0].times, std::optional<std::uint32_t>(1)) << "ignored, not counted";
    getStatusAbort();
    // After the abort the error rule fires on this WRITE_START, and the abort then reports an
    // unspecified error.
    EXPECT_EQ(write(kCmd, KcsDevice::kWriteStart) & kStateMask, kErrorState);
    EXPECT_EQ(getStatusAbort(), KcsDevice::kUnspecifiedError);
    // The first live rule decides; the spent one is passed over.
    EXPECT_EQ(write(kCmd, KcsDevice::kWriteStart), kWriteState | kCd | kObf);
    getStatusAbort();
    // Both rules are now spent, so WRITE_START settles with no stale byte.
    EXPECT_EQ(write(kCmd, KcsDevice::kWriteStart), kWriteState | kCd);
}

} // namespace
} // namespace sim
