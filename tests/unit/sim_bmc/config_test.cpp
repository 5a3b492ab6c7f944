/*
 * Requests go in as NetFn/LUN byte, command and data, and each test checks the whole reply or just
 * the completion code. Every Get that answers with data starts with the revision byte 11h. PEF
 * sets are stored in state.pef.parameters by selector, LAN lookups read the state.lan entries, and
 * the OEM query looks up state.oemConfig by the key text that follows the command.
 */
#include "bmc_fixture.h"

// PEF parameters, LAN parameters and the OEM configuration query.
namespace sim::test {
namespace {

using SimBmcConfigTest = BmcFixture;

TEST_F(SimBmcConfigTest, PefParameterRoundTrip) {
    // Set PEF parameter 01h to 0Fh, then get it back with set and block selectors 00h; the answer
    // is 11h followed by the stored byte.
    EXPECT_EQ(send({0x10, 0x12, 0x01, 0x0F}), (Bytes{0x14, 0x12, 0x00}));
    EXPECT_EQ(send({0x10, 0x13, 0x01, 0x00, 0x00}), (Bytes{0x14, 0x13, 0x00, 0x11, 0x0F}));
    // The value is stored under selector 1 without its selector byte.
    EXPECT_EQ(state.pef.parameters[1], (Bytes{0x0F}));
    EXPECT_TRUE(bmc().changed());
}

TEST_F(SimBmcConfigTest, PefTableEntriesAreKeptBySetSelector) {
    // Selector 06h data begins with a set selector, and sets 03h and 04h are kept as separate
    // entries of different lengths.
    const Bytes filter3{0x06, 0x03, 0xC0, 0x01, 0x02, 0x03};
    const Bytes filter4{0x06, 0x04, 0x80, 0x09};
    EXPECT_EQ(ccOf(concat({0x10, 0x12}, filter3)), 0x00);
    EXPECT_EQ(ccOf(concat({0x10, 0x12}, filter4)), 0x00);
    EXPECT_EQ(dataOf({0x10, 0x13, 0x06, 0x03, 0x00}), (Bytes{0x11, 0x03, 0xC0, 0x01, 0x02, 0x03}));
    EXPECT_EQ(dataOf({0x10, 0x13, 0x06, 0x04, 0x00}), (Bytes{0x11, 0x04, 0x80, 0x09}));
    // Set selector 05h was never stored, so it answers 80h.
    EXPECT_EQ(ccOf({0x10, 0x13, 0x06, 0x05, 0x00}), 0x80);
}

TEST_F(SimBmcConfigTest, PefRejections) {
    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t cc;
    } const cases[] = {
        {"number of filters is read-only", {0x10, 0x12, 0x05, 0x10}, 0x82},
        {"reserved selector", {0x10, 0x12, 0x20, 0x00}, 0x80},
        {"no data", {0x10, 0x12, 0x02}, 0xC7},
        {"no selector", {0x10, 0x12}, 0xC7},
        {"never set", {0x10, 0x13, 0x03, 0x00, 0x00}, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.request), (Bytes{0x14, c.request[1], c.cc}));
    }
    // No rejected set, the read-only one included, stores anything or marks a change.
    EXPECT_TRUE(state.pef.parameters.empty());
    EXPECT_FALSE(bmc().changed());
}

TEST_F(SimBmcConfigTest, PefRevisionOnlyAndCapabilities) {
    // Selector 81h has bit 7 set, so only the revision comes back.
    EXPECT_EQ(dataOf({0x10, 0x13, 0x81, 0x00, 0x00}), (Bytes{0x11}));
    EXPECT_EQ(dataOf({0x10, 0x10}), (Bytes{0x51, 0x3F, 0x10}));
}

class SimBmcLanTest : public BmcFixture {
  protected:
    // An entry for channel 1, parameter 03h, with four value bytes.
    void SetUp() override { state.lan.push_back({1, 0x03, {192, 168, 0, 2}}); }
};

// The platform probe takes any answer but CCh as "this board".
TEST_F(SimBmcLanTest, ChannelAndParameterLookups) {
    struct Case {
        const char* what;
        Bytes request;
        Bytes reply;
    } const cases[] = {
        {"IP address",
         {0x30, 0x02, 0x01, 0x03, 0x00, 0x00},
         {0x34, 0x02, 0x00, 0x11, 192, 168, 0, 2}},
        {"revision only", {0x30, 0x02, 0x81, 0x03, 0x00, 0x00}, {0x34, 0x02, 0x00, 0x11}},
        {"unknown parameter", {0x30, 0x02, 0x01, 0xC3, 0x00, 0x00}, {0x34, 0x02, 0x80}},
        {"unknown channel", {0x30, 0x02, 0x03, 0xC3, 0x00, 0x00}, {0x34, 0x02, 0xCC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.request), c.reply);
    }
    // Once channel 3 has an entry, its CCh turns into an answer.
    state.lan.push_back({3, 0xC3, {0x01}});
    EXPECT_EQ(send({0x30, 0x02, 0x03, 0xC3, 0x00, 0x00}), (Bytes{0x34, 0x02, 0x00, 0x11, 0x01}));
}

TEST_F(SimBmcConfigTest, OemConfigQueryAnswersTheStoredValue) {
    state.oemConfig["PLATFORM"] = "ZEPHYR";
    EXPECT_EQ(send({0xC8, 0x10, 'P', 'L', 'A', 'T', 'F', 'O', 'R', 'M'}),
              (Bytes{0xCC, 0x10, 0x00, 'Z', 'E', 'P', 'H', 'Y', 'R'}));
    // A key that is only the start of a stored key answers CBh.
    EXPECT_EQ(send({0xC8, 0x10, 'P', 'L', 'A', 'T'}), (Bytes{0xCC, 0x10, 0xCB}));
    // A request with no key at all is a length error.
    EXPECT_EQ(send({0xC8, 0x10}), (Bytes{0xCC, 0x10, 0xC7}));
    EXPECT_EQ(ccOf(concat({0xC8, 0x10}, Bytes(13, 'A'))), 0xC7); // keys are at most 12
}

} // namespace
} // namespace sim::test
