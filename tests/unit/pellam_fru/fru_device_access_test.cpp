/*
 * Checks ReadFruBytes and WriteFruBytes on the BMC's FRU and on EEPROM parts against a simulated
 * BMC. BMC FRU reads go out as Storage command 11h requests of at most eight bytes and writes as
 * command 12h requests of at most sixteen. EEPROM parts are reached with App command 52h: writes
 * go page by page, then the bytes are read back. A passing fault is asked again silently, a
 * lasting one ends the run after four attempts with its error reported, and a target that cannot
 * be addressed fails before anything is sent.
 */
#include "fru_sim_rig.h"

namespace pellam {
namespace {

using sim::FaultKind;
using test::Bytes;
using test::FruSimRig;

constexpr std::uint8_t kStorage = 0x28;
constexpr std::uint8_t kApp = 0x18;
// Wipes the progress line at the end of a run of more than one byte.
const std::string kWipe = "\r" + std::string(54, ' ') + "\r";

Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

TEST(ReadFruBytes, BmcFruIn8ByteRequestsWithProgressLines) {
    FruSimRig rig;
    Bytes buffer(20, 0xEE);
    // Thirteen bytes from offset 0 make one request for 8 and one for 5. Each request holds device
    // ID 00h, the offset low byte then high byte, and the count.
    ASSERT_EQ(rig.access().ReadFruBytes(test::bmcFruTarget(), 0x0000, buffer, 13),
              ErrorCode::kSuccess);
    EXPECT_EQ(slice(buffer, 0, 13), slice(rig.state.fru.at(0).data, 0, 13));
    EXPECT_EQ(buffer[13], 0x00); // the terminator
    EXPECT_EQ(rig.bmc().matching(kStorage, 0x11),
              (std::vector<Bytes>{{kStorage, 0x11, 0x00, 0x00, 0x00, 0x08},
                                  {kStorage, 0x11, 0x00, 0x08, 0x00, 0x05}}));
    EXPECT_EQ(rig.out.text(), "Reading FRU bytes   0 -   7          \r"
                              "Reading FRU bytes   8 -   C          \r" +
                                  kWipe);
}

TEST(ReadFruBytes, WithoutIpmi10MessagingNoDeviceIdByte) {
    // The second argument turns off IPMI 1.0 messaging, so the request drops the device ID byte
    // and offset 0102h goes out as 02 01 with count 1.
    FruSimRig rig({}, false);
    Bytes buffer(2);
    // This board's BMC expects the device ID and refuses the request, each
    // of the four times it is asked.
    rig.access().ReadFruBytes(test::bmcFruTarget(), 0x0102, buffer, 1);
    EXPECT_EQ(rig.bmc().requests, std::vector<Bytes>(4, {kStorage, 0x11, 0x02, 0x01, 0x01}));
    // A single byte prints no progress.
    EXPECT_EQ(rig.out.text().find("Reading FRU bytes"), std::string::npos); // one byte
}

TEST(ReadFruBytes, LastingShortAnswerIs128ThenTheReadIs25) {
    FruSimRig rig({test::faultRule(FaultKind::ShortReply, 0x0A, 0x11)});
    rig.state.faults[0].length = 8; // header, count and four bytes of eight
    Bytes buffer(17);
    // All four attempts get the same short answer. Only the last attempt prints the send error,
    // and then the read fails with kFruStringReadFailed.
    EXPECT_EQ(rig.access().ReadFruBytes(test::bmcFruTarget(), 0, buffer, 16),
              ErrorCode::kFruStringReadFailed);
    const std::string text = rig.out.text();
    EXPECT_NE(text.find("Error, failed to send BMC command\n"), std::string::npos);
    EXPECT_EQ(text.find("Error, failed to send BMC command\n"),
              text.rfind("Error, failed to send BMC command\n")); // once, for the last ask
    EXPECT_NE(text.find("Error, failed to read FRU string\n"), std::string::npos);
    EXPECT_EQ(rig.bmc().matching(kStorage, 0x11).size(), 4U); // asked four times, then it ends
}

// A busy or cut-short answer is asked again, silently, and the read goes on.
TEST(ReadFruBytes, PassingFaultIsAskedAgain) {
    struct Case {
        FaultKind kind;
        std::uint32_t length; // of a short reply
    };
    for (const Case c : {Case{FaultKind::ShortReply, 8}, Case{FaultKind::CompletionCode, 0}}) {
        // The fault fires once, so the first 8-byte request is sent twice and the second once:
        // three requests for 16 bytes.
        FruSimRig rig({test::faultRule(c.kind, 0x0A, 0x11, {}, 1)});
        rig.state.faults[0].length = c.length;
        rig.state.faults[0].cc = 0xC0;
        Bytes buffer(17);
        EXPECT_EQ(rig.access().ReadFruBytes(test::bmcFruTarget(), 0, buffer, 16),
                  ErrorCode::kSuccess);
        EXPECT_EQ(rig.out.text().find("Error"), std::string::npos) << rig.out.text();
        EXPECT_EQ(rig.bmc().matching(kStorage, 0x11).size(), 3U); // one asked twice
    }
}

TEST(ReadFruBytes, QuietProbeReadsFailSilently) {
    FruSimRig rig({test::faultRule(FaultKind::CompletionCode, 0x0A, 0x11)});
    // While quiet is alive the failing read prints nothing, yet it still returns kAlreadyReported.
    const QuietTransport quiet(rig.proto().state());
    Bytes buffer(17);
    EXPECT_EQ(rig.access().ReadFruBytes(test::bmcFruTarget(), 0, buffer, 16),
              ErrorCode::kAlreadyReported);
    EXPECT_EQ(rig.out.text(), "");
}

TEST(ReadFruBytes, TargetsThatCannotBeRead) {
    struct Case {
        std::string name;
        NvsType type;
        std::uint8_t bus;
        ErrorCode code;
        std::string output;
    };
    // An unknown type fails without a message, and an mBMC FRU on bus FFh is refused. Sixteen
    // bytes from F8h would run past FFh on the EEPROM.
    const std::vector<Case> cases = {
        {"unknown type", NvsType::Unknown, 0xFF, ErrorCode::kAlreadyReported, ""},
        {"mBMC FRU on bus FFh", NvsType::MbmcFru, 0xFF, ErrorCode::kInvalidBusAddress,
         "Error, invalid bus address\n"},
        {"EEPROM run past FFh", NvsType::At24c02, 0x03, ErrorCode::kInvalidDeviceAddress,
         "Error, invalid device address found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FruSimRig rig;
        Bytes buffer(17);
        const FruTarget target = test::eepromTarget(c.type, c.bus, 0xA0);
        EXPECT_EQ(rig.access().ReadFruBytes(target, 0xF8, buffer, 16), c.code);
        EXPECT_EQ(rig.out.text(), c.output);
        // No case sends a request.
        EXPECT_TRUE(rig.bmc().requests.empty());
    }
}

TEST(ReadFruBytes, MbmcFruOnBusFEhReadsTheBmcFru) {
    FruSimRig rig;
    FruTarget target = test::bmcFruTarget();
    target.nvsType = NvsType::MbmcFru;
    target.bus = 0xFE;
    Bytes buffer(9);
    ASSERT_EQ(rig.access().ReadFruBytes(target, 0, buffer, 8), ErrorCode::kSuccess);
    EXPECT_EQ(slice(buffer, 0, 8), slice(rig.state.fru.at(0).data, 0, 8));
}

TEST(ReadFruBytes, EepromWritePartByPartType) {
    struct Case {
        NvsType type;
        std::uint8_t bus, address;
        Bytes firstRequest;
    };
    // After bus, address and a read count of 8, the DS1624S request carries an extra 17h byte
    // before the offset that the AT24C02 request lacks. Twelve bytes from 10h are read as 8 and
    // then 4.
    const std::vector<Case> cases = {
        {NvsType::Ds1624s, 0x05, 0x90, {kApp, 0x52, 0x05, 0x90, 0x08, 0x17, 0x10}},
        {NvsType::At24c02, 0x03, 0xA0, {kApp, 0x52, 0x03, 0xA0, 0x08, 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRequest.size());
        FruSimRig rig;
        Bytes buffer(13);
        const double start = rig.elapsedMs();
        ASSERT_EQ(rig.access().ReadFruBytes(test::eepromTarget(c.type, c.bus, c.address), 0x10,
                                            buffer, 12),
                  ErrorCode::kSuccess);
        const auto requests = rig.bmc().matching(kApp, 0x52);
        ASSERT_EQ(requests.size(), 2U);
        EXPECT_EQ(requests[0], c.firstRequest);
        // In this simulation the DS1624S is i2c[1] and the AT24C02 is i2c[0].
        const sim::I2cDevice& part =
            c.type == NvsType::Ds1624s ? rig.state.i2c[1] : rig.state.i2c[0];
        EXPECT_EQ(slice(buffer, 0, 12), slice(part.data, 0x10, 12));
        // A 25 ms pause before the run and after each request.
        EXPECT_GE(rig.elapsedMs() - start, 3 * 25.0);
    }
}

TEST(ReadFruBytes, EepromThatNeverAnswersIs123AfterFourAttempts) {
    // Every App 52h request fails with the same completion code, which ends as kI2cProtocol after
    // four attempts.
    FruSimRig rig({test::faultRule(FaultKind::CompletionCode, 0x06, 0x52)});
    rig.state.faults[0].cc = 0x83;
    Bytes buffer(9);
    EXPECT_EQ(
        rig.access().ReadFruBytes(test::eepromTarget(NvsType::At24c02, 0x03, 0xA0), 0, buffer, 8),
        ErrorCode::kI2cProtocol);
    EXPECT_EQ(rig.bmc().matching(kApp, 0x52).size(), 4U);
    EXPECT_NE(rig.out.text().find("Error, I2C bus protocol problem\n"), std::string::npos);
}

TEST(WriteFruBytes, BmcFruIn16ByteRequests) {
    FruSimRig rig;
    const Bytes before = rig.state.fru.at(0).data;
    Bytes bytes(20);
    // Distinct bytes from 40h upward make a misplaced chunk visible.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0x40 + i);
    EXPECT_EQ(rig.access().WriteFruBytes(test::bmcFruTarget(), 0x20, bytes), 20);
    EXPECT_EQ(slice(rig.state.fru.at(0).data, 0x20, 20), bytes);
    const auto requests = rig.bmc().matching(kStorage, 0x12);
    ASSERT_EQ(requests.size(), 2U);
    // The first request writes 16 bytes at offset 20h and the second the remaining 4 at 30h.
    EXPECT_EQ(slice(requests[0], 0, 5), (Bytes{kStorage, 0x12, 0x00, 0x20, 0x00}));
    EXPECT_EQ(requests[0].size(), 5U + 16);
    EXPECT_EQ(slice(requests[1], 0, 5), (Bytes{kStorage, 0x12, 0x00, 0x30, 0x00}));
    EXPECT_EQ(rig.out.text(), "Writing FRU bytes  20 -  2F            \r"
                              "Writing FRU bytes  30 -  33            \r" +
                                  kWipe);
    // The bytes before the written range are untouched.
    EXPECT_EQ(slice(rig.state.fru.at(0).data, 0, 0x20), slice(before, 0, 0x20));
}

TEST(WriteFruBytes, BmcFruRetriesWhileTheTransportFails) {
    struct Case {
        std::uint32_t failures;
        std::uint16_t written;
        std::size_t sends;
    };
    // Three transport failures leave the fourth and last attempt to succeed. Four failures use up
    // the budget, so nothing is written and 0 is returned.
    for (const Case& c : {Case{3, 4, 4}, Case{4, 0, 4}}) {
        SCOPED_TRACE(c.failures);
        FruSimRig rig({test::faultRule(FaultKind::NoAnswer, 0x0A, 0x12, {}, c.failures)});
        const Bytes before = rig.state.fru.at(0).data;
        const Bytes bytes = {1, 2, 3, 4};
        EXPECT_EQ(rig.access().WriteFruBytes(test::bmcFruTarget(), 0, bytes), c.written);
        EXPECT_EQ(rig.bmc().matching(kStorage, 0x12).size(), c.sends);
        EXPECT_EQ(slice(rig.state.fru.at(0).data, 0, 4), c.written ? bytes : slice(before, 0, 4));
    }
}

TEST(WriteFruBytes, CountWrittenMustMatch) {
    FruSimRig rig({test::faultRule(FaultKind::ShortReply, 0x0A, 0x12)});
    rig.state.faults[0].length = 3; // no count written
    const Bytes bytes(40, 0x55);
    // An answer without the count written fails the whole write at its first request, and 0 is
    // returned.
    EXPECT_EQ(rig.access().WriteFruBytes(test::bmcFruTarget(), 0, bytes), 0);
    EXPECT_EQ(rig.bmc().matching(kStorage, 0x12).size(), 1U); // stops at the first
}

TEST(WriteFruBytes, EepromPagesAndReadBack) {
    struct Case {
        NvsType type;
        std::size_t device;
        Bytes first, second;
    };
    // Ten bytes from 12h split at the page edge 18h: 12h-17h (six bytes) in the first write and
    // 18h-1Bh in the second. Each write has read count 00 before the offset, and the DS1624S adds
    // its 17h byte again.
    const std::vector<Case> cases = {
        {NvsType::At24c02,
         0,
         {kApp, 0x52, 0x03, 0xA0, 0x00, 0x12, 0, 1, 2, 3, 4, 5},
         {kApp, 0x52, 0x03, 0xA0, 0x00, 0x18, 6, 7, 8, 9}},
        {NvsType::Ds1624s,
         1,
         {kApp, 0x52, 0x05, 0x90, 0x00, 0x17, 0x12, 0, 1, 2, 3, 4, 5},
         {kApp, 0x52, 0x05, 0x90, 0x00, 0x17, 0x18, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        FruSimRig rig;
        const sim::I2cDevice& part = rig.state.i2c[c.device];
        const Bytes bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        EXPECT_EQ(rig.access().WriteFruBytes(test::eepromTarget(c.type, part.bus, part.address),
                                             0x12, bytes),
                  10);
        const auto requests = rig.bmc().matching(kApp, 0x52);
        ASSERT_EQ(requests.size(), 4U); // two writes, then the read-back in two reads
        EXPECT_EQ(requests[0], c.first);
        EXPECT_EQ(requests[1], c.second);
        // The read-back asks for eight bytes at a time.
        EXPECT_EQ(requests[2][4], 0x08); // read count
        EXPECT_EQ(slice(part.data, 0x12, 10), bytes);
    }
}

TEST(WriteFruBytes, EepromFaults) {
    struct Case {
        std::string name;
        std::vector<sim::FaultRule> faults;
        bool writeProtected;
        std::uint16_t offset;
        std::string output;
        std::size_t requests;
    };
    sim::FaultRule nak = test::faultRule(FaultKind::CompletionCode, 0x06, 0x52);
    nak.cc = 0x83;
    // A write-protected part takes both writes but reads back its old bytes, so 0 is returned. A
    // NAK on every attempt stops after four requests. Ten bytes from FAh would pass FFh, so
    // nothing is sent.
    const std::vector<Case> cases = {
        {"write-protected part reads back the old bytes", {}, true, 0x10, "", 2 + 2},
        {"NAK on every attempt", {nak}, false, 0x10, "Error, I2C bus protocol problem\n", 4},
        {"run past FFh refused before anything is sent",
         {},
         false,
         0xFA,
         "Error, invalid device address found\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FruSimRig rig(c.faults);
        rig.state.i2c[0].writeProtected = c.writeProtected;
        const Bytes before = rig.state.i2c[0].data;
        EXPECT_EQ(rig.access().WriteFruBytes(test::eepromTarget(NvsType::At24c02, 0x03, 0xA0),
                                             c.offset, Bytes(10, 0x5A)),
                  0);
        EXPECT_EQ(rig.state.i2c[0].data, before);
        EXPECT_EQ(rig.bmc().matching(kApp, 0x52).size(), c.requests);
        std::string shown = rig.out.text();
        // Carriage returns are removed so progress lines do not split the expected message.
        std::erase_if(shown, [](char ch) { return ch == '\r'; });
        EXPECT_NE(shown.find(c.output), std::string::npos) << shown;
    }
}

TEST(WriteFruBytes, OneByteShowsNoProgressAndUnknownTypesWriteNothing) {
    FruSimRig rig;
    // A single byte prints no progress.
    EXPECT_EQ(rig.access().WriteFruBytes(test::bmcFruTarget(), 0x40, Bytes{0x77}), 1);
    EXPECT_EQ(rig.out.text(), "");
    FruTarget unknown = test::bmcFruTarget();
    unknown.nvsType = NvsType::Unknown;
    // An unknown type writes nothing and prints nothing.
    EXPECT_EQ(rig.access().WriteFruBytes(unknown, 0x40, Bytes{0x78, 0x79}), 0);
    EXPECT_EQ(rig.state.fru.at(0).data[0x40], 0x77);
    FruTarget mbmcOffBus = test::bmcFruTarget();
    mbmcOffBus.nvsType = NvsType::MbmcFru;
    // An mBMC FRU on the BMC FRU target's bus is refused with the invalid bus address message, and
    // the byte at 40h keeps its earlier value.
    EXPECT_EQ(rig.access().WriteFruBytes(mbmcOffBus, 0x40, Bytes{0x78, 0x79}), 0);
    EXPECT_EQ(rig.out.text(), "Error, invalid bus address\n");
    EXPECT_EQ(rig.state.fru.at(0).data[0x40], 0x77);
}

} // namespace
} // namespace pellam
