/*
 * Exercises ReadFruDevice against a simulated FRU device. ReadRig puts a byte image into the first
 * simulated FRU. Each read builds a console from the rig's run, reads through the rig's access
 * with the BMC FRU target, and leaves the parsed result in the rig's image. Tests then inspect
 * lengths, raw bytes, field slots, MultiRecords and console output after success or failure. Cases
 * cover a well-formed image, the number of device requests, blank and truncated devices, each
 * corruption's error code, the chassis checksum hint, the custom-field cap and old-format
 * MultiRecord lengths.
 */
#include "console/lib_funct.h"
#include "fru/fru_device_reader.h"
#include "fru_images.h"
#include "fru_sim_rig.h"

namespace pellam {
namespace {

using sim::FaultKind;
using test::Bytes;
using test::FruSimRig;

struct ReadRig : FruSimRig {
    // The bytes become the data of the first simulated FRU; any fault rules are passed unchanged
    // to the base rig.
    explicit ReadRig(const Bytes& bytes, std::vector<sim::FaultRule> faults = {})
        : FruSimRig(std::move(faults)) {
        state.fru.at(0).data = bytes;
    }
    // newFormat defaults to true, so every test here reads in the new format except the old-format
    // one, which passes false.
    ErrorCode read(bool newFormat = true) {
        LibFunct console(run());
        return ReadFruDevice(access(), console, test::bmcFruTarget(), image, newFormat);
    }
    FruImage image;
};

Bytes data(const FieldSlot& slot) {
    return slot.data;
}

TEST(ReadFruDevice, WellFormedImage) {
    const test::ImageParts parts;
    ReadRig rig(test::fruImageBytes(parts));
    ASSERT_EQ(rig.read(), ErrorCode::kSuccess) << rig.out.text();
    const FruImage& image = rig.image;
    EXPECT_EQ(image.headerLength, 8);
    EXPECT_EQ(image.internalUseLength, 8);
    EXPECT_EQ(image.chassisLength, 16);
    EXPECT_EQ(image.boardLength, 32);
    EXPECT_EQ(image.productLength, 40);
    EXPECT_EQ(image.multiRecordLength, parts.records.size());
    // With the default parts the total is 8 header + 8 internal use + 16 chassis + 32 board + 40
    // product = 104 bytes, plus the MultiRecord bytes.
    EXPECT_EQ(image.totalLength, 8 + 8 + 16 + 32 + 40 + parts.records.size());
    EXPECT_EQ(image.internalUse[1], 'I');
    EXPECT_EQ(image.chassis.raw[2], 0x17);
    EXPECT_EQ(data(image.chassis.fixed[0]), (Bytes{'P', 'N', '1'}));
    EXPECT_EQ(data(image.chassis.fixed[1]), (Bytes{'S', 'N', '1'}));
    // An end marker in the first custom slot means the chassis carries no custom fields.
    EXPECT_TRUE(image.chassis.custom[0].isEnd());
    EXPECT_EQ(image.chassis.checksum, parts.chassis.back());
    EXPECT_EQ(data(image.board.fixed[4]), (Bytes{'F', '1'}));
    EXPECT_EQ(data(image.product.fixed[5]), (Bytes{'T', 'A', 'G'}));
    ASSERT_EQ(image.multiRecords.count(), 2U);
    EXPECT_EQ(image.multiRecords.at(1)->data, (Bytes{4, 5}));
    // A clean read prints nothing containing "Error".
    EXPECT_EQ(rig.out.text().find("Error"), std::string::npos);
}

// The requests a read takes: 8-byte header, one byte per area length, five
// single-byte reads per MultiRecord header, the areas in 8-byte reads and the
// MultiRecord area in one run of 8-byte requests.
TEST(ReadFruDevice, RequestCountFollowsTheChunkSizes) {
    const test::ImageParts parts;
    ReadRig rig(test::fruImageBytes(parts));
    ASSERT_EQ(rig.read(), ErrorCode::kSuccess);
    const std::size_t records = parts.records.size();
    // The terms in order are one header request and three area length bytes. Then come five
    // requests per record for the two records checked above, (8+16+32+40)/8 = 12 area chunks, and
    // the MultiRecord bytes rounded up to whole 8-byte requests.
    const std::size_t expected = 1 + 3 + 2 * 5 + (8 + 16 + 32 + 40) / 8 + (records + 7) / 8;
    // Only requests the simulated BMC logged with both of these values are counted.
    EXPECT_EQ(rig.bmc().matching(0x28, 0x11).size(), expected);
}

TEST(ReadFruDevice, BlankAndUnreadableDevices) {
    struct Case {
        std::string name;
        Bytes bytes;
        ErrorCode code;
    };
    // All-FFh fails the header checksum because eight FFh bytes sum to F8h, not zero. All-00h sums
    // to zero but is refused as blank with the same code. Four bytes cannot supply the 8-byte
    // header read.
    const std::vector<Case> cases = {
        {"all 00h", Bytes(256, 0x00), ErrorCode::kHeaderChecksumInvalid},
        {"all FFh", Bytes(256, 0xFF), ErrorCode::kHeaderChecksumInvalid},
        {"shorter than its header", Bytes(4, 0x01), ErrorCode::kEepromReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRig rig(c.bytes);
        // A stale total of 99 shows that a failed read sets totalLength back to 0 instead of
        // leaving it.
        rig.image.totalLength = 99;
        EXPECT_EQ(rig.read(), c.code);
        EXPECT_EQ(rig.image.totalLength, 0);
    }
}

TEST(ReadFruDevice, TruncatedDevices) {
    test::ImageParts parts;
    parts.records.clear();
    const Bytes whole = test::fruImageBytes(parts);
    struct Case {
        std::string name;
        std::size_t size;
        ErrorCode code;
    };
    // With no MultiRecords the board spans 20h–3Fh and the product 40h–67h, so a 30h cut lands in
    // the board and a 50h cut in the product.
    const std::vector<Case> cases = {
        // The product area starts at 40h: its length byte is gone.
        {"ends inside the board area", 0x30, ErrorCode::kInvalidHeader},
        {"ends inside the product area", 0x50, ErrorCode::kEepromReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRig rig(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size)));
        EXPECT_EQ(rig.read(), c.code);
        EXPECT_EQ(rig.image.chassisLength, 16); // what was read before stays
    }
    // After a read cut inside the product area, the chassis raw bytes and the first board field
    // are still in the image.
    ReadRig rig(Bytes(whole.begin(), whole.begin() + 0x50));
    rig.read();
    EXPECT_EQ(rig.image.chassis.raw[2], 0x17);
    EXPECT_EQ(rig.image.board.fixed[0].data, (Bytes{'M', 'a', 'k', 'e', 'r'}));
}

TEST(ReadFruDevice, CorruptAreasByCode) {
    struct Case {
        std::string name;
        std::function<void(test::ImageParts&)> spoil;
        ErrorCode code;
        std::string output;
    };
    // Each spoil edits fresh default parts. The padding cases take the same amount off the
    // checksum byte, so the area still sums to zero and only the padding check fails.
    const std::vector<Case> cases = {
        {"chassis checksum", [](auto& p) { p.chassis[15] ^= 0x01; },
         ErrorCode::kChassisAreaChecksum, "Correct checksum should be 0x"},
        {"board checksum", [](auto& p) { p.board[31] += 1; }, ErrorCode::kBoardAreaChecksum, ""},
        {"product checksum", [](auto& p) { p.product[39] += 1; }, ErrorCode::kProductAreaChecksum,
         ""},
        {"chassis padding",
         [](auto& p) {
             // Byte 12 is padding in the 16-byte chassis; lowering the checksum at byte 15 by the
             // same 1 keeps the sum at zero.
             p.chassis[12] = 0x01;
             p.chassis[15] -= 1;
         },
         ErrorCode::kChassisPaddingNotZero, ""},
        {"board padding",
         [](auto& p) {
             // The 02h put into board padding is balanced by taking 2 from the board checksum at
             // byte 31.
             p.board[30] = 0x02;
             p.board[31] -= 2;
         },
         ErrorCode::kBoardPaddingNotZero, ""},
        {"product padding",
         [](auto& p) {
             p.product[38] = 0x02;
             p.product[39] -= 2;
         },
         ErrorCode::kProductPaddingNotZero, ""},
        {"chassis fields past the area", [](auto& p) { p.chassis[7] = 0xCF; },
         ErrorCode::kChassisLengthOnServer, ""},
        {"board length byte beyond 256 bytes", [](auto& p) { p.board[1] = 0x21; },
         ErrorCode::kBoardLengthOnServer, ""},
        {"product length byte beyond 256 bytes", [](auto& p) { p.product[1] = 0xFF; },
         ErrorCode::kProductLengthOnServer, ""},
        {"MultiRecord header", [](auto& p) { p.records[4] += 1; },
         ErrorCode::kInvalidMultiRecordHeader, ""},
        {"MultiRecord data", [](auto& p) { p.records[5] += 1; }, ErrorCode::kParsingDescriptionFile,
         "MultiRecord Area 1 in FRU File (or Memory)"},
    };
    // For the length cases, board byte 1 = 21h means 33 × 8 = 264 bytes and product FFh means
    // 2040, both past 256. Chassis byte 7 = CFh asks for 15 data bytes from offset 8 of a 16-byte
    // area.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ImageParts parts;
        // records[4] is the first record's header checksum and records[5] its first data byte, so
        // the two MultiRecord cases break different sums.
        c.spoil(parts);
        ReadRig rig(test::fruImageBytes(parts));
        EXPECT_EQ(rig.read(), c.code);
        // An empty expected output is found at position 0, so only cases with a text really check
        // the console.
        EXPECT_NE(rig.out.text().find(c.output), std::string::npos) << rig.out.text();
    }
}

TEST(ReadFruDevice, ChassisChecksumHintShowsTheRightByte) {
    test::ImageParts parts;
    // The default checksum byte is the correct one, and the hint must print it as two uppercase
    // hex digits.
    const std::uint8_t right = parts.chassis[15];
    parts.chassis[15] = static_cast<std::uint8_t>(right + 1);
    ReadRig rig(test::fruImageBytes(parts));
    EXPECT_EQ(rig.read(), ErrorCode::kChassisAreaChecksum);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Correct checksum should be 0x%02X\n", right);
    EXPECT_NE(rig.out.text().find(expected), std::string::npos);
}

TEST(ReadFruDevice, ElevenCustomFieldsKeepNine) {
    test::ImageParts parts;
    std::vector<Bytes> fields = {test::asciiField("PN1"), test::asciiField("SN1")};
    for (char c = 'a'; c < 'a' + 11; ++c)
        fields.push_back(test::asciiField(std::string(2, c)));
    parts.chassis = test::infoArea(6, {0x17}, fields);
    ReadRig rig(test::fruImageBytes(parts));
    ASSERT_EQ(rig.read(), ErrorCode::kSuccess);
    // Eleven two-letter custom fields 'aa' to 'kk' follow the part and serial numbers; the ninth
    // custom slot holds 'ii'.
    EXPECT_EQ(rig.image.chassis.custom[8].data, (Bytes{'i', 'i'}));
}

TEST(ReadFruDevice, OldFormatCountsMultiRecordLengthsInUnits) {
    test::ImageParts parts;
    parts.records = test::multiRecord(0xC0, true, Bytes(16, 0x07));
    parts.records[2] = 0x02; // 2 x 8 bytes
    parts.records[4] = 0;
    // Index 4 is the header checksum over the first four bytes, recomputed because the length byte
    // at index 2 changed.
    parts.records[4] = zeroChecksum(std::span(parts.records).first(4));
    parts.board = test::infoArea(4, {0x19, 0x10, 0x20, 0x30},
                                 {test::asciiField("Maker"), test::asciiField("Board")});
    ReadRig rig(test::fruImageBytes(parts));
    ASSERT_EQ(rig.read(false), ErrorCode::kSuccess) << rig.out.text();
    // In the old format the length byte counts 8-byte units: 2 × 8 = 16 data bytes plus the 5-byte
    // record header gives 21.
    EXPECT_EQ(rig.image.multiRecordLength, 5 + 16);
    EXPECT_EQ(rig.image.multiRecords.at(0)->data.size(), 16U);
}

} // namespace
} // namespace pellam
