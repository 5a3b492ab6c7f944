// --json: the four displays and the three programming modes run, every
// other mode and the settings that would write or ask something besides the
// JSON are refused before any operation is called.
#include "cli_rig.h"

#include <nlohmann/json.hpp>

namespace pellam::test {
namespace {

TEST(JsonMode, OnlyTheDisplaysAndProgrammingRunWithJson) {
    const struct {
        Board board;
        std::vector<std::string> args;
        const char* call; // null: refused
    } cases[] = {
        {Board::Kcs, {"/D", "FRU"}, "fruDisplay"},
        {Board::Kcs, {"/D", "SDR"}, "sdrDisplay"},
        {Board::Kcs, {"/D", "SMB"}, "smbiosFromBios"},
        {Board::Kcs, {"/TST", "/D", "SDR"}, "sdrDisplay"},
        {Board::Mbmc, {"/D", "TBL", "0100", "0010"}, "tableDisplay"},
        {Board::Kcs, {}, nullptr},
        {Board::Kcs, {"/?"}, nullptr},
        {Board::Kcs, {"/D", "ERR"}, nullptr},
        {Board::Kcs, {"/UN"}, nullptr},
        {Board::Kcs, {"/CFG", "run.cfg"}, "scriptRun"},
        {Board::Kcs, {"/SDR", "board.sdr"}, "sdrProgram"},
        {Board::Kcs, {"/FRU", "board.fru"}, "fruProgram"},
        {Board::Kcs, {"/P", "/CFG", "run.cfg"}, nullptr},
        {Board::Kcs, {"/S", "saved.sdr", "/D", "SDR"}, nullptr},
        {Board::Kcs, {"/D", "FRU", "/P"}, nullptr},
        {Board::Kcs, {"/DMP", "/D", "FRU"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CliRig cli(c.board);
        StringSink json;
        cli.rig.run.json = &json;
        for (const char* name : {"run.cfg", "board.sdr", "board.fru"})
            cli.putFile(name);
        const int exit = cli.run(c.args);
        if (c.call != nullptr) {
            EXPECT_EQ(exit, 0);
            EXPECT_EQ(cli.calls, std::vector<std::string>{c.call});
            // A programming run ends with its result object; the displays'
            // JSON is their own (the fakes write none).
            const bool programming = c.args.back().find('.') != std::string::npos;
            if (programming) {
                const auto result = nlohmann::json::parse(json.text());
                EXPECT_EQ(result["result"]["exit_code"], 0);
                EXPECT_TRUE(result["result"]["message"].is_null());
                EXPECT_EQ(json.text().back(), '\n');
            } else {
                EXPECT_EQ(json.text(), "");
            }
            continue;
        }
        EXPECT_EQ(exit, 2);
        EXPECT_TRUE(cli.calls.empty());
        EXPECT_EQ(json.text(), "");
        EXPECT_NE(cli.output.find("pellam: --json goes with /D FRU, /D SDR, /D SMB, /D TBL, /FRU, "
                                  "/SDR and /CFG only, without /S, /P and /DMP\n"),
                  std::string::npos);
        EXPECT_NE(cli.output.find(errorLine(ErrorCode::kInvalidCommandLine)), std::string::npos);
    }
}

} // namespace
} // namespace pellam::test
