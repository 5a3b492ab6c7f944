/*
 * Tests the text form of MachineState in several ways. Every preset is saved and reopened, and a
 * machine full of edge values makes a round trip through text. Missing sections read as defaults,
 * and the format-1 and hand-written forms are accepted. A table of broken files is checked against
 * their one-line errors. A failed read leaves its target untouched. expectSameMachine compares
 * field by field and then as a whole, so fields without their own check, such as oemConfig, are
 * still covered.
 */
#include "sim/machine/machine_file.h"
#include "sim/machine/machine_json.h"
#include "sim/machine/presets.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

// Field by field, so that a failure names the part that did not survive.
void expectSameMachine(const MachineState& a, const MachineState& b) {
    EXPECT_EQ(a.interface, b.interface);
    EXPECT_EQ(a.bmc, b.bmc);
    EXPECT_EQ(a.fru, b.fru);
    EXPECT_EQ(a.i2c, b.i2c);
    EXPECT_EQ(a.ipmb, b.ipmb);
    EXPECT_EQ(a.sdr, b.sdr);
    EXPECT_EQ(a.sel, b.sel);
    EXPECT_EQ(a.pef, b.pef);
    EXPECT_EQ(a.mbmc, b.mbmc);
    EXPECT_EQ(a.userPassword, b.userPassword);
    EXPECT_EQ(a.lan, b.lan);
    EXPECT_EQ(a.smbios, b.smbios);
    EXPECT_EQ(a.pnpBios, b.pnpBios);
    EXPECT_EQ(a.pci, b.pci);
    EXPECT_EQ(a.diskettes, b.diskettes);
    EXPECT_EQ(a.faults, b.faults);
    // The whole-struct comparison also catches members not listed above.
    EXPECT_TRUE(a == b);
}

TEST(MachineJson, EveryPresetSurvivesSaveAndOpen) {
    TempDir dir;
    for (auto name : presetNames()) {
        SCOPED_TRACE(std::string(name));
        MachineState preset;
        ASSERT_TRUE(makePreset(name, preset));
        std::string path = dir.file(std::string(name) + ".json");
        std::string error;
        // The pointer from create is a temporary destroyed at the end of this statement, which
        // releases the hold so the following open can succeed.
        ASSERT_NE(MachineFile::create(path, preset, error), nullptr) << error;
        auto file = MachineFile::open(path, error);
        ASSERT_NE(file, nullptr) << error;
        expectSameMachine(file->state(), preset);
    }
}

// Values the presets leave at their defaults or never use.
MachineState unusualMachine() {
    MachineState m;
    m.interface = InterfaceKind::Mbmc;
    m.bmc = {0x01, 0x82, 0x7F, 0x99, 0x02, 0x00, 0x0FFFFF, 0xFFFF, true};
    m.fru[0x00].data = Bytes{0x01, 0xFF, 0x00, 0xFF}; // ends in FFh: trimmed and restored
    // A FRU image made entirely of FFh is the extreme case of the trailing-FFh trimming: the size
    // alone must bring it back.
    m.fru[0xFE].data = Bytes(4, 0xFF);
    m.i2c = {{0x12, 0x00, "DS1624S", Bytes{0x00, 0x00}}, {0x03, 0xA0, "AT24C02", {}}};
    // The first satellite has empty identity, FRU and I2C contents, so empty containers must also
    // round trip.
    m.ipmb = {{.address = 0xC0, .identity = {}, .fru = {}, .i2c = {}},
              {.address = 0xB0,
               .identity = {0x21, 0x03, 0x02, 0x45, 0x51, 0x01, 0x000157, 0x0C0D, false},
               .fru = {{0x01, {Bytes{0x55}}}},
               .i2c = {{0x05, 0xA2, "AT24C02", Bytes(8, 0)}}}};
    m.sdr = {{Bytes{0x01, 0x00, 0x51, 0x12, 0x00}}, 0xFFFFFFFF, 1, 0};
    m.sel = {{Bytes(16, 0xAB)}, 0xFFFE, 0, 0x20000000, 0xFFFFFFFF};
    m.pef.parameters[0x00] = {};
    m.pef.parameters[0x7F] = {0x01, 0x02};
    m.pef.sets[{0x06, 0x00}] = {0x80};
    m.pef.sets[{0x07, 0xFF}] = {};
    // The memory is FFh with three other bytes, one at offset 0 and one at the last byte, so runs
    // at both edges are written and read back.
    m.mbmc.memory = Bytes(0x100, 0xFF);
    m.mbmc.memory[0x00] = 0x00;
    m.mbmc.memory[0x3A] = 0x07;
    m.mbmc.memory[0xFF] = 0x12; // a run that ends at the last byte
    m.userPassword = Bytes(16, 0x5A);
    m.lan = {{15, 0x03, {0xC0, 0xA8, 0x00, 0x01}}, {1, 0x00, {}}};
    m.smbios = {false, true, 3, 0, {{200, 0xFFFF, {}, {"a", "b c"}}, {127, 0x7F00, {}, {}}}};
    m.pnpBios = false;
    m.pci = {{0xFF, 0x1F, 7, 0x1166, 0x0201, 0xFFFF, 0xFFFFFFFF, 0xFF, 0x00}};
    m.diskettes = 2;
    // An empty key and an empty value are kept; oemConfig is compared only by the final equality
    // in expectSameMachine.
    m.oemConfig = {{"BOARD", "S5000"}, {"", "empty key"}, {"blank", ""}};
    FaultRule everything{
        FaultKind::LongReply, 0x3F, 0x00, {0x01, 0x02}, 3, 0, 0x00, 65535, {}, 0x28};
    // A default-constructed rule is included so a rule with nothing set also survives.
    m.faults = {everything, FaultRule{}};
    // Each of these kinds appears once with times 1, so every kind name must map to text and back.
    for (FaultKind kind :
         {FaultKind::ShortReply, FaultKind::WrongCommand, FaultKind::NoAnswer, FaultKind::IbfStuck,
          FaultKind::ErrorState, FaultKind::SmbusDeviceError, FaultKind::SmbusBusError,
          FaultKind::PciBiosFail, FaultKind::NoSmbiosAnchor, FaultKind::NoPnp, FaultKind::PnpFail,
          FaultKind::ObfStuck, FaultKind::NoReadState, FaultKind::ErrorOnRead, FaultKind::StaleByte,
          FaultKind::ErrorOnWriteStart}) {
        FaultRule rule;
        rule.kind = kind;
        rule.times = 1;
        m.faults.push_back(rule);
    }
    FaultRule busy; // microseconds, far above a byte count
    busy.kind = FaultKind::IbfBusy;
    // 999999999 is the largest length accepted for ibf-busy, one below the value the bad-file
    // table shows being refused.
    busy.length = 999'999'999;
    m.faults.push_back(busy);
    FaultRule answer;
    answer.kind = FaultKind::Answer;
    // An answer kind with bridged set checks that the reply bytes and the bridged address both
    // come back.
    answer.answer = {0x00, 0xFF, 0x10};
    answer.bridged = 0xC0;
    m.faults.push_back(answer);
    return m;
}

TEST(MachineJson, UnusualValuesSurviveTheText) {
    MachineState original = unusualMachine();
    MachineState back;
    std::string error;
    ASSERT_TRUE(machineFromText(machineToText(original), back, error)) << error;
    expectSameMachine(back, original);
}

TEST(MachineJson, MissingSectionsKeepTheirDefaults) {
    // The target starts full of unusual values, so passing requires "{}" to reset every section to
    // its default, not merely leave it as it was.
    MachineState read = unusualMachine();
    std::string error;
    ASSERT_TRUE(machineFromText("{}", read, error)) << error;
    expectSameMachine(read, MachineState{});
}

// Hand-written files may hold comments, lower-case hex, short FRU data, memory given as
// offset-to-bytes runs, a PCI bus:device.function, hex with an h suffix, a first_id string and a
// fault whose kind follows from its reply.
TEST(MachineJson, FormatOneAndTheHandWrittenFormsAreRead) {
    MachineState read;
    std::string error;
    ASSERT_TRUE(machineFromText(R"({
        // comments are allowed in hand-written files
        "format": 1, "interface": "none",
        "fru": {"0": {"size": 4, "data": "01 02"}},
        "mbmc": {"size": 128, "memory": {"3a": "06"}, "password": "KWB"},
        "pci": [{"bdf": "00:1f.3", "id": "8086:2930", "bar20": "401h"}],
        "sel": {"first_id": "1"},
        "faults": [{"netfn": "0A", "cmd": "43", "times": 1, "reply": {"cc": "C5"}}]
    })",
                                read, error))
        << error;
    EXPECT_EQ(read.interface, InterfaceKind::None);
    // The data is two bytes against a size of 4, so it is padded with FFh up to the size: 01 02 FF
    // FF.
    EXPECT_EQ(read.fru[0].data, (Bytes{0x01, 0x02, 0xFF, 0xFF}));
    // Expected memory: 128 bytes of FFh with 06h at 3Ah, then the 16-byte password field from 3Bh
    // to 4Ah zero-filled, with "KWB" at its start.
    Bytes expectedMemory(128, 0xFF);
    expectedMemory[0x3A] = 0x06;
    std::fill_n(expectedMemory.begin() + 0x3B, 16, 0x00);
    std::copy_n("KWB", 3, expectedMemory.begin() + 0x3B);
    EXPECT_EQ(read.mbmc.memory, expectedMemory);
    ASSERT_EQ(read.pci.size(), 1u);
    EXPECT_EQ(read.pci[0].device, 0x1F);
    EXPECT_EQ(read.pci[0].function, 3);
    EXPECT_EQ(read.pci[0].deviceId, 0x2930);
    EXPECT_EQ(read.pci[0].bar20, 0x401u);
    EXPECT_EQ(read.sel.firstId, 0x0001);
    ASSERT_EQ(read.faults.size(), 1u);
    // The fault names no kind; a reply with only a cc makes it CompletionCode, while a netfn alone
    // is refused as "kind: missing" in the table below.
    EXPECT_EQ(read.faults[0].kind, FaultKind::CompletionCode);
    EXPECT_EQ(read.faults[0].cc, 0xC5);
    EXPECT_EQ(read.faults[0].netfn, std::optional<std::uint8_t>(0x0A));
    EXPECT_EQ(read.faults[0].times, std::optional<std::uint32_t>(1));
}

// One refused text with the start of its message; the real error is "PATH: " followed by this text
// and may carry more after it.
struct BadFile {
    const char* text;
    const char* error; // after "PATH: "
};

const BadFile kBadFiles[] = {
    {"{\n  \"interface\": \"kcs\"\n  \"pnp_bios\": true\n}", "line 3: syntax error"},
    {"", "line 1: "},
    {"{\"format\": 7}", "unknown format version 7"},
    {"{\"sel\": {\"capacity\": 1E400}}", "number overflow parsing '1E400'"},
    {"{\"format\": \"1\"}", "format: expected a number"},
    {"{\"sdr\": {\"records\": [\"0100511200\", \"01\", \"01005112zz\"]}}",
     "sdr.records[1]: expected at least 5 bytes, found 1"},
    {"{\"sdr\": {\"records\": [\"0100511200\", \"0100511200\", \"01005112zz\"]}}",
     "sdr.records[2]: bad hex"},
    {"{\"sel\": {\"entries\": [\"00\"]}}", "sel.entries[0]: expected 16 bytes, found 1"},
    {"{\"sel\": {\"entries\": [7]}}", "sel.entries[0]: expected a hex string"},
    {"{\"sel\": {\"first_id\": 5}}", "sel.first_id: expected a hex number of up to 4 digits"},
    {"{\"sel\": {\"first_id\": \"10000\"}}",
     "sel.first_id: expected a hex number of up to 4 digits"},
    {"{\"sel\": {\"capacity\": -1}}", "sel.capacity: expected a number from 0 to 65535"},
    {"{\"sel\": []}", "sel: expected an object"},
    {"{\"interface\": \"smbus\"}", "interface: unknown interface \"smbus\" (kcs, mbmc or none)"},
    {"{\"fru\": {\"0\": {\"size\": 2, \"data\": \"010203\"}}}", "fru.0.data: longer than size 2"},
    {"{\"fru\": {\"x1\": {}}}", "fru.x1: key is not a hex number of up to 2 digits"},
    {"{\"faults\": [{\"kind\": \"slow\"}]}", "faults[0].kind: unknown kind \"slow\""},
    {"{\"faults\": [{\"netfn\": \"0A\"}]}", "faults[0].kind: missing"},
    {"{\"faults\": [{\"kind\": \"cc\", \"netfn\": \"40\"}]}",
     "faults[0].netfn: a NetFn is at most 3F"},
    {"{\"faults\": [{\"kind\": \"cc\", \"reply\": {\"data\": \"00\"}}]}",
     "faults[0].reply.data: unknown key"},
    {"{\"faults\": [{\"kind\": \"cc\", \"answer\": {}}]}", "faults[0].answer: unknown key"},
    {"{\"faults\": [{\"kind\": \"long\", \"length\": 65536}]}",
     "faults[0].length: expected a number from 0 to 65535"},
    {"{\"faults\": [{\"kind\": \"ibf-busy\", \"length\": 1000000000}]}",
     "faults[0].length: expected a number from 0 to 999999999"},
    {"{\"pnp_bios\": 1}", "pnp_bios: expected true or false"},
    {"{\"user_password\": \"00\"}", "user_password: expected 16 bytes"},
    {"{\"mbmc\": {\"size\": 16, \"memory\": {\"000F\": \"0102\"}}}",
     "mbmc.memory.000F: runs past the end of the memory"},
    {"{\"smbios\": {\"structures\": [{\"type\": 1, \"strings\": [\"\"]}]}}",
     "smbios.structures[0].strings[0]: expected a non-empty string"},
    {"{\"smbios\": {\"version\": \"2\"}}", "smbios.version: expected \"major.minor\""},
    {"{\"pci\": [{\"bdf\": \"00:20.0\"}]}", "pci[0].bdf: expected bus:device.function"},
    {"{\"pci\": [{\"bdf\": \"-1:00.0\"}]}", "pci[0].bdf: expected bus:device.function"},
    {"{\"pci\": [{\"bdf\": \"00:1f.8\"}]}", "pci[0].bdf: expected bus:device.function"},
    {"{\"mbmc\": {\"password\": \"12345678901234567\"}}",
     "mbmc.password: expected at most 16 characters"},
    {"{\"mbmc\": {\"size\": 64, \"password\": \"KWB\"}}",
     "mbmc.password: the memory ends before 004Bh"},
    {"{\"pci\": [{\"id\": \"8086-2930\"}]}", "pci[0].id: expected vendor:device"},
    {"{\"equipment\": {\"diskettes\": 5}}", "equipment.diskettes: expected a number from 0 to 4"},
    {"{\"fauts\": []}", "fauts: unknown key"},
    {"[]", "top level: expected an object"},
    {"{\"format\": 2, \"new_section\": {}}", "unknown format version 2"},
};

// Each bad text goes through MachineFile::open. The message must start with the path and the
// expected text, stay on one line, and leave the file exactly as written.
TEST(MachineJson, BadFilesAreRefusedWithOneLineNamingTheFile) {
    TempDir dir;
    std::string path = dir.file("machine.json");
    for (const auto& bad : kBadFiles) {
        SCOPED_TRACE(bad.text);
        TempDir::write(path, bad.text);
        std::string error;
        EXPECT_EQ(MachineFile::open(path, error), nullptr);
        EXPECT_EQ(error.rfind(path + ": " + bad.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(TempDir::read(path), bad.text); // never rewritten
    }
}

TEST(MachineJson, AFailedReadLeavesTheTargetAlone) {
    MachineState target = unusualMachine();
    std::string error;
    // The interface is parsed before the bad entry, yet it must not reach the target: the state is
    // taken only when the whole text reads.
    EXPECT_FALSE(machineFromText("{\"interface\": \"none\", \"sel\": {\"entries\": [\"zz\"]}}",
                                 target, error));
    expectSameMachine(target, unusualMachine());
}

} // namespace
} // namespace sim
