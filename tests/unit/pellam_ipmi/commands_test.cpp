// The IPMI command layer: every request's bytes as the BMC receives them,
// and the answers' decoding with the one minimum-length rule.
#include "ipmi/app_commands.h"
#include "ipmi/fru_commands.h"
#include "ipmi/oem_commands.h"
#include "ipmi/probe_commands.h"
#include "ipmi/sdr_commands.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pellam::ipmi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An answer of these bytes (NetFn/LUN, command, completion code, data).
Response answer(const Bytes& bytes, ErrorCode result = ErrorCode::kSuccess) {
    Response response;
    response.result = result;
    // length counts every byte given, header included, so the minimum lengths the decoders need
    // below are measured from the NetFn/LUN byte; the bytes must fit in response.bytes.
    response.length = static_cast<std::uint16_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), response.bytes.begin());
    return response;
}

TEST(IpmiRequests, EncodeMultiByteFieldsLsByteFirst) {
    const Bytes piece{0xA1, 0xA2, 0xA3};
    // A 16-byte password padded with zeros, the size the fixed-extent span for testUserPassword
    // takes.
    const Bytes password{'K', 'W', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes signature{'P', 'E', 'L', 'U', 'P'};
    const Bytes frame{0x20, 0x18, 0xC8};
    const Bytes passwordTest{0x18, 0x47, 0x01, 0x03, 'K', 'W', 'B', 0, 0, 0,
                             0,    0,    0,    0,    0,   0,   0,   0, 0, 0};
    // Each expected vector is the NetFn/LUN byte, the command byte and then the data fields. A
    // 16-bit value goes LS byte first, so Get SDR's first two fields, 0x1234 and 0xABCD, become 34
    // 12 CD AB.
    const struct {
        // A trailing false on ReadFruData or WriteFruData drops the device ID byte. The boolean
        // first argument of SendMessage, DevicePresence and getMessage picks between two command
        // bytes, 34h or 50h and 33h or 37h. The older device-presence form sends 03 A0 where the
        // newer sends 00 A0 03.
        const char* name;
        // Clear SDR Repository carries 'C','L','R' and then AAh to start an erase or 00h to ask
        // its status. configQuery keeps at most 12 key bytes, so a 13-letter key loses its last
        // letter.
        Request request;
        // The bridged Get Device ID sends a frame through Send Message on channel 00. Each of its
        // two checksums brings its part to zero mod 256: C0+18+28 = 100h and 20+06+01+D9 = 100h.
        Bytes expected;
    } cases[] = {
        {"Get Device ID", getDeviceId(), {0x18, 0x01}},
        {"Reserve SDR Repository", reserveSdrRepository(), {0x28, 0x22}},
        {"Get SDR",
         GetSdr{0x1234, 0xABCD, 0x10, 0x05}.request(),
         {0x28, 0x23, 0x34, 0x12, 0xCD, 0xAB, 0x10, 0x05}},
        {"Partial Add SDR, last piece",
         PartialAddSdr{0x0102, 0x0304, 0x20, true, piece}.request(),
         {0x28, 0x25, 0x02, 0x01, 0x04, 0x03, 0x20, 0x01, 0xA1, 0xA2, 0xA3}},
        {"Partial Add SDR, more to come",
         PartialAddSdr{0x0102, 0x0000, 0x00, false, {}}.request(),
         {0x28, 0x25, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"Clear SDR Repository",
         clearSdrRepository(0xBEEF, ClearAction::InitiateErase),
         {0x28, 0x27, 0xEF, 0xBE, 'C', 'L', 'R', 0xAA}},
        {"erase status",
         clearSdrRepository(0x0001, ClearAction::EraseStatus),
         {0x28, 0x27, 0x01, 0x00, 'C', 'L', 'R', 0x00}},
        {"Enter update mode", enterSdrUpdateMode(), {0x28, 0x2A}},
        {"Exit update mode", exitSdrUpdateMode(), {0x28, 0x2B}},
        {"Get FRU Inventory Area Info", getFruInventoryAreaInfo(0x03), {0x28, 0x10, 0x03}},
        {"Read FRU Data",
         ReadFruData{0x00, 0x0108, 0x08}.request(),
         {0x28, 0x11, 0x00, 0x08, 0x01, 0x08}},
        {"Read FRU Data without device ID",
         ReadFruData{0x05, 0x0108, 0x01, false}.request(),
         {0x28, 0x11, 0x08, 0x01, 0x01}},
        {"Write FRU Data",
         WriteFruData{0x01, 0x0010, piece}.request(),
         {0x28, 0x12, 0x01, 0x10, 0x00, 0xA1, 0xA2, 0xA3}},
        {"Write FRU Data without device ID",
         WriteFruData{0x01, 0x0010, piece, false}.request(),
         {0x28, 0x12, 0x10, 0x00, 0xA1, 0xA2, 0xA3}},
        {"legacy private-bus write",
         LegacyMasterWrite{0x05, 0xA0, Bytes{0x3A, 0x55}}.request(),
         {0x18, 0x50, 0x05, 0xA0, 0x3A, 0x55}},
        {"Master Write-Read",
         MasterWriteRead{0x12, 0x00, 0x01, Bytes{0x3A, 0x00}}.request(),
         {0x18, 0x52, 0x12, 0x00, 0x01, 0x3A, 0x00}},
        {"Send Message",
         SendMessage{true, 0x00, frame}.request(),
         {0x18, 0x34, 0x00, 0x20, 0x18, 0xC8}},
        {"Send Message, older command",
         SendMessage{false, 0x00, frame}.request(),
         {0x18, 0x50, 0x00, 0x20, 0x18, 0xC8}},
        {"Get Message", getMessage(true), {0x18, 0x33}},
        {"Get Message, older command", getMessage(false), {0x18, 0x37}},
        {"Get LAN parameter",
         GetLanParameter{0x03, 0xC3, 0x00, 0x00}.request(),
         {0x30, 0x02, 0x03, 0xC3, 0x00, 0x00}},
        {"configuration query, key cut at 12",
         configQuery("ABCDEFGHIJKLM"),
         {0xC8, 0x10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'}},
        {"device presence",
         DevicePresence{true, 0x03, 0xA0}.request(),
         {0x18, 0x34, 0x00, 0xA0, 0x03}},
        {"device presence, older command",
         DevicePresence{false, 0x03, 0xA0}.request(),
         {0x18, 0x50, 0x03, 0xA0}},
        {"bridged Get Device ID",
         BridgedGetDeviceId{0x00, 0xC0}.request(),
         {0x18, 0x34, 0x00, 0xC0, 0x18, 0x28, 0x20, 0x06, 0x01, 0xD9}},
        {"password test",
         testUserPassword(0x01, std::span<const std::uint8_t, kPasswordBytes>(password.data(), 16)),
         passwordTest},
        {"Set PEF parameter", setPefParameters(piece), {0x10, 0x12, 0xA1, 0xA2, 0xA3}},
        {"mBMC password", readMbmcPassword(), {0xC0, 0x20, 0x01}},
        {"SMBus access on", smbusAccess(true), {0xC0, 0x25, 0x01}},
        {"SMBus access off", smbusAccess(false), {0xC0, 0x25, 0x00}},
        {"enter firmware transfer",
         enterFirmwareTransfer(signature),
         {0x20, 0x00, 'P', 'E', 'L', 'U', 'P'}},
        {"exit firmware transfer", exitFirmwareTransfer(), {0x20, 0x04}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.bytes(), c.expected);
    }
}

TEST(IpmiResponses, DecodeOnlyAnswersLongEnoughForTheirFields) {
    // Reserve SDR Repository: the reservation ID, LS byte first.
    EXPECT_EQ(reservationId(answer({0x2C, 0x22, 0x00, 0x34, 0x12})), 0x1234);
    // Five bytes are needed: the header, the completion code and both ID bytes. Four bytes give
    // nothing, and so does a full answer whose result is not kSuccess.
    EXPECT_FALSE(reservationId(answer({0x2C, 0x22, 0x00, 0x34})));
    EXPECT_FALSE(
        reservationId(answer({0x2C, 0x22, 0x00, 0x34, 0x12}, ErrorCode::kAlreadyReported)));

    const Response record = answer({0x2C, 0x23, 0x00, 0x05, 0x00, 0xAA, 0xBB});
    // The first two data bytes are the next record ID (05 00 gives 5) and the rest is the record;
    // an answer too short for the ID gives nothing.
    const auto sdr = getSdrReply(record);
    ASSERT_TRUE(sdr);
    EXPECT_EQ(sdr->nextRecordId, 0x0005);
    EXPECT_EQ(Bytes(sdr->bytes.begin(), sdr->bytes.end()), Bytes({0xAA, 0xBB}));
    const Response noId = answer({0x2C, 0x23, 0x00, 0x05});
    EXPECT_FALSE(getSdrReply(noId));

    // The erase progress needs an answer of exactly one data byte.
    EXPECT_EQ(eraseProgress(answer({0x2C, 0x27, 0x00, 0x01})), 0x01);
    EXPECT_FALSE(eraseProgress(answer({0x2C, 0x27, 0x00})));
    // A second data byte fails just as a missing one does.
    EXPECT_FALSE(eraseProgress(answer({0x2C, 0x27, 0x00, 0x01, 0x00})));

    // deviceIdReply needs the byte at index 7 for the IPMI version, so seven bytes fail, while
    // firmwareRevision1 needs only index 5 and decodes a six-byte answer.
    const auto id = deviceIdReply(answer({0x1C, 0x01, 0x00, 0x20, 0x01, 0x80, 0x00, 0x51}));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->ipmiVersion, 0x51);
    EXPECT_EQ(id->firmwareRevision1, 0x80);
    EXPECT_FALSE(deviceIdReply(answer({0x1C, 0x01, 0x00, 0x20, 0x01, 0x80, 0x00})));
    EXPECT_EQ(firmwareRevision1(answer({0x1C, 0x01, 0x00, 0x20, 0x01, 0x80})), 0x80);

    // The whole identity: manufacturer ID in 20 bits, LS byte first, then the
    // product ID; the auxiliary firmware only when all four bytes came.
    const Bytes identityAnswer{0x1C, 0x01, 0x00, 0x20, 0x81, 0x02, 0x10,
                               0x51, 0xBF, 0x57, 0x01, 0xF0, 0x21, 0x00};
    const auto identity = deviceIdentityReply(answer(identityAnswer));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->id.deviceRevision, 0x81);
    EXPECT_EQ(identity->additionalSupport, 0xBF);
    // Bytes 57 01 F0 make F00157h, and keeping 20 bits leaves 000157h; the two bytes after them
    // give product 0021h.
    EXPECT_EQ(identity->manufacturerId, 0x000157u);
    EXPECT_EQ(identity->productId, 0x0021);
    EXPECT_FALSE(identity->auxFirmware);
    Bytes withAux = identityAnswer;
    withAux.insert(withAux.end(), {0x01, 0x02, 0x03, 0x04});
    const auto aux = deviceIdentityReply(answer(withAux));
    ASSERT_TRUE(aux && aux->auxFirmware);
    EXPECT_EQ(Bytes(aux->auxFirmware->begin(), aux->auxFirmware->end()),
              Bytes({0x01, 0x02, 0x03, 0x04}));
    // Dropping the last product byte, or a nonzero completion code such as C0h, makes the whole
    // identity fail.
    EXPECT_FALSE(
        deviceIdentityReply(answer(Bytes(identityAnswer.begin(), identityAnswer.end() - 1))));
    Bytes refused = identityAnswer;
    refused[2] = 0xC0;
    EXPECT_FALSE(deviceIdentityReply(answer(refused)));
    // firmwareRevision1 fails once the answer stops before index 5.
    EXPECT_FALSE(firmwareRevision1(answer({0x1C, 0x01, 0x00, 0x20, 0x01})));

    // Read FRU Data: the count, then that many bytes.
    const Response fruBytes = answer({0x2C, 0x11, 0x00, 0x02, 0x01, 0x02});
    // The first data byte is the count, and at least that many bytes must follow, so a count of 3
    // over two bytes fails.
    const auto read = fruDataRead(fruBytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(Bytes(read->begin(), read->end()), Bytes({0x01, 0x02}));
    const Response countTooHigh = answer({0x2C, 0x11, 0x00, 0x03, 0x01, 0x02});
    EXPECT_FALSE(fruDataRead(countTooHigh));
    // The area size comes LS byte first, so 00 08 gives 0800h, and the 01 after it sets byWords.
    const auto info = fruAreaInfo(answer({0x2C, 0x10, 0x00, 0x00, 0x08, 0x01}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 0x0800);
    EXPECT_TRUE(info->byWords);
}

TEST(IpmiResponses, CompletionCodesHaveNamesAndOnlyZeroSucceeds) {
    // A three-byte answer has a completion code and counts as answered; C5h maps to
    // ReservationCancelled and only 00h succeeds. Two bytes are not an answer at all.
    const Response cancelled = answer({0x2C, 0x25, 0xC5});
    EXPECT_TRUE(cancelled.answered());
    EXPECT_FALSE(cancelled.succeeded());
    EXPECT_EQ(cancelled.completionCode(), CompletionCode::ReservationCancelled);
    EXPECT_TRUE(answer({0x2C, 0x25, 0x00}).succeeded());
    EXPECT_FALSE(answer({0x2C, 0x25}).answered());
    EXPECT_FALSE(answer({0x2C, 0x25}).succeeded());
    // The mBMC's password only from an accepted answer with all 16 bytes.
    Bytes stored{0xC4, 0x20, 0x00};
    // The password needs completion code 00h and 16 bytes after it; C1h, or only 15 bytes, gives
    // nothing.
    stored.resize(3 + 16, 'x');
    EXPECT_TRUE(mbmcPassword(answer(stored)));
    stored[2] = 0xC1;
    EXPECT_FALSE(mbmcPassword(answer(stored)));
    stored[2] = 0x00;
    stored.pop_back();
    EXPECT_FALSE(mbmcPassword(answer(stored)));
}

TEST(ByteReader, AReadPastTheEndGivesZeroAndMarksTheOverrun) {
    const Bytes bytes{0x34, 0x12, 0x56};
    ByteReader reader(bytes);
    // u16 reads LS byte first. The second read finds only 56h, fills the missing high byte with 0,
    // sets overrun and leaves nothing for rest().
    EXPECT_EQ(reader.u16(), 0x1234);
    EXPECT_FALSE(reader.overrun());
    EXPECT_EQ(reader.u16(), 0x0056);
    EXPECT_TRUE(reader.overrun());
    EXPECT_TRUE(reader.rest().empty());
}

} // namespace
} // namespace pellam::ipmi
