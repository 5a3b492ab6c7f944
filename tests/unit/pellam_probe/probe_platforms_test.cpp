// Each probe finds its platform on one preset and not on another; the
// common steps around every probe; failing requests.
#include "probe_rig.h"
#include "sim/machine/preset_parts.h"

namespace pellam::test {
namespace {

using sim::FaultKind;

// One table row: the PROBE arguments after the word PROBE, a preset on which the probe must answer
// Found, and one on which it must answer NotFound.
struct PresetCase {
    std::vector<std::string> args;
    std::string foundOn;
    std::string notFoundOn;
};

// Each row builds two separate rigs, one per preset, and checks only the probe result, not its
// error code or output.
TEST(ProbePlatforms, EachProbeTellsTwoPresetsApart) {
    const std::vector<PresetCase> cases = {
        {{"ZEPH_TYPE"}, "server2", "server"},
        {{"ZEPH_TYPE"}, "server2", "mbmc"},
        {{"Q210B_SYS"}, "server", "server2"},
        {{"SYSTEM", "CS25"}, "server2", "server"},
        {{"SYSTEM", "CS12"}, "mbmc", "server"},
        {{"HWID", "CS2400-R2"}, "server2", "server"},
        {{"HWID", "CS1200"}, "mbmc", "server2"},
        {{"DIMM", "2048"}, "server2", "server"},
        {{"DIMM", "1024"}, "server", "mbmc"},
        {{"BOARD_ID", "CS2400BB"}, "server2", "mbmc"},
        {{"BOARD_ID", "CS1200BB"}, "mbmc", "server"},
        {{"BMCCONFIG", "BOARD", "CS2400"}, "server", "server2"},
        {{"PING", "15", "D0"}, "server", "server2"},
        {{"PING", "03", "A0"}, "mbmc", "none"},
        {{"DEVICE_ID", "00", "C0"}, "server", "mbmc"},
        {{"DEVICE_ID", "00", "20", "0022"}, "server2", "server"},
        {{"DEVICE_ID", "00", "C0", "0021"}, "server2", "mbmc"},
        {{"IMBDEVICE", "00", "C0"}, "server", "mbmc"},
        {{"IMBDEVICE", "00"}, "mbmc", "none"},
        // Family Fh model 41h also needs a level-3 cache.
        {{"PROCESSOR", "1", "B3", "0F", "41"}, "server2", "mbmc"},
        {{"PROCESSOR", "2", "B3", "06", "F7"}, "server", "server2"},
    };
    for (const PresetCase& c : cases) {
        // Joins the arguments with spaces for the trace, e.g. {"DEVICE_ID","00","C0","0021"}
        // becomes "DEVICE_ID 00 C0 0021", so a failing row is named as its script line would read.
        std::string name = c.args[0];
        for (std::size_t i = 1; i < c.args.size(); ++i)
            name += " " + c.args[i];
        SCOPED_TRACE(name);
        // Start-up detection is skipped only for the "none" preset, as in a run where no BMC was
        // looked for; every other preset is detected before the probe.
        ProbeRig found(c.foundOn, {}, c.foundOn != "none");
        // The streamed preset name tells which of the row's two rigs failed.
        EXPECT_EQ(found.probe(c.args).result, ProbeResult::Found) << c.foundOn;
        ProbeRig missing(c.notFoundOn, {}, c.notFoundOn != "none");
        EXPECT_EQ(missing.probe(c.args).result, ProbeResult::NotFound) << c.notFoundOn;
    }
}

// BMC_TYPE never answers NotFound here: every row succeeds, reports Found and adds one flag, and
// only the flag's name changes with the controller.
TEST(ProbePlatforms, BmcTypeNamesTheControllerThatAnswers) {
    struct Case {
        std::string preset;
        std::vector<sim::FaultRule> faults;
        std::string flag;
    };
    // The last row's fault acts only after start-up detection, so the rig starts with a detected
    // BMC and only the probe's own query goes unanswered.
    const std::vector<Case> cases = {
        {"server", {}, "BMC_TORVALE"},
        {"mbmc", {}, "BMC_VBMC"},
        {"none", {}, "BMC_NONE"},
        // The BMC stopped answering Get Device ID: detection fails.
        {"server", {faultRule(FaultKind::NoAnswer, 0x06, 0x01)}, "BMC_NONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset + " " + c.flag);
        ProbeRig rig(c.preset, c.faults, c.preset != "none");
        const ProbeOutcome outcome = rig.probe({"BMC_TYPE"});
        EXPECT_EQ(outcome.code, ErrorCode::kSuccess);
        EXPECT_EQ(outcome.result, ProbeResult::Found);
        // Comparing with a one-element vector also rules out a second flag.
        EXPECT_EQ(outcome.flags, std::vector<std::string>{c.flag});
        // Detection is silent, and leaves failures reported afterwards.
        EXPECT_EQ(outcome.out, kWipe);
        EXPECT_FALSE(rig.proto().state().quiet());
    }
}

// A processor ID whose bits 11-0 are zero never matches the processor
// check, while the two-argument form only asks for a nonzero ID.
TEST(ProbePlatforms, ProcessorIdWithoutFamilyAndModel) {
    // A server preset whose SMBIOS tables are rebuilt from a board model with CPU signature
    // 0x1000: bit 12 is set and bits 11-0 are zero, so the ID is nonzero yet has no family or
    // model bits.
    sim::MachineState state;
    ASSERT_TRUE(sim::makePreset("server", state));
    sim::preset::BoardModel model;
    model.cpuSignature = 0x00001000;
    state.smbios = sim::preset::smbiosTables(sim::InterfaceKind::Kcs, 0x51, model);
    ProbeRig rig(std::move(state));
    EXPECT_EQ(rig.probe({"PROCESSOR", "1"}).result, ProbeResult::Found);
    EXPECT_EQ(rig.probe({"PROCESSOR", "1", "00", "06", "00"}).result, ProbeResult::NotFound);
    EXPECT_EQ(rig.probe({"PROCESSOR", "1", "B3", "01", "00"}).result, ProbeResult::NotFound);
}

TEST(ProbePlatforms, MissingSmbiosPartsStopTheScript) {
    sim::MachineState state;
    ASSERT_TRUE(sim::makePreset("server", state));
    // Drops every structure of SMBIOS types 0, 2, 11 and 17 and keeps the rest, including what the
    // processor probe reads, as the last check shows.
    std::erase_if(state.smbios.structures, [](const sim::SmbiosStructure& s) {
        return s.type == 0 || s.type == 2 || s.type == 11 || s.type == 17;
    });
    ProbeRig rig(std::move(state));
    // The missing parts come back as error codes, not as NotFound; SYSTEM gets its own code, while
    // the other three give kTypeNotFound.
    EXPECT_EQ(rig.probe({"SYSTEM", "CS24"}).code, ErrorCode::kSmbiosInfoFailed);
    EXPECT_EQ(rig.probe({"HWID", "CS2400"}).code, ErrorCode::kTypeNotFound);
    EXPECT_EQ(rig.probe({"DIMM", "1"}).code, ErrorCode::kTypeNotFound);
    EXPECT_EQ(rig.probe({"BOARD_ID", "CS2400BB"}).code, ErrorCode::kTypeNotFound);
    EXPECT_EQ(rig.probe({"PROCESSOR", "1"}).result, ProbeResult::Found);
}

TEST(ProbePlatforms, NoSmbiosTableFindsNothing) {
    sim::MachineState state;
    ASSERT_TRUE(sim::makePreset("server", state));
    // Only the presence flag is cleared; the structures stay in the state, so the outcome below
    // comes from the flag alone.
    state.smbios.present = false;
    ProbeRig rig(std::move(state));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"SYSTEM", "CS24"},
                                               {"HWID", "CS2400"},
                                               {"DIMM", "1"},
                                               {"BOARD_ID", "CS2400BB"},
                                               {"PROCESSOR", "1"},
                                               {"PROCESSOR", "1", "B3", "06", "F7"}}) {
        SCOPED_TRACE(args[0]);
        const ProbeOutcome outcome = rig.probe(args);
        // Unlike missing parts, an absent table is no error: every probe, both PROCESSOR forms
        // too, succeeds with NotFound and prints the message followed by kWipe.
        EXPECT_EQ(outcome.code, ErrorCode::kSuccess);
        EXPECT_EQ(outcome.result, ProbeResult::NotFound);
        EXPECT_EQ(outcome.out, "Unable to locate the SM BIOS table information\n" + kWipe);
    }
}

} // namespace
} // namespace pellam::test
