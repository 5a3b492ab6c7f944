/*
 * Checks that with rig.run.bmc.trace on, the Snd and Rec lines printed by sendRequest and
 * ipmi::masterWriteRead show password bytes as stars, while the bytes actually sent and returned
 * stay unchanged. secretRequestBytes gives one flag per request byte, true where the trace must
 * mask it. showsPasswordByte and stars build the expected text.
 */
#include "bmc/trace_mask.h"
#include "fake_machine.h"
#include "ipmi/master_write_read.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::BmcRig;
using test::Bytes;

const Bytes kPassword = {0x4B, 0x57, 0x42, 0x71, 0x92, 0xA3, 0xB4, 0xC5,
                         0xD6, 0xE7, 0xF8, 0x09, 0x1A, 0x2B, 0x3C, 0x4D};

// True when the password's bytes appear as hex anywhere in the text.
bool showsPasswordByte(const std::string& text) {
    // Looks for each byte from the fourth one on, written as two uppercase hex digits.
    for (std::size_t i = 3; i < kPassword.size(); ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", kPassword[i]);
        if (text.find(hex) != std::string::npos)
            return true;
    }
    return false;
}

// Builds the masked part of a trace line: n star pairs, with the space after each pair or before
// it, matching the two trace layouts compared below.
std::string stars(int n, bool blankAfter) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += blankAfter ? "** " : " **";
    return s;
}

class TraceMaskTest : public ::testing::Test {
  protected:
    // Tracing is on for every test, so each exchange prints its Snd and Rec lines to rig.out.
    void SetUp() override { rig.run.bmc.trace = true; }

    BmcRig rig;
    CProto proto{rig.run};
};

TEST_F(TraceMaskTest, SetUserPasswordDataIsMasked) {
    Bytes request = {0x18, 0x47, 0x01, 0x03};
    request.insert(request.end(), kPassword.begin(), kPassword.end());
    Bytes response(kMessageBufferSize);
    std::uint16_t length = 0;
    EXPECT_EQ(proto.sendRequest(request, response, length), ErrorCode::kSuccess);
    // All 18 bytes after the first two are masked: the two ahead of the password as well as its
    // 16.
    EXPECT_EQ(rig.out.text(), "\nSnd: 18 47 " + stars(18, true) + "\nRec: 1C 47 00 ");
    EXPECT_EQ(rig.bmc.requests.at(0), request); // the BMC still gets the password
}

TEST_F(TraceMaskTest, PasswordWritesToTheMbmcMemoryShowOnlyTheConfigurationByte) {
    Bytes data = {0x3A, 0x00, 0x05};
    data.insert(data.end(), kPassword.begin(), kPassword.end());
    std::uint8_t cc = 0;
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0x00, 0x12, 0, data, 19, cc), 0);
    const std::string text = rig.out.text();
    EXPECT_FALSE(showsPasswordByte(text)) << text;
    // masterWriteRead prints its own lines, with a space before each pair, around sendRequest's
    // lines; both show 3A 00 05 and mask the 16 password bytes.
    EXPECT_EQ(text, "\nSnd:  18 52 12 00 00 3A 00 05" + stars(16, false) +
                        "\nSnd: 18 52 12 00 00 3A 00 05 " + stars(16, true) +
                        "\nRec: 1C 52 00 \nRec:  1C 52 00");
}

TEST_F(TraceMaskTest, OnlyBytesLandingOnThePasswordAreMasked) {
    struct Case {
        std::uint16_t address;
        std::size_t count;
        std::size_t firstSecret; // index among the written data bytes
        std::size_t secretCount;
    };
    // The masked window is 003Bh to 004Ah. A write at 003Ah keeps its first byte, one at 0048h
    // masks three of six, and one at 0030h masks only its twelfth. Writes ending before 003Bh or
    // starting at 004Bh mask nothing.
    for (const Case c : {Case{0x003A, 17, 1, 16}, Case{0x003B, 16, 0, 16}, Case{0x0040, 4, 0, 4},
                         Case{0x0048, 6, 0, 3}, Case{0x0030, 12, 11, 1}, Case{0x0030, 4, 0, 0},
                         Case{0x004B, 2, 0, 0}}) {
        SCOPED_TRACE(c.address);
        Bytes request = {0x18,
                         0x52,
                         0x12,
                         0x00,
                         0x00,
                         static_cast<std::uint8_t>(c.address),
                         static_cast<std::uint8_t>(c.address >> 8)};
        request.resize(request.size() + c.count, 0x11);
        // Indexes 0 to 6 are the header and address, so data byte k of a case is request index 7 +
        // k.
        const std::vector<bool> secret = secretRequestBytes(request);
        for (std::size_t i = 0; i < request.size(); ++i) {
            const bool expected = i >= 7 + c.firstSecret && i < 7 + c.firstSecret + c.secretCount;
            EXPECT_EQ(secret[i], expected) << i;
        }
    }
}

TEST_F(TraceMaskTest, OtherBusesAndCommandsAreShownInFull) {
    // Compared with the masked requests, these change the third byte, the fourth byte or the first
    // byte (28 or 1C instead of 18), and none gets a masked byte.
    for (const Bytes& request : {Bytes{0x18, 0x52, 0x03, 0xA0, 0x00, 0x3A, 0x00, 0x01, 0x02},
                                 Bytes{0x18, 0x52, 0x12, 0x02, 0x00, 0x3C, 0x00, 0x01},
                                 Bytes{0x28, 0x47, 0x01, 0x02}, Bytes{0x1C, 0x47, 0x01, 0x02}}) {
        const auto secret = secretRequestBytes(request);
        EXPECT_EQ(std::count(secret.begin(), secret.end(), true), 0);
    }
}

TEST_F(TraceMaskTest, PasswordsReadBackAreMaskedInTheResponse) {
    // Reading 17 bytes at 003Ah, and the mBMC's OEM password request.
    rig.bmc.respond = [](const Bytes& request) {
        Bytes reply = {static_cast<std::uint8_t>(request[0] + 4), request[1], 0x00};
        if (request[1] == 0x52)
            reply.push_back(0x06);
        reply.insert(reply.end(), kPassword.begin(), kPassword.end());
        return reply;
    };
    Bytes data = {0x3A, 0x00};
    data.resize(17);
    std::uint8_t cc = 0;
    // A read count of 17 returns 1, while 16 goes through and returns 0.
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0x00, 0x12, 17, data, 2, cc), 1); // above 16: refused
    EXPECT_EQ(ipmi::masterWriteRead(proto, 0x00, 0x12, 16, data, 2, cc), 0);
    std::string text = rig.out.take();
    EXPECT_FALSE(showsPasswordByte(text)) << text;
    // The read starts at 003Ah, so its first data byte 06 shows, and the next 15, at 003Bh to
    // 0049h, are masked.
    EXPECT_NE(text.find("1C 52 00 06 " + stars(15, true)), std::string::npos) << text;

    Bytes response(kMessageBufferSize);
    std::uint16_t length = 0;
    EXPECT_EQ(proto.sendRequest(Bytes{0xC0, 0x20, 0x01}, response, length), ErrorCode::kSuccess);
    text = rig.out.take();
    // All 16 data bytes of this answer are masked in the trace, while the response buffer below
    // still holds the real bytes.
    EXPECT_EQ(text, "\nSnd: C0 20 01 \nRec: C4 20 00 " + stars(16, true));
    EXPECT_EQ(Bytes(response.begin() + 3, response.begin() + 19), kPassword);
}

} // namespace
} // namespace pellam
