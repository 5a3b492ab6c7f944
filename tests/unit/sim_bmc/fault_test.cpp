/*
 * Tests the fault rules in state.faults, which the BMC checks on each request. A rule matches by
 * NetFn, command and data prefix, and a field left unset matches anything. The first live match
 * decides; skip counts matching requests to let through and times counts those to act on. Some
 * kinds replace the completion code and stop the request, some reshape the reply of a request that
 * was carried out, and some withhold the reply and report a register fault instead. Machine-level
 * kinds leave the BMC's handling unchanged.
 */
#include "bmc_fixture.h"

namespace sim::test {
namespace {

// Builds a rule of the given kind; passing nullopt for the NetFn or command lets that field match
// any request.
FaultRule rule(FaultKind kind, std::optional<std::uint8_t> netfn, std::optional<std::uint8_t> cmd) {
    FaultRule r;
    r.kind = kind;
    r.netfn = netfn;
    r.cmd = cmd;
    return r;
}

class SimBmcFaultTest : public BmcFixture {
  protected:
    void SetUp() override {
        // Three SEL entries of 16 bytes, each filled with 30h + id, whose first two bytes are the
        // record ID id, low byte first.
        for (std::uint16_t id = 0; id < 3; ++id) {
            Bytes entry(16, static_cast<std::uint8_t>(0x30 + id));
            entry[0] = static_cast<std::uint8_t>(id);
            entry[1] = 0;
            state.sel.entries.push_back(entry);
        }
    }
    // Get SEL Entry with reservation 0000h, record 0000h, offset 00h and count FFh for the whole
    // record.
    const Bytes getEntry{0x28, 0x43, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
    Bytes normalEntryReply() {
        // The normal reply is completion code 00h, the next record ID 0001h low byte first, and
        // then entry 0.
        return concat({0x2C, 0x43, 0x00, 0x01, 0x00}, state.sel.entries[0]);
    }
};

TEST_F(SimBmcFaultTest, ReplyShapingKinds) {
    struct Case {
        const char* what;
        FaultRule fault;
        Bytes expected;
    };
    FaultRule cc = rule(FaultKind::CompletionCode, 0x0A, 0x43);
    cc.cc = 0xC3;
    FaultRule shortReply = rule(FaultKind::ShortReply, 0x0A, 0x43);
    shortReply.length = 5;
    FaultRule longReply = rule(FaultKind::LongReply, 0x0A, 0x43);
    // The normal reply is 3 + 2 + 16 = 21 bytes, and 12 zero bytes make it 33, past 32.
    longReply.length = 12;
    const Bytes normal = normalEntryReply();
    Bytes wrongCommand = normal;
    // WrongCommand answers under command 44h instead of 43h.
    wrongCommand[1] = 0x44;
    FaultRule answer = rule(FaultKind::Answer, 0x0A, 0x43);
    // answer supplies the data that follows a 00h completion code.
    answer.answer = {0x07, 0x00, 0x99};
    const Case cases[] = {
        {"completion code", cc, {0x2C, 0x43, 0xC3}},
        {"fixed answer", answer, {0x2C, 0x43, 0x00, 0x07, 0x00, 0x99}},
        {"short reply", shortReply, Bytes(normal.begin(), normal.begin() + 5)},
        {"long reply past 32 bytes", longReply, concat(normal, Bytes(12, 0x00))},
        {"wrong command", rule(FaultKind::WrongCommand, 0x0A, 0x43), wrongCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.faults = {c.fault};
        const BmcReply reply = bmc().handle(getEntry);
        EXPECT_TRUE(reply.answered);
        // These kinds shape only the bytes and report no register fault.
        EXPECT_EQ(reply.fault, RegisterFault::None);
        EXPECT_EQ(reply.bytes, c.expected);
    }
}

TEST_F(SimBmcFaultTest, KindsWithoutAnswer) {
    struct Case {
        FaultKind kind;
        RegisterFault fault;
    } const cases[] = {
        {FaultKind::NoAnswer, RegisterFault::None},
        {FaultKind::IbfStuck, RegisterFault::IbfStuck},
        {FaultKind::ErrorState, RegisterFault::ErrorState},
        {FaultKind::SmbusDeviceError, RegisterFault::SmbusDeviceError},
        {FaultKind::SmbusBusError, RegisterFault::SmbusBusError},
        {FaultKind::NoReadState, RegisterFault::NoReadState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        state.faults = {rule(c.kind, 0x0A, 0x44)};
        // Add SEL Entry with 16 data bytes, which would make a fourth entry if carried out.
        const BmcReply reply = bmc().handle(concat({0x28, 0x44}, Bytes(16, 0x02)));
        EXPECT_FALSE(reply.answered);
        EXPECT_TRUE(reply.bytes.empty());
        EXPECT_EQ(reply.fault, c.fault);
        EXPECT_EQ(state.sel.entries.size(), 3u) << "the request must not be carried out";
    }
}

TEST_F(SimBmcFaultTest, CompletionCodeRuleStopsTheRequest) {
    FaultRule fault = rule(FaultKind::CompletionCode, 0x0A, 0x44);
    fault.cc = 0xFF;
    state.faults = {fault};
    // FFh replaces the reply, and Add SEL Entry never runs.
    EXPECT_EQ(send(concat({0x28, 0x44}, Bytes(16, 0x02))), (Bytes{0x2C, 0x44, 0xFF}));
    EXPECT_EQ(state.sel.entries.size(), 3u);
}

TEST_F(SimBmcFaultTest, ReplyShapingRulesStillCarryOutTheRequest) {
    FaultRule fault = rule(FaultKind::ShortReply, 0x0A, 0x44);
    fault.length = 3;
    state.faults = {fault};
    // Length 3 cuts the reply down to NetFn, command and completion code, dropping the record ID,
    // yet the entry is still added.
    EXPECT_EQ(send(concat({0x28, 0x44}, Bytes(16, 0x02))), (Bytes{0x2C, 0x44, 0x00}));
    EXPECT_EQ(state.sel.entries.size(), 4u);
}

TEST_F(SimBmcFaultTest, SkipThenTimesThenSpent) {
    FaultRule fault = rule(FaultKind::CompletionCode, 0x0A, 0x43);
    fault.cc = 0xC0;
    fault.skip = 2;
    fault.times = 2;
    state.faults = {fault};
    const Bytes normal = normalEntryReply();
    const Bytes busy{0x2C, 0x43, 0xC0};
    // The first two matches pass under skip, the next two get C0h under times, and after that the
    // rule is spent.
    const Bytes expected[] = {normal, normal, busy, busy, normal, normal};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(send(getEntry), expected[i]);
    }
    ASSERT_EQ(state.faults.size(), 1u);
    // Both counters are counted down in the stored rule itself, so state.faults shows them at
    // zero.
    EXPECT_EQ(state.faults[0].skip, 0u);
    EXPECT_EQ(state.faults[0].times, std::optional<std::uint32_t>(0));
    EXPECT_TRUE(bmc().changed()) << "the spent rule must reach the machine file";
}

TEST_F(SimBmcFaultTest, RuleWithoutTimesActsForever) {
    // With no NetFn or command the rule matches any request, and with no times it never counts
    // down, so nothing changes.
    state.faults = {rule(FaultKind::NoAnswer, std::nullopt, std::nullopt)};
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(bmc().handle(Bytes{0x18, 0x01}).answered);
    EXPECT_FALSE(state.faults[0].times.has_value());
    EXPECT_FALSE(bmc().changed());
}

TEST_F(SimBmcFaultTest, MatchingByNetFnCommandAndDataPrefix) {
    FaultRule fault = rule(FaultKind::CompletionCode, 0x0A, 0x43);
    fault.cc = 0xCB;
    fault.dataPrefix = {0x00, 0x00, 0x01, 0x00}; // reservation 0000h, record 0001h
    state.faults = {fault};
    // getEntry asks for record 0000h, so the prefix does not match.
    EXPECT_EQ(send(getEntry), normalEntryReply());
    EXPECT_EQ(send({0x28, 0x43, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF}), (Bytes{0x2C, 0x43, 0xCB}));
    EXPECT_EQ(ccOf({0x28, 0x40}), 0x00); // same NetFn, other command
    EXPECT_EQ(ccOf({0x18, 0x01}), 0x00); // other NetFn
}

TEST_F(SimBmcFaultTest, FirstMatchingLiveRuleDecides) {
    FaultRule spent = rule(FaultKind::CompletionCode, 0x0A, std::nullopt);
    spent.cc = 0xC1;
    // times 0 makes this rule spent, so it is passed over even though it matches.
    spent.times = 0;
    FaultRule first = rule(FaultKind::CompletionCode, 0x0A, 0x43);
    first.cc = 0xC2;
    first.times = 1;
    FaultRule second = rule(FaultKind::CompletionCode, std::nullopt, std::nullopt);
    second.cc = 0xC3;
    state.faults = {spent, first, second};
    // first acts once and is then spent, so the catch-all second decides the next request; the
    // spent rule's times stays at 0.
    EXPECT_EQ(send(getEntry), (Bytes{0x2C, 0x43, 0xC2}));
    EXPECT_EQ(send(getEntry), (Bytes{0x2C, 0x43, 0xC3}));
    EXPECT_EQ(state.faults[0].times, std::optional<std::uint32_t>(0));
}

// The KCS faults that still deliver the answer: the request is carried out
// and the reply carries the fault for the interface to act out.
TEST_F(SimBmcFaultTest, InterfaceKindsWithTheAnswer) {
    struct Case {
        FaultKind kind;
        RegisterFault fault;
        std::uint32_t holdMicros;
    } const cases[] = {
        {FaultKind::ObfStuck, RegisterFault::ObfStuck, 0},
        {FaultKind::ErrorOnRead, RegisterFault::ErrorOnRead, 0},
        {FaultKind::IbfBusy, RegisterFault::IbfBusy, 2'000'000},
    };
    // Each case adds one entry, counted on from the three made in SetUp.
    std::size_t entries = state.sel.entries.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        FaultRule fault = rule(c.kind, 0x0A, 0x44);
        // length is set for every kind, but only IbfBusy reports it as holdMicros.
        fault.length = 2'000'000;
        state.faults = {fault};
        const BmcReply reply = bmc().handle(concat({0x28, 0x44}, Bytes(16, 0x02)));
        EXPECT_TRUE(reply.answered);
        // Completion code 00h plus the new entry's two-byte record ID.
        ASSERT_EQ(reply.bytes.size(), 5u); // the new entry's record ID
        EXPECT_EQ(Bytes(reply.bytes.begin(), reply.bytes.begin() + 3), (Bytes{0x2C, 0x44, 0x00}));
        EXPECT_EQ(reply.fault, c.fault);
        EXPECT_EQ(reply.holdMicros, c.holdMicros);
        EXPECT_EQ(state.sel.entries.size(), ++entries) << "the request is carried out";
    }
}

// Neither are the KCS WRITE_START kinds: the interface device takes those.
TEST_F(SimBmcFaultTest, MachineLevelKindsAreNotTheBmcs) {
    for (const FaultKind kind :
         {FaultKind::PciBiosFail, FaultKind::NoSmbiosAnchor, FaultKind::NoPnp, FaultKind::PnpFail,
          FaultKind::StaleByte, FaultKind::ErrorOnWriteStart}) {
        SCOPED_TRACE(static_cast<int>(kind));
        FaultRule fault = rule(kind, std::nullopt, std::nullopt);
        fault.times = 1;
        state.faults = {fault};
        // The request is answered normally and times stays at 1, so the BMC neither acts on these
        // rules nor counts them down.
        EXPECT_EQ(send(getEntry), normalEntryReply());
        EXPECT_EQ(state.faults[0].times, std::optional<std::uint32_t>(1));
    }
}

} // namespace
} // namespace sim::test
