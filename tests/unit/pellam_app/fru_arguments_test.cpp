/*
 * Runs command lines through a CliRig and checks how FRU targets and FRU address lists are parsed.
 * For each accepted /D FRU line, the test compares the FruTargetArgs that the fake fruDisplay
 * records, one record per address. Each refused line must exit with its code's exit value, print
 * the banner followed by the code's error line, and call no operation. The /FRU cases check the
 * addresses handed to fruProgram, or the error when the list is refused. words() splits on
 * whitespace and keeps case, so lower-case input is tested as typed.
 */
#include "cli_rig.h"

#include <gtest/gtest.h>
#include <sstream>

namespace pellam::test {
namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// What one FRU display shows: where it reads and the address in the first
// slot.
struct Shown {
    const char* nvsType;
    // The controller and LUN come from the C and L arguments. Without them the board's default
    // controller is used (0x20 on KCS, 0x84 on the mBMC), with LUN 0.
    std::uint8_t controller;
    std::uint8_t lun;
    std::uint8_t deviceId;
    // Without a bus argument the cases expect FF.
    std::uint8_t bus;
    std::vector<std::uint8_t> addresses; // one display per address
};

// In these cases the positional arguments after the type are read by count. One is the device ID;
// two are bus and address; three or more are device ID, bus and then addresses. C and L may come
// in either order before them, e.g. "l03 c84 fe 84" gives LUN 3, controller 0x84, bus FE.
TEST(FruDisplayArguments, AcceptedTargets) {
    struct Case {
        const char* line;
        Board board;
        Shown shown;
    };
    const Case cases[] = {
        {"/D FRU", Board::Kcs, {"IMBDEVICE", 0x20, 0, 0, 0xFF, {0x20}}},
        {"/D FRU /P", Board::Kcs, {"IMBDEVICE", 0x20, 0, 0, 0xFF, {0x20}}},
        {"/D FRU", Board::Mbmc, {"IMBDEVICE", 0x84, 0, 0, 0xFF, {0x84}}},
        {"/D FRU IMBDEVICE C20 L00 FF 20", Board::Kcs, {"IMBDEVICE", 0x20, 0, 0, 0xFF, {0x20}}},
        {"/d fru imbdevice l03 c84 fe 84", Board::Kcs, {"IMBDEVICE", 0x84, 3, 0, 0xFE, {0x84}}},
        {"/D FRU IMBDEVICE 00", Board::Kcs, {"IMBDEVICE", 0x20, 0, 0, 0xFF, {0x20}}},
        {"/D FRU IMBDEVICE 1f", Board::Kcs, {"IMBDEVICE", 0x20, 0, 0x1F, 0xFF, {0x20}}},
        {"/D FRU mbmc_fru 02", Board::Mbmc, {"MBMC_FRU", 0x84, 0, 2, 0xFF, {0x84}}},
        {"/D FRU MBMC_FRU FE 84", Board::Mbmc, {"MBMC_FRU", 0x84, 0, 0, 0xFE, {0x84}}},
        {"/D FRU IMBDEVICE 00 20", Board::Kcs, {"IMBDEVICE", 0x20, 0, 0, 0x00, {0x20}}},
        // A bus that is no hex byte reads as 00h for the BMC's own devices.
        {"/D FRU IMBDEVICE XX A0", Board::Kcs, {"IMBDEVICE", 0x20, 0, 0, 0x00, {0xA0}}},
        {"/D FRU IMBDEVICE C22 07 A0", Board::Kcs, {"IMBDEVICE", 0x22, 0, 0, 0x07, {0xA0}}},
        {"/D FRU AT24C02 03 a0", Board::Kcs, {"AT24C02", 0x20, 0, 0, 0x03, {0xA0}}},
        {"/D FRU DS1624S 00 10 A0 A2 A4",
         Board::Kcs,
         {"DS1624S", 0x20, 0, 0, 0x10, {0xA0, 0xA2, 0xA4}}},
        {"/D FRU DS1624S 05 10 A0", Board::Kcs, {"DS1624S", 0x20, 0, 5, 0x10, {0xA0}}},
        {"/D FRU DS1624S C30 L01 00 10 A0 A2",
         Board::Kcs,
         {"DS1624S", 0x30, 1, 0, 0x10, {0xA0, 0xA2}}},
        // The most the argument list holds: 18.
        {"/D FRU DS1624S 00 10 A0 A2 A4 A6 A8 AA AC AE B0 B2 B4 B6 B8 BA BC BE",
         Board::Kcs,
         {"DS1624S",
          0x20,
          0,
          0,
          0x10,
          {0xA0, 0xA2, 0xA4, 0xA6, 0xA8, 0xAA, 0xAC, 0xAE, 0xB0, 0xB2, 0xB4, 0xB6, 0xB8, 0xBA, 0xBC,
           0xBE}}},
    };
    // Each line runs in a fresh rig on the case's board, so the recorded targets belong to this
    // line only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CliRig cli(c.board);
        EXPECT_EQ(cli.run(words(c.line)), 0) << cli.output;
        // A line with several addresses gives one fruDisplay call per address. Each call holds its
        // own address in the first slot, and the other fields repeat.
        ASSERT_EQ(cli.fruTargets.size(), c.shown.addresses.size());
        for (std::size_t i = 0; i < c.shown.addresses.size(); ++i) {
            const FruTargetArgs& target = cli.fruTargets[i];
            EXPECT_EQ(target.nvsType, c.shown.nvsType);
            EXPECT_EQ(target.controller, c.shown.controller);
            EXPECT_EQ(target.lun, c.shown.lun);
            EXPECT_EQ(target.deviceId, c.shown.deviceId);
            EXPECT_EQ(target.bus, c.shown.bus);
            EXPECT_EQ(target.addresses[0], c.shown.addresses[i]);
        }
    }
}

// Every refused line runs on the default KCS board. A nonzero device ID permits only one address,
// so "01 10 A0 A2" fails while "05 10 A0" is accepted above. L04 and C29 fall outside the accepted
// LUN and controller values.
TEST(FruDisplayArguments, RefusedTargets) {
    using E = ErrorCode;
    const std::pair<const char*, ErrorCode> cases[] = {
        // The C argument takes the front place: FF goes, C20 stays and is
        // not two characters long.
        {"/D FRU IMBDEVICE FF 20 C20", E::kInvalidCommandLine},
        {"/D FRU IMBDEVICE C20 L00", E::kInvalidCommandLine},
        {"/D FRU IMBDEVICE FF 21", E::kInvalidBmcAddress},
        {"/D FRU IMBDEVICE FE 22", E::kInvalidBmcAddress},
        {"/D FRU DS1624S 00 91", E::kOddDeviceAddress},
        {"/D FRU IMBDEVICE 00 21", E::kOddDeviceAddress},
        {"/D FRU PROCESSOR 00", E::kInvalidCommandLine},
        {"/D FRU PEF_TABLE 00", E::kInvalidCommandLine},
        {"/D FRU EEPROM 00", E::kInvalidCommandLine},
        {"/D FRU IMBDEVICE", E::kInvalidCommandLine},
        {"/D FRU IMBDEVICE /P", E::kInvalidCommandLine},
        {"/D FRU IMBDEVICE 1234", E::kInvalidCommandLine},
        {"/D FRU IMBDEVICE FF 0020", E::kInvalidCommandLine},
        {"/D FRU IMBDEVICE F FF 20", E::kInvalidCommandLine},
        {"/D FRU DS1624S 05", E::kInvalidCommandLine}, // no device ID addressing
        {"/D FRU IMBDEVICE ZZ", E::kInvalidDeviceId},
        {"/D FRU DS1624S ZZ 10 A0", E::kInvalidDeviceId},
        {"/D FRU IMBDEVICE 10 20", E::kInvalidBusAddress},
        {"/D FRU MBMC_FRU 00 84", E::kInvalidBusAddress},
        {"/D FRU MBMC_FRU XX 84", E::kInvalidBusAddress},
        {"/D FRU AT24C02 FF A0", E::kInvalidBusAddress},
        {"/D FRU AT24C02 XX A0", E::kInvalidBusAddress},
        {"/D FRU DS1624S 00 10 G0", E::kInvalidDeviceAddress},
        {"/D FRU DS1624S 01 10 A0 A2", E::kOneAddressForDeviceId},
        {"/D FRU IMBDEVICE L00 L01 FF 20", E::kInvalidCommandLine},
        {"/D FRU IMBDEVICE C20 C20 FF 20", E::kInvalidCommandLine},
        {"/D FRU IMBDEVICE L04 FF 20", E::kInvalidLun},
        {"/D FRU IMBDEVICE L10 FF 20", E::kInvalidLun},
        {"/D FRU IMBDEVICE C29 FF 20", E::kInvalidDevCtrl},
        {"/D FRU IMBDEVICE CA0 FF 20", E::kInvalidDevCtrl},
        // 17 addresses after device ID and bus: 19 arguments.
        {"/D FRU DS1624S 00 10 A0 A2 A4 A6 A8 AA AC AE B0 B2 B4 B6 B8 BA BC BE C0",
         E::kTooManyDeviceAddresses},
        {"/D FRU DS1624S C30 L01 00 10 A0 A2 A4 A6 A8 AA AC AE B0 B2 B4 B6 B8 BA BC",
         E::kTooManyDeviceAddresses},
    };
    // The two kTooManyDeviceAddresses lines each hold 19 arguments after the type: 2 + 17
    // addresses, and C30 L01 + 2 + 15 addresses. C and L therefore count toward the limit of 18.
    for (const auto& [line, code] : cases) {
        SCOPED_TRACE(line);
        CliRig cli;
        // exitCodeFor maps the code to the process exit value, and rfind(prefix, 0) == 0 holds
        // only when the output begins with the banner and the error line.
        EXPECT_EQ(cli.run(words(line)), exitCodeFor(code));
        EXPECT_EQ(cli.output.rfind(kBannerText + errorLine(code), 0), 0u) << cli.output;
        EXPECT_TRUE(cli.calls.empty());
    }
}

// Arguments after the FRU target are still read: -p sets pause, and "/S out" becomes the save name
// out.ATE.
TEST(FruDisplayArguments, TheExaminationGoesOnAfterTheLastArgumentTaken) {
    CliRig cli;
    EXPECT_EQ(cli.run(words("/D FRU AT24C02 03 A0 -p /S out")), 0);
    EXPECT_TRUE(cli.rig.run.settings.pause);
    EXPECT_EQ(cli.saveName, "out.ATE");
    EXPECT_EQ(cli.calls, std::vector<std::string>{"fruDisplay"});
}

// With no addresses the single default 0x00 is programmed, and up to 16 addresses are accepted
// while 17 are refused. An explicit 00 is refused despite being the default, and 200 fails for
// having three digits.
TEST(FruAddressList, Cases) {
    using E = ErrorCode;
    struct Case {
        const char* line;
        ErrorCode code;
        std::vector<std::uint8_t> programmed; // when accepted
    };
    const Case cases[] = {
        {"/FRU board.fru", E::kSuccess, {0x00}},
        {"/FRU board.fru 20", E::kSuccess, {0x20}},
        {"/FRU board.fru a0 20 C4", E::kSuccess, {0xA0, 0x20, 0xC4}},
        {"/FRU board.fru 20 /P", E::kSuccess, {0x20}},
        {"/FRU board.fru 20 20", E::kAddressesNotUnique, {}},
        {"/FRU board.fru A1", E::kOddDeviceAddress, {}},
        {"/FRU board.fru 20 A1", E::kOddDeviceAddress, {}},
        // The odd value stands in the first slot, which the evenness check
        // covers, and that check comes last.
        {"/FRU board.fru A1 20", E::kAddressesMustBeEven, {}},
        {"/FRU board.fru 20 00", E::kInvalidCommandLine, {}},
        {"/FRU board.fru 00", E::kInvalidCommandLine, {}},
        {"/FRU board.fru ZZ", E::kBadScriptArgument, {}},
        {"/FRU board.fru 20 ZZ 22", E::kBadScriptArgument, {}},
        {"/FRU board.fru 20 200", E::kInvalidCommandLine, {}},
        {"/FRU board.fru 02 04 06 08 0A 0C 0E 10 12 14 16 18 1A 1C 1E 20",
         E::kSuccess,
         {0x02, 0x04, 0x06, 0x08, 0x0A, 0x0C, 0x0E, 0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C, 0x1E,
          0x20}},
        {"/FRU board.fru 02 04 06 08 0A 0C 0E 10 12 14 16 18 1A 1C 1E 20 22",
         E::kInvalidCommandLine,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CliRig cli;
        // The file is stored as BOARD.FRU while the line names board.fru, yet the name reaches
        // fruProgram as typed.
        cli.putFile("BOARD.FRU");
        EXPECT_EQ(cli.run(words(c.line)), exitCodeFor(c.code));
        if (c.code == E::kSuccess) {
            EXPECT_EQ(cli.addresses, c.programmed);
            EXPECT_EQ(cli.fileName, "board.fru");
            EXPECT_EQ(cli.output, kBannerText); // nothing written, nothing said
        } else {
            EXPECT_EQ(cli.output.rfind(kBannerText + errorLine(c.code), 0), 0u) << cli.output;
            EXPECT_TRUE(cli.calls.empty());
        }
    }
}

// /MA directly after /FRU leaves no file name, so MASTER.FRU is used with the default address
// 0x00, and /MA still switches on the allocation trace.
TEST(FruAddressList, FollowsTheMasterDefaultDirectly) {
    CliRig cli;
    cli.putFile("MASTER.FRU");
    EXPECT_EQ(cli.run(words("/FRU /MA")), 0);
    EXPECT_EQ(cli.fileName, "MASTER.FRU");
    EXPECT_EQ(cli.addresses, std::vector<std::uint8_t>{0x00});
    EXPECT_TRUE(cli.rig.run.settings.allocationTrace);
}

} // namespace
} // namespace pellam::test
