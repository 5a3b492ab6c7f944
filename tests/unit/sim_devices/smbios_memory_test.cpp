/*
 * Checks the firmware memory SimMemory builds from a MachineState. It covers the SMBIOS table
 * bytes from buildSmbiosTable and the entry point found by its anchor in the F segment. It also
 * covers placing the table below or above 1 MB, the PnP installation header, the faults and flags
 * that remove either, and which addresses read and map accept. Entry point and header fields are
 * read at fixed offsets with the helpers word, dword and byteSum. The stored table is parsed again
 * with test::walkTable and compared with the structures it came from.
 */
#include "firmware_image.h"
#include "sim/devices/sim_memory.h"
#include "sim/devices/smbios_image.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sim {
namespace {

using test::byteSum;
using test::dword;
using test::word;

SmbiosStructure structure(std::uint8_t type, std::uint16_t handle, Bytes fields,
                          std::vector<std::string> strings) {
    SmbiosStructure s;
    s.type = type;
    s.handle = handle;
    s.fields = std::move(fields);
    s.strings = std::move(strings);
    return s;
}

// Six structures ending with type 127, with string counts from none to four and a type-32
// structure of seven zero field bytes.
Smbios sampleSmbios() {
    Smbios smbios;
    smbios.structures = {
        structure(0, 0x0000, {0x01, 0x02, 0x00, 0xF0, 0x03, 0x0F},
                  {"Acme BIOS", "R01.02", "01/01/2026"}),
        structure(1, 0x0100, {0x01, 0x02, 0x03, 0x04}, {"Acme", "Server X1", "1.0", "SN123"}),
        structure(4, 0x0400, {0x01, 0x03}, {"CPU 1 Socket"}),
        structure(17, 0x1100, {0x10, 0x00, 0x01, 0x02}, {"DIMM_A1", "BANK 0"}),
        structure(32, 0x2000, Bytes(7, 0x00), {}),
        structure(127, 0x7F00, {}, {}),
    };
    return smbios;
}

TEST(SmbiosTable, StructuresAreLaidOutByteForByte) {
    struct Case {
        const char* what;
        std::vector<SmbiosStructure> structures;
        Bytes expected;
    };
    // Each structure is its type, a length of 4 plus the field bytes, the handle low byte first,
    // the fields, then NUL-terminated strings and one more NUL, or two NULs when there are no
    // strings; an empty string is written as a single blank. For example type 1 with handle 0x0102
    // and two fields starts 01 06 02 01.
    const std::vector<Case> cases = {
        {"strings",
         {structure(1, 0x0102, {0xAA, 0xBB}, {"Ab", "C"})},
         {0x01, 0x06, 0x02, 0x01, 0xAA, 0xBB, 'A', 'b', 0x00, 'C', 0x00, 0x00}},
        {"no fields, no strings",
         {structure(127, 0xFEFF, {}, {})},
         {0x7F, 0x04, 0xFF, 0xFE, 0x00, 0x00}},
        {"fields, no strings",
         {structure(32, 0x0020, {0x00, 0x00}, {})},
         {0x20, 0x06, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"empty string stored as a blank",
         {structure(11, 0x0B00, {0x02}, {"", "OEM"})},
         {0x0B, 0x05, 0x00, 0x0B, 0x02, ' ', 0x00, 'O', 'E', 'M', 0x00, 0x00}},
        {"two structures back to back",
         {structure(2, 0x0200, {0x01}, {"B"}), structure(127, 0x0201, {}, {})},
         {0x02, 0x05, 0x00, 0x02, 0x01, 'B', 0x00, 0x00, 0x7F, 0x04, 0x01, 0x02, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Smbios smbios;
        smbios.structures = c.structures;
        EXPECT_EQ(buildSmbiosTable(smbios), c.expected);
    }
}

TEST(SmbiosTable, EntryPointDescribesTheTableAndChecksums) {
    struct Case {
        std::uint8_t major, minor, bcd;
    };
    for (const Case& c : {Case{2, 4, 0x24}, Case{2, 3, 0x23}, Case{2, 8, 0x28}}) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        MachineState state;
        state.smbios = sampleSmbios();
        state.smbios.major = c.major;
        state.smbios.minor = c.minor;
        SimMemory memory(state);

        const auto anchors = test::findAnchors(memory);
        ASSERT_EQ(anchors.size(), 1u);
        Bytes ep(0x1F);
        ASSERT_TRUE(memory.read(anchors[0], ep));
        EXPECT_EQ(ep[0x05], 0x1F);
        // All 0x1F entry-point bytes sum to zero, and so do those from offset 0x10, the part that
        // starts with _DMI_.
        EXPECT_EQ(byteSum(ep), 0u);
        EXPECT_EQ(byteSum(std::span(ep).subspan(0x10)), 0u) << "intermediate checksum";
        EXPECT_EQ(std::string(ep.begin() + 0x10, ep.begin() + 0x15), "_DMI_");
        EXPECT_EQ(ep[0x06], c.major);
        EXPECT_EQ(ep[0x07], c.minor);
        // The BCD version byte packs major and minor as nibbles: 2.4 gives 0x24, 2.8 gives 0x28.
        EXPECT_EQ(ep[0x1E], c.bcd);

        const Bytes table = buildSmbiosTable(state.smbios);
        // The entry point holds the table length at 0x16, the table address at 0x18 and the
        // structure count at 0x1C.
        EXPECT_EQ(word(ep, 0x16), table.size());
        EXPECT_EQ(word(ep, 0x1C), state.smbios.structures.size());
        const std::uint32_t address = dword(ep, 0x18);
        Bytes stored(table.size());
        ASSERT_TRUE(memory.read(address, stored)) << "a low table is readable in place";
        EXPECT_EQ(stored, table);

        // A walk over the stored table gives back every structure and string.
        const auto walked = test::walkTable(stored, word(ep, 0x1C));
        ASSERT_EQ(walked.size(), state.smbios.structures.size());
        std::size_t largest = 0;
        for (std::size_t i = 0; i < walked.size(); ++i) {
            const SmbiosStructure& s = state.smbios.structures[i];
            EXPECT_EQ(walked[i].type, s.type);
            EXPECT_EQ(walked[i].handle, s.handle);
            EXPECT_EQ(walked[i].fields, s.fields);
            EXPECT_EQ(walked[i].strings, s.strings);
            largest = std::max(largest, walked[i].size);
        }
        // Offset 0x08 must hold the size of the largest walked structure.
        EXPECT_EQ(word(ep, 0x08), largest);
    }
}

TEST(SmbiosTable, ByteScanOfTheSegmentFindsTheSameAnchor) {
    MachineState state;
    state.smbios = sampleSmbios();
    SimMemory memory(state);
    Bytes segment(0x10000);
    ASSERT_TRUE(memory.read(0xF0000, segment));
    std::vector<std::uint32_t> hits;
    // Tries every byte offset from 0 to 0xFFF0, so any extra copy of the anchor string in the
    // segment, aligned or not, makes hits differ from what findAnchors reports.
    for (std::size_t at = 0; at <= 0xFFF0; ++at) {
        if (std::string(segment.begin() + at, segment.begin() + at + 4) == "_SM_") {
            hits.push_back(static_cast<std::uint32_t>(0xF0000 + at));
        }
    }
    EXPECT_EQ(hits, test::findAnchors(memory));
}

TEST(SmbiosTable, TableAboveOneMegabyteIsReachableOnlyThroughMap) {
    MachineState state;
    state.smbios = sampleSmbios();
    state.smbios.aboveOneMb = true;
    SimMemory memory(state);
    const auto anchors = test::findAnchors(memory);
    ASSERT_EQ(anchors.size(), 1u);
    Bytes ep(0x1F);
    ASSERT_TRUE(memory.read(anchors[0], ep));
    const std::uint32_t address = dword(ep, 0x18);
    const std::size_t length = word(ep, 0x16);
    EXPECT_GE(address, platform::kOneMegabyte);

    Bytes copy(length);
    // read refuses any address at or above 1 MB, so only map reaches this table.
    EXPECT_FALSE(memory.read(address, copy));
    const auto mapped = memory.map(address, length);
    ASSERT_NE(mapped, nullptr);
    const auto bytes = mapped->bytes();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), buildSmbiosTable(state.smbios));
    EXPECT_EQ(test::walkTable(bytes, word(ep, 0x1C)).size(), state.smbios.structures.size());

    // map succeeds only for ranges wholly inside the table: one byte past its end, or a start 16
    // bytes before it, fails.
    EXPECT_EQ(memory.map(address, length + 1), nullptr) << "beyond the table";
    EXPECT_EQ(memory.map(address - 16, 32), nullptr) << "before the table";
    EXPECT_NE(memory.map(address + 4, 8), nullptr) << "a piece of the table";
}

TEST(SmbiosTable, LargeTableMovesOutOfTheWayOfThePnpHeader) {
    MachineState state;
    // Each structure is 4 header bytes, one field, a 400-character string, its NUL and the closing
    // NUL: 407 bytes, so 60 of them make 24,420 bytes.
    for (std::uint16_t i = 0; i < 60; ++i) {
        state.smbios.structures.push_back(
            structure(11, i, {0x01}, {std::string(400, static_cast<char>('A' + i % 26))}));
    }
    SimMemory memory(state);
    const auto anchors = test::findAnchors(memory);
    ASSERT_EQ(anchors.size(), 1u);
    Bytes ep(0x1F);
    memory.read(anchors[0], ep);
    const Bytes table = buildSmbiosTable(state.smbios);
    Bytes stored(table.size());
    ASSERT_TRUE(memory.read(dword(ep, 0x18), stored));
    EXPECT_EQ(stored, table);
    // The large table still reads back intact below 1 MB and the PnP header is still found, so the
    // two don't overlap.
    EXPECT_TRUE(test::findPnpHeader(memory).has_value());
}

TEST(FirmwareMemory, PnpInstallationStructure) {
    MachineState state;
    SimMemory memory(state);
    const auto at = test::findPnpHeader(memory);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, SimMemory::kPnpHeaderAddress);
    Bytes header(0x21);
    ASSERT_TRUE(memory.read(*at, header));
    EXPECT_EQ(header[0x04], 0x10);
    // Byte 5 holds the header length 0x21, and all 0x21 bytes sum to zero.
    EXPECT_EQ(header[0x05], 0x21);
    EXPECT_EQ(byteSum(header), 0u);
    EXPECT_EQ(word(header, 0x0F), 0xF000) << "entry segment";
    // The entry offset at 0x0D and the data selector at 0x1B match what pnpEntry reports.
    EXPECT_EQ(word(header, 0x0D), memory.pnpEntry()->offset);
    EXPECT_EQ(word(header, 0x1B), memory.pnpEntry()->dataSelector);
}

TEST(FirmwareMemory, MissingAnchorOrHeader) {
    // times left empty means the rule never runs out; 0 means it is already spent and no longer
    // applies.
    auto rule = [](FaultKind kind, std::optional<std::uint32_t> times) {
        FaultRule r;
        r.kind = kind;
        r.times = times;
        return r;
    };
    struct Case {
        const char* what;
        std::function<void(MachineState&)> change;
        bool anchor, pnp;
    };
    const std::vector<Case> cases = {
        {"complete firmware", [](MachineState&) {}, true, true},
        {"no SMBIOS", [](MachineState& s) { s.smbios.present = false; }, false, true},
        {"anchor fault",
         [&](MachineState& s) { s.faults.push_back(rule(FaultKind::NoSmbiosAnchor, {})); }, false,
         true},
        {"spent anchor fault",
         [&](MachineState& s) { s.faults.push_back(rule(FaultKind::NoSmbiosAnchor, 0)); }, true,
         true},
        {"no PnP BIOS", [](MachineState& s) { s.pnpBios = false; }, true, false},
        {"PnP fault", [&](MachineState& s) { s.faults.push_back(rule(FaultKind::NoPnp, 1)); }, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineState state;
        state.smbios = sampleSmbios();
        c.change(state);
        SimMemory memory(state);
        // In these cases anchor and PnP header disappear independently: SMBIOS changes leave the
        // header and PnP changes leave the anchor.
        EXPECT_EQ(test::findAnchors(memory).size(), c.anchor ? 1u : 0u);
        EXPECT_EQ(test::findPnpHeader(memory).has_value(), c.pnp);
        EXPECT_EQ(memory.pnpEntry().has_value(), c.pnp);
    }
}

TEST(FirmwareMemory, ReadsBelowOneMegabyteOnly) {
    MachineState state;
    SimMemory memory(state);
    struct Case {
        const char* what;
        std::uint32_t address;
        std::size_t length;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"conventional memory", 0x00500, 16, true},
        {"last paragraph", 0xFFFF0, 16, true},
        {"straddles 1 MB", 0xFFFF8, 16, false},
        {"above 1 MB", 0x100000, 1, false},
        {"high table area", SimMemory::kHighTableAddress, 16, false},
    };
    // A read must end at or below 1 MB: 0xFFFF0 plus 16 ends exactly at 0x100000 and succeeds,
    // while 0xFFFF8 plus 16 crosses it and fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Buffers start filled with 0xAA, so a read that returns true must have overwritten every
        // byte.
        Bytes out(c.length, 0xAA);
        EXPECT_EQ(memory.read(c.address, out), c.ok);
        if (c.ok && c.address < 0xE0000) {
            EXPECT_EQ(out, Bytes(c.length, 0x00)) << "unused memory reads as zeros";
        }
    }
    const auto low = memory.map(0xF0000, 0x10000);
    ASSERT_NE(low, nullptr);
    Bytes copy(0x10000);
    memory.read(0xF0000, copy);
    // A map of the F segment shows the same bytes as a read of it.
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), low->bytes().begin()));
    EXPECT_EQ(memory.map(0x80000000u, 16), nullptr) << "no table up there";
}

} // namespace
} // namespace sim
