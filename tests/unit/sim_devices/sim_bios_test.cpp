/*
 * Exercises the simulated BIOS's PnP SMBIOS calls and its equipment word. The PnpTest fixture
 * fills a MachineState with four SMBIOS structures whose handles skip 0x0002. Each test edits that
 * state and only then builds a Firmware, which wires memory, PCI config and BIOS together and
 * picks up the PnP entry from memory. Answers from pnpGetSmbiosInfo and pnpGetSmbiosStructure are
 * checked against buildSmbiosTable and test::walkTable for a table in the F segment and above 1
 * MB, for handle chaining and bad handles, and for entry points, selectors and fault rules the
 * BIOS must refuse.
 */
#include "firmware_image.h"
#include "sim/devices/pci_config.h"
#include "sim/devices/sim_bios.h"
#include "sim/devices/sim_memory.h"
#include "sim/devices/smbios_image.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sim {
namespace {

// Every structure gets the same three field bytes, so structures differ in size only through their
// strings.
SmbiosStructure structure(std::uint8_t type, std::uint16_t handle,
                          std::vector<std::string> strings) {
    SmbiosStructure s;
    s.type = type;
    s.handle = handle;
    s.fields = {0x01, 0x02, 0x03};
    s.strings = std::move(strings);
    return s;
}

class PnpTest : public ::testing::Test {
  protected:
    PnpTest() {
        // Handles 0, 1, 3 and 4 leave 0x0002 unused, which the bad-handle test relies on; the last
        // structure has type 127.
        state.smbios.structures = {structure(0, 0x0000, {"BIOS Vendor", "1.02"}),
                                   structure(1, 0x0001, {"Acme", "Server X1 with a longer name"}),
                                   structure(3, 0x0003, {}), structure(127, 0x0004, {})};
    }

    // Everything the programs derive from memory and function 50h.
    struct Firmware {
        // Members are built in declaration order, so memory and pci must stay declared before
        // bios, whose constructor takes them.
        SimMemory memory;
        PciConfig pci;
        SimBios bios;
        platform::PnpEntry entry;
        explicit Firmware(const MachineState& state)
            : memory(state), pci(state.pci), bios(state, pci, memory) {
            // When memory holds no PnP header the entry falls back to a default PnpEntry, so a
            // Firmware for a machine without PnP still constructs; the refusal test calls through
            // SimMemory::kPnpEntry instead.
            entry = test::pnpEntryOf(memory).value_or(platform::PnpEntry{});
        }
    };

    MachineState state;
};

TEST_F(PnpTest, GetSmbiosInformationDescribesTheTable) {
    for (const bool above : {false, true}) {
        SCOPED_TRACE(above ? "table above 1 MB" : "table in the F segment");
        state.smbios.aboveOneMb = above;
        Firmware fw(state);
        // The walk expects four structures; the largest walked size is what the BIOS must report
        // as largestStructure.
        const auto walked = test::walkTable(buildSmbiosTable(state.smbios), 4);
        std::size_t largest = 0;
        for (const auto& s : walked) {
            largest = std::max(largest, s.size);
        }
        platform::PnpSmbiosInfo info;
        ASSERT_EQ(fw.bios.pnpGetSmbiosInfo(fw.entry, info), platform::kPnpSuccess);
        EXPECT_EQ(info.revision, 0x24);
        EXPECT_EQ(info.structureCount, 4);
        EXPECT_EQ(info.largestStructure, largest);
        EXPECT_EQ(info.storageBase, fw.memory.tableAddress());
        EXPECT_EQ(info.storageSize, buildSmbiosTable(state.smbios).size());
        // The storage base lies at or above 1 MB exactly when aboveOneMb is set.
        EXPECT_EQ(info.storageBase >= platform::kOneMegabyte, above);
    }
}

TEST_F(PnpTest, GetSmbiosStructureWalksTheTableByHandle) {
    for (const bool above : {false, true}) {
        SCOPED_TRACE(above ? "table above 1 MB" : "table in the F segment");
        state.smbios.aboveOneMb = above;
        Firmware fw(state);
        platform::PnpSmbiosInfo info;
        ASSERT_EQ(fw.bios.pnpGetSmbiosInfo(fw.entry, info), platform::kPnpSuccess);
        // The structure call takes the storage segment as a selector, the base shifted right by
        // four, so a base of 0xF1230 gives 0xF123.
        const auto selector = static_cast<std::uint16_t>(info.storageBase >> 4);

        Bytes joined;
        std::vector<std::uint16_t> nextHandles;
        std::uint16_t handle = 0;
        // Handle 0 starts at the first structure and each call overwrites it with the next handle;
        // the walk stops at 0xFFFF, and ten calls bound it should the chain never end.
        for (int calls = 0; calls < 10 && handle != 0xFFFF; ++calls) {
            std::vector<std::uint8_t> one;
            ASSERT_EQ(fw.bios.pnpGetSmbiosStructure(fw.entry, handle, one, selector),
                      platform::kPnpSuccess);
            joined.insert(joined.end(), one.begin(), one.end());
            // Pushed after the call, so the list holds next handles: 0x0001, 0x0003, 0x0004, then
            // 0xFFFF after the last structure.
            nextHandles.push_back(handle);
        }
        // The joined pieces equal the whole table only if each call returns exactly one structure
        // with its string set and skips no bytes.
        EXPECT_EQ(joined, buildSmbiosTable(state.smbios));
        EXPECT_EQ(nextHandles, (std::vector<std::uint16_t>{0x0001, 0x0003, 0x0004, 0xFFFF}));
    }
}

TEST_F(PnpTest, GetSmbiosStructureByHandleAndBadHandles) {
    Firmware fw(state);
    platform::PnpSmbiosInfo info;
    ASSERT_EQ(fw.bios.pnpGetSmbiosInfo(fw.entry, info), platform::kPnpSuccess);
    const auto selector = static_cast<std::uint16_t>(info.storageBase >> 4);
    const Bytes table = buildSmbiosTable(state.smbios);
    const auto walked = test::walkTable(table, 4);
    const std::size_t thirdOffset = walked[0].size + walked[1].size;

    std::uint16_t handle = 0x0003;
    std::vector<std::uint8_t> one;
    ASSERT_EQ(fw.bios.pnpGetSmbiosStructure(fw.entry, handle, one, selector),
              platform::kPnpSuccess);
    EXPECT_EQ(one,
              Bytes(table.begin() + thirdOffset, table.begin() + thirdOffset + walked[2].size));
    // Asking for 0x0003 advances the handle to 0x0004, the next one in table order.
    EXPECT_EQ(handle, 0x0004);

    handle = 0x0002;
    EXPECT_EQ(fw.bios.pnpGetSmbiosStructure(fw.entry, handle, one, selector),
              platform::kPnpInvalidHandle);
}

TEST_F(PnpTest, CallsThatTheBiosRefuses) {
    auto rule = [](FaultKind kind) {
        FaultRule r;
        r.kind = kind;
        return r;
    };
    // changeMachine edits the state before the Firmware is built, changeCall edits the entry point
    // or storage selector passed to the calls, and info and structure are the codes each call must
    // return.
    struct Case {
        const char* what;
        std::function<void(MachineState&)> changeMachine;
        std::function<void(platform::PnpEntry&, std::uint16_t&)> changeCall;
        std::uint16_t info, structure;
    };
    const auto same = [](platform::PnpEntry&, std::uint16_t&) {};
    const std::vector<Case> cases = {
        {"wrong entry segment", [](MachineState&) {},
         [](platform::PnpEntry& e, std::uint16_t&) { e.segment = 0xE000; }, 0x82, 0x82},
        {"wrong entry offset", [](MachineState&) {},
         [](platform::PnpEntry& e, std::uint16_t&) { ++e.offset; }, 0x82, 0x82},
        {"wrong data selector", [](MachineState&) {},
         [](platform::PnpEntry& e, std::uint16_t&) { e.dataSelector = 0x0040; }, 0x82, 0x82},
        {"wrong storage selector", [](MachineState&) {},
         [](platform::PnpEntry&, std::uint16_t& selector) { selector += 1; }, 0x00,
         SimBios::kPnpBadParameter},
        {"PnP functions fail",
         [&](MachineState& s) { s.faults.push_back(rule(FaultKind::PnpFail)); }, same, 0x82, 0x82},
        {"no PnP BIOS", [&](MachineState& s) { s.faults.push_back(rule(FaultKind::NoPnp)); }, same,
         0x82, 0x82},
    };
    // Cases call through the announced entry point rather than fw.entry, so machines whose memory
    // lacks the PnP header are still called at the usual address.
    const platform::PnpEntry announced = SimMemory::kPnpEntry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on its own copy, so fault rules from one case don't reach the next.
        MachineState machine = state;
        c.changeMachine(machine);
        Firmware fw(machine);
        platform::PnpEntry entry = announced;
        // Starts from the selector the BIOS itself reports; only the wrong-selector case alters
        // it, and the info call still succeeds there because it takes no selector.
        std::uint16_t selector = fw.bios.storageSelector();
        c.changeCall(entry, selector);
        platform::PnpSmbiosInfo info;
        EXPECT_EQ(fw.bios.pnpGetSmbiosInfo(entry, info), c.info);
        std::uint16_t handle = 0;
        std::vector<std::uint8_t> one;
        EXPECT_EQ(fw.bios.pnpGetSmbiosStructure(entry, handle, one, selector), c.structure);
        EXPECT_EQ(handle, 0) << "the handle is left alone on failure";
    }
}

TEST(EquipmentWord, DisketteCountInBitsSevenToSix) {
    struct Case {
        std::uint8_t diskettes;
        std::uint16_t word;
    };
    // Bit 0 is set when any diskette exists and bits 7-6 hold the count minus one: 2 gives 0x40 |
    // 1 = 0x0041, 4 gives 0xC0 | 1 = 0x00C1, and no drives leave the word 0.
    for (const Case& c : {Case{0, 0x0000}, Case{1, 0x0001}, Case{2, 0x0041}, Case{4, 0x00C1}}) {
        SCOPED_TRACE(static_cast<int>(c.diskettes));
        MachineState state;
        state.diskettes = c.diskettes;
        SimMemory memory(state);
        PciConfig pci(state.pci);
        SimBios bios(state, pci, memory);
        EXPECT_EQ(bios.equipmentWord(), c.word);
    }
}

} // namespace
} // namespace sim
