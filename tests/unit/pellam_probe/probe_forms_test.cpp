// Every PROBE form on the server preset: arguments -> code, probe result,
// flags added.
#include "probe_rig.h"

namespace pellam::test {
namespace {

constexpr ProbeResult kFound = ProbeResult::Found;
constexpr ProbeResult kNot = ProbeResult::NotFound;
constexpr ProbeResult kNone = ProbeResult::None;

// flags defaults to empty, so a case without flags asserts that the probe adds none.
struct Case {
    std::vector<std::string> args;
    ErrorCode code;
    ProbeResult result;
    std::vector<std::string> flags = {};
};

// Each argument is bracketed so that empty ones stay visible: {"BMCCONFIG", "", "CS2400"} gives
// "[BMCCONFIG][][CS2400]".
std::string nameOf(const Case& c) {
    std::string name;
    for (const std::string& arg : c.args)
        name += "[" + arg + "]";
    return name;
}

void runCases(std::string_view preset, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(preset) + " PROBE " + nameOf(c));
        // Each case gets a fresh rig, so flags and fault state cannot carry over from one case to
        // the next.
        ProbeRig rig(preset);
        const ProbeOutcome outcome = rig.probe(c.args);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.flags, c.flags);
        // Every form, including failing ones, must leave the probe's quiet mode off.
        EXPECT_FALSE(rig.run().probeQuiet.on());
    }
}

const ErrorCode kOk = ErrorCode::kSuccess;

TEST(ProbeForms, OneArgument) {
    // The form name is matched without regard to case, and GPIO_STATE and IMBDEVICE each need at
    // least one more argument.
    runCases("server", {
                           {{"BMC_TYPE"}, kOk, kFound, {"BMC_TORVALE"}},
                           {{"bmc_type"}, kOk, kFound, {"BMC_TORVALE"}},
                           {{"ZEPH_TYPE"}, kOk, kNot},
                           {{"Q210B_SYS"}, kOk, kFound},
                           {{"GPIO_STATE"}, ErrorCode::kBadScriptArgument, kNone},
                           {{"IMBDEVICE"}, ErrorCode::kBadScriptArgument, kNone},
                       });
}

TEST(ProbeForms, SmbiosQueries) {
    // SYSTEM ignores case while HWID keeps it. GPIO_STATE returns kSuccess with no probe result at
    // all.
    runCases("server", {
                           {{"SYSTEM", "CS24"}, kOk, kFound},
                           {{"system", "cs24"}, kOk, kFound},
                           {{"SYSTEM", "CS24.86B"}, kOk, kNot}, // compared with the cut text
                           {{"SYSTEM", "CS25"}, kOk, kNot},
                           {{"SYSTEM", "ABC"}, ErrorCode::kBaseboardIdLength, kNone},
                           {{"HWID", "CS2400"}, kOk, kFound},
                           {{"HWID", "cs2400"}, kOk, kNot}, // OEM strings keep their case
                           {{"HWID", "CS2400-R2"}, kOk, kNot},
                           {{"DIMM", "1024"}, kOk, kFound},
                           {{"DIMM", "1025"}, kOk, kNot},
                           {{"DIMM", "0"}, kOk, kFound},
                           {{"DIMM", "4G"}, ErrorCode::kBadScriptArgument, kNone},
                           {{"BOARD_ID", "cs2400bb"}, kOk, kFound},
                           {{"BOARD_ID", "CS1200BB"}, kOk, kNot},
                           {{"GPIO_STATE", "01"}, kOk, kNone},
                       });
}

// Tags: bits 11-4 of the processor ID, and the 32-bit value at offset 1Ah
// in decimal (here the L1 and L2 cache handles).
TEST(ProbeForms, Processors) {
    // 117507840 is 07010700h and 117704451 is 07040703h; each packs two 16-bit values.
    const std::vector<std::string> first = {"P1_6F", "P1_117507840"};
    const std::vector<std::string> second = {"P2_6F", "P2_117704451"};
    // PROCESSOR counts from 1 and SLOT2CPU from 0, so SLOT2CPU 0 gives the same tags as PROCESSOR
    // 1. The three hex values that may follow must match the processor, with the 00h patterns the
    // cases list.
    runCases("server",
             {
                 {{"PROCESSOR", "1"}, kOk, kFound, first},
                 {{"PROCESSOR", "2"}, kOk, kFound, second},
                 {{"PROCESSOR", "3"}, kOk, kNot},
                 {{"PROCESSOR", "0"}, ErrorCode::kInvalidProcessorNumber, kNone},
                 {{"PROCESSOR", "9"}, ErrorCode::kInvalidProcessorNumber, kNone},
                 {{"PROCESSOR", "10"}, ErrorCode::kInvalidProcessorNumber, kNone},
                 {{"PROCESSOR", "X"}, ErrorCode::kInvalidProcessorNumber, kNone},
                 {{"SLOT2CPU", "0"}, kOk, kFound, first},
                 {{"SLOT2CPU", "1"}, kOk, kFound, second},
                 {{"SLOT2CPU", "7"}, kOk, kNot},
                 {{"SLOT2CPU", "8"}, ErrorCode::kInvalidSlot2CpuNumber, kNone},
                 {{"PROCESSOR", "1", "B3", "06", "F7"}, kOk, kFound, first},
                 {{"PROCESSOR", "2", "b3", "6", "f7"}, kOk, kFound, second},
                 {{"PROCESSOR", "1", "B4", "06", "F7"}, kOk, kNot},
                 {{"PROCESSOR", "1", "B3", "07", "F7"}, kOk, kNot},
                 {{"PROCESSOR", "1", "B3", "06", "F6"}, kOk, kNot},
                 {{"PROCESSOR", "1", "00", "06", "00"}, kOk, kFound, first},
                 {{"PROCESSOR", "1", "00", "00", "F7"}, kOk, kFound, first},
                 {{"PROCESSOR", "1", "B3", "00", "00"}, kOk, kNot},
                 {{"PROCESSOR", "3", "00", "06", "00"}, kOk, kNot},
                 {{"PROCESSOR", "9", "B3", "06", "F7"}, ErrorCode::kInvalidProcessorNumber, kNone},
                 {{"PROCESSOR", "1", "B3", "06", "XYZ"}, ErrorCode::kBadScriptArgument, kNone},
             });
}

TEST(ProbeForms, FruHeaders) {
    // In the three-argument form, bus FFh means the BMC itself, so only 20h is accepted there, and
    // an odd address is rejected first.
    runCases("server",
             {
                 {{"IMBDEVICE", "00"}, kOk, kFound},
                 {{"IMBDEVICE", "01"}, kOk, kNot},
                 {{"IMBDEVICE", "XY"}, ErrorCode::kInvalidDeviceId, kNone},
                 {{"DS1624S", "00"}, ErrorCode::kBadScriptArgument, kNone},
                 // Three arguments: type, bus, address.
                 {{"IMBDEVICE", "00", "C0"}, kOk, kFound}, // the backplane's FRU
                 {{"IMBDEVICE", "00", "C2"}, kOk, kNot},
                 {{"IMBDEVICE", "FF", "20"}, kOk, kFound},
                 {{"IMBDEVICE", "FF", "22"}, ErrorCode::kInvalidBmcAddress, kNone},
                 {{"IMBDEVICE", "FF", "21"}, ErrorCode::kOddDeviceAddress, kNone},
                 {{"IMBDEVICE", "FE", "22"}, ErrorCode::kInvalidBmcAddress, kNone},
                 {{"IMBDEVICE", "GG", "20"}, ErrorCode::kBadScriptArgument, kNone},
                 {{"SLOT2CPU", "FF", "20"}, ErrorCode::kBadScriptArgument, kNone},
                 {{"NOTATYPE", "FF", "20"}, ErrorCode::kBadScriptArgument, kNone},
                 {{"AT24C02", "03", "A2"}, kOk, kNot}, // nothing answers there
                 // Four: type, LUN, bus, address; only bus FFh is the BMC's own.
                 {{"IMBDEVICE", "00", "FE", "22"}, kOk, kFound},
                 {{"IMBDEVICE", "00", "00", "C0"}, kOk, kFound},
                 // A wrong LUN, bus or address is the result, the read still runs.
                 {{"IMBDEVICE", "04", "FF", "20"}, ErrorCode::kInvalidLun, kFound},
                 {{"IMBDEVICE", "00", "FF", "22"}, ErrorCode::kInvalidBmcAddress, kFound},
                 {{"IMBDEVICE", "00", "ZZ", "C0"}, ErrorCode::kInvalidBusAddress, kFound},
                 {{"IMBDEVICE", "00", "00", "QQ"}, ErrorCode::kInvalidDeviceAddress, kNot},
                 {{"IMBDEVICE", "00", "00", "C1"}, ErrorCode::kOddDeviceAddress, kNot},
                 {{"PROCESSOR", "00", "FF", "20"}, ErrorCode::kBadScriptArgument, kNone},
                 // Five: type, controller, LUN, bus, address; the first wrong value ends it.
                 {{"IMBDEVICE", "20", "00", "FF", "20"}, kOk, kFound},
                 {{"IMBDEVICE", "20", "00", "00", "C0"}, kOk, kFound},
                 {{"IMBDEVICE", "2X", "00", "FF", "20"}, ErrorCode::kInvalidDevCtrl, kNone},
                 {{"IMBDEVICE", "20", "04", "FF", "20"}, ErrorCode::kInvalidLun, kNone},
                 {{"IMBDEVICE", "20", "00", "ZZ", "20"}, ErrorCode::kInvalidBusAddress, kNone},
                 {{"IMBDEVICE", "20", "00", "FF", "QQ"}, ErrorCode::kInvalidDeviceAddress, kNone},
                 {{"IMBDEVICE", "20", "00", "FF", "21"}, ErrorCode::kOddDeviceAddress, kNone},
                 {{"NOTATYPE", "20", "00", "FF", "20"}, ErrorCode::kBadScriptArgument, kNone},
                 {{"IMBDEVICE", "20", "00", "FE", "22"}, ErrorCode::kInvalidBmcAddress, kNone},
             });
}

TEST(ProbeForms, BmcRequests) {
    // PING and DEVICE_ID accept one-digit and lowercase hex. A DEVICE_ID fourth argument may drop
    // its leading zeros but may not exceed four digits.
    runCases("server",
             {
                 {{"BMCCONFIG", "BOARD", "CS2400"}, kOk, kFound},
                 {{"BMCCONFIG", "BOARD", "CS2500"}, kOk, kNot},
                 // The answer must hold the whole value and nothing more: a
                 // shorter answer names another setting, a longer one too.
                 {{"BMCCONFIG", "BOARD", "CS2400-R2"}, kOk, kNot},
                 {{"BMCCONFIG", "BOARD", "CS24"}, kOk, kNot},
                 {{"BMCCONFIG", "NOSUCHKEY", "CS2400"}, kOk, kNot},
                 {{"BMCCONFIG", "PLATFORMNAMEX", "CALDER"}, kOk, kFound},
                 {{"BMCCONFIG", "", "CS2400"}, kOk, kNot},
                 {{"BMCCONFIG", "BOARD", ""}, kOk, kNot},
                 {{"PING", "03", "A0"}, kOk, kFound},
                 {{"PING", "3", "a0"}, kOk, kFound},
                 {{"PING", "03", "A2"}, kOk, kNot},
                 {{"PING", "15", "D0"}, kOk, kFound},
                 {{"PING", "G3", "A0"}, ErrorCode::kBadScriptArgument, kNone},
                 {{"DEVICE_ID", "00", "C0"}, kOk, kFound},
                 {{"DEVICE_ID", "03", "A0"}, kOk, kFound},
                 {{"DEVICE_ID", "00", "C2"}, kOk, kNot},
                 {{"DEVICE_ID", "00", "C1"}, ErrorCode::kOddDeviceAddress, kNone},
                 {{"DEVICE_ID", "0X", "C0"}, ErrorCode::kBadScriptArgument, kNone},
                 {{"DEVICE_ID", "00", "20", "0021"}, kOk, kFound},
                 {{"DEVICE_ID", "00", "20", "21"}, kOk, kFound},
                 {{"DEVICE_ID", "00", "84", "0021"}, kOk, kFound},
                 {{"DEVICE_ID", "00", "20", "0022"}, kOk, kNot},
                 {{"DEVICE_ID", "00", "C0", "0021"}, kOk, kFound},
                 {{"DEVICE_ID", "00", "C0", "0022"}, kOk, kNot},
                 {{"DEVICE_ID", "00", "C2", "0021"}, kOk, kNot},
                 {{"DEVICE_ID", "00", "20", "00210"}, ErrorCode::kBadScriptArgument, kNone},
             });
}

} // namespace
} // namespace pellam::test
