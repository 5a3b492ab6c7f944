/*
 * Loads the menu-demo.cfg example into the rig's DOS model and runs it through
 * runConfigurationScript once for each key sequence. For each run it checks the return code, the
 * exit override, the console text after the shared menu header, and that every typed key was read.
 */
#include "script_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace pellam {
namespace {

std::string exampleScript() {
    // The examples folder by its absolute path: a compiler cache may make
    // __FILE__ relative to the build directory.
    const auto path = std::filesystem::path(EXAMPLES_DIR) / "menu-demo.cfg";
    // The file is read whole in binary mode. If it cannot be opened the string comes back empty,
    // and the test stops on that with ASSERT_FALSE.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every run prints this header before the text of the chosen branch.
constexpr const char* kMenu = "Loading configuration file: Menu demo\n"
                              "Select the board variant to program:\n"
                              "1. Two-socket board\n"
                              "2. Four-socket board\n"
                              "3. None of these (stop here)\n";

TEST(ExampleScript, MenuDemoRunsWithPipedKeys) {
    const std::string script = exampleScript();
    ASSERT_FALSE(script.empty());
    // Each case gives the typed keys, the expected code and override, and the text expected after
    // kMenu. Choosing 3 ends the run with fromNumber(3) and an override of 3.
    const struct {
        const char* keys;
        ErrorCode result;
        std::uint8_t exitOverride;
        const char* rest;
    } cases[] = {
        {"1y", ErrorCode::kSuccess, 0,
         "Is a redundant power supply fitted? [Y/N]\n"
         "Sensor set for a two-processor board\n"
         "Done. // kept: quoted text is not a comment\n"},
        {"2y", ErrorCode::kSuccess, 0,
         "Is a redundant power supply fitted? [Y/N]\n"
         "Sensor set for a four-processor board\n"
         "  with the second power supply monitored\n"
         "Done. // kept: quoted text is not a comment\n"},
        {"2n", ErrorCode::kSuccess, 0,
         "Is a redundant power supply fitted? [Y/N]\n"
         "Sensor set for a four-processor board\n"
         "Done. // kept: quoted text is not a comment\n"},
        {"3", fromNumber(3), 3, "No board variant chosen: nothing is programmed.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test::ScriptRig s;
        s.rig.dos.put("MENU-DEMO.CFG", script);
        s.rig.keyboard.type(c.keys);
        EXPECT_EQ(runConfigurationScript(s.rig.lib, "MENU-DEMO.CFG", s.hooks), c.result);
        EXPECT_EQ(s.rig.run.exitOverride, c.exitOverride);
        EXPECT_EQ(s.out(), std::string(kMenu) + c.rest);
        // Zero keys left shows that the script read every typed key, including the Y/N answer.
        EXPECT_EQ(s.rig.keyboard.keysLeft(), 0u);
    }
}

} // namespace
} // namespace pellam
