/*
 * Loads the example table files into simulated machines: board.tbl goes through CTBLFile into the
 * mBMC's memory, and events.pef goes through CPEFFile into the server's PEF settings. Each case
 * passes a different name list. The checks show that the records those names select change what
 * ends up written, while the untagged parts come out the same.
 */
#include "table_rig.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pellam {
namespace {

using test::Bytes;
using test::MbmcRig;

// Reads the whole file as bytes. A missing file fails the test through EXPECT_TRUE but still
// returns empty text, so the load that follows fails as well.
std::string exampleFile(std::string_view name) {
    // By absolute path: a compiler cache may make __FILE__ relative.
    const std::filesystem::path path =
        std::filesystem::path(EXAMPLES_DIR) / "tables" / std::string(name);
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ExampleTablesTest, TheAccessTableLoadsIntoTheMbmc) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        Bytes at0115; // what follows the two 8-byte records and the first fan (0115h)
    };
    for (const Case& c : {Case{"second fan named", {"FAN2"}, {0x41, 0x02, 0x5C, 0x29, 0x04}},
                          Case{"no names", {}, {0x50, 0x02, 0x5C, 0x20, 0x02}}}) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("mbmc");
        rig.dos.put("BOARD.TBL", exampleFile("board.tbl"));
        rig.start();
        CTBLFile table(rig.lib(), rig.proto());
        ASSERT_EQ(table.programTblFile("BOARD.TBL", c.names), ErrorCode::kSuccess);
        // The first 8 bytes at 0100h come out the same for every name list.
        EXPECT_EQ(rig.memory(0x0100, 8), (Bytes{0x30, 0x01, 0x90, 0x00, 0x01, 0x02, 0x0A, 0x81}));
        EXPECT_EQ(rig.memory(0x0115, 5), c.at0115);
    }
}

TEST(ExampleTablesTest, TheEventFiltersLoadIntoTheServer) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        Bytes policy;
    };
    for (const Case& c : {Case{"rack server", {"SRV1"}, {0x18, 0x11, 0x00}},
                          Case{"workstation", {"WS1"}, {0x18, 0x21, 0x00}}}) {
        SCOPED_TRACE(c.name);
        MbmcRig rig("server");
        rig.dos.put("EVENTS.PEF", exampleFile("events.pef"));
        rig.start();
        CPEFFile pef(rig.lib(), rig.proto());
        ASSERT_EQ(pef.programPefFile("EVENTS.PEF", c.names), ErrorCode::kSuccess);
        // Parameters 1 and 2 and event filter 2 are the same for both names; only the entry keyed
        // {9, 1} depends on the name.
        EXPECT_EQ(rig.state.pef.parameters.at(1), Bytes{0x0F});
        EXPECT_EQ(rig.state.pef.parameters.at(2), Bytes{0x03});
        // Event filter 2: fans (sensor type 04h), lower critical going low.
        EXPECT_EQ(rig.state.pef.sets.at({6, 2}),
                  (Bytes{0x80, 0x01, 0x01, 0x00, 0xFF, 0xFF, 0x20, 0x00, 0xFF, 0x04,
                         0xFF, 0xFF, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
        // Asserting the count first keeps at() from throwing when the entry is missing.
        ASSERT_EQ(rig.state.pef.sets.count({9, 1}), 1u);
        EXPECT_EQ(rig.state.pef.sets.at({9, 1}), c.policy);
    }
}

} // namespace
} // namespace pellam
