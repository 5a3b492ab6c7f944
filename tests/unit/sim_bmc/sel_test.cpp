/*
 * Tests the simulated SEL in state.sel. Entries are 16 bytes, with the ID at bytes 0-1 and the
 * type at byte 2, numbered from state.sel.firstId. They are read with 28h 43h, added with 28h 44h
 * and erased with 28h 47h under a reservation from 28h 42h. SetUp stores entries 0100h-0102h and
 * binds the seconds source to `now`. The trailing clock test covers timestamps when no source is
 * bound.
 */
#include "bmc_fixture.h"

namespace sim::test {
namespace {

Bytes selEntry(std::uint16_t id, std::uint8_t type, std::uint8_t fill) {
    Bytes entry(16, fill);
    entry[0] = static_cast<std::uint8_t>(id);
    entry[1] = static_cast<std::uint8_t>(id >> 8);
    entry[2] = type;
    return entry;
}

class SimBmcSelTest : public BmcFixture {
  protected:
    std::uint32_t now = 0x01020304;

    void SetUp() override {
        state.sel.firstId = 0x0100;
        state.sel.entries = {selEntry(0x0100, 0x02, 0xA1), selEntry(0x0101, 0xC1, 0xA2),
                             selEntry(0x0102, 0xE0, 0xA3)};
        bmc().setSecondsSource(clockValue, &now);
    }
    static Bytes getEntry(std::uint16_t reservation, std::uint16_t id, std::uint8_t offset,
                          std::uint8_t count) {
        return {0x28,
                0x43,
                static_cast<std::uint8_t>(reservation),
                static_cast<std::uint8_t>(reservation >> 8),
                static_cast<std::uint8_t>(id),
                static_cast<std::uint8_t>(id >> 8),
                offset,
                count};
    }
    static Bytes clear(std::uint16_t reservation, std::uint8_t action) {
        return {0x28,
                0x47,
                static_cast<std::uint8_t>(reservation),
                static_cast<std::uint8_t>(reservation >> 8),
                'C',
                'L',
                'R',
                action};
    }
    std::uint16_t reserve() {
        const Bytes data = dataOf({0x28, 0x42});
        EXPECT_EQ(data.size(), 2u);
        return data.size() < 2 ? 0 : static_cast<std::uint16_t>(data[0] | data[1] << 8);
    }
    // The viewer's walk: from 0000h until FFFFh, whole entries, no reservation.
    std::vector<Bytes> walk() {
        std::vector<Bytes> entries;
        std::uint16_t id = 0x0000;
        // ID 0000h starts at the first entry and count FFh reads a whole entry, which reservation
        // 0 allows. The cap of 20 ends a looping chain.
        while (id != 0xFFFF && entries.size() < 20) {
            const Bytes data = dataOf(getEntry(0, id, 0, 0xFF));
            // A whole entry answers 18 bytes: the next ID, then the 16 entry bytes.
            if (data.size() != 18)
                break;
            entries.emplace_back(data.begin() + 2, data.end());
            id = static_cast<std::uint16_t>(data[0] | data[1] << 8);
        }
        return entries;
    }
};

TEST_F(SimBmcSelTest, InfoReportsEntriesFreeSpaceAndTimeStamps) {
    state.sel.capacity = 10;
    state.sel.addTimestamp = 0xAABBCCDD;
    state.sel.eraseTimestamp = 0x00000010;
    // Capacity 10 with 3 entries leaves 7 × 16 = 70h bytes, sent as 70h 00h after the count 03h
    // 00h.
    EXPECT_EQ(send({0x28, 0x40}), (Bytes{0x2C, 0x40, 0x00, 0x51, 0x03, 0x00, 0x70, 0x00, 0xDD, 0xCC,
                                         0xBB, 0xAA, 0x10, 0x00, 0x00, 0x00, 0x02}));
}

TEST_F(SimBmcSelTest, ChainFromNonZeroFirstId) {
    EXPECT_EQ(send(getEntry(0, 0x0000, 0, 0xFF)),
              concat({0x2C, 0x43, 0x00, 0x01, 0x01}, state.sel.entries[0]));
    EXPECT_EQ(walk(), state.sel.entries);
    EXPECT_EQ(dataOf(getEntry(0, 0x0102, 0, 0xFF)).at(0), 0xFF);
    EXPECT_EQ(dataOf(getEntry(0, 0x0102, 0, 0xFF)).at(1), 0xFF);
}

TEST_F(SimBmcSelTest, PartialEntryReadNeedsTheReservation) {
    const std::uint16_t reservation = reserve();
    // Next ID 0102h, then bytes 2-4 of entry 0101h: type C1h and two fill bytes.
    EXPECT_EQ(dataOf(getEntry(reservation, 0x0101, 2, 3)), (Bytes{0x02, 0x01, 0xC1, 0xA2, 0xA2}));
    EXPECT_EQ(ccOf(getEntry(0, 0x0101, 2, 3)), 0xC5);
    // Reservation 0 serves only whole reads, and a wrong reservation fails even at offset 0 when
    // the read is partial.
    EXPECT_EQ(ccOf(getEntry(static_cast<std::uint16_t>(reservation + 1), 0x0101, 0, 3)), 0xC5);
}

TEST_F(SimBmcSelTest, GetEntryRejections) {
    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t cc;
    } const cases[] = {
        {"unknown record ID", getEntry(0, 0x0050, 0, 0xFF), 0xCB},
        {"offset past the entry", getEntry(reserve(), 0x0100, 16, 1), 0xC9},
        {"short request", {0x28, 0x43, 0x00, 0x00, 0x00, 0x00, 0x00}, 0xC7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.request), (Bytes{0x2C, 0x43, c.cc}));
    }
    // An empty log has no first entry, so even ID 0000h is refused.
    state.sel.entries.clear();
    EXPECT_EQ(ccOf(getEntry(0, 0x0000, 0, 0xFF)), 0xCB);
}

// Types 02h, C0h and DFh get `now` written least significant byte first into bytes 3-6, while E0h
// and 10h keep the bytes sent. Every add takes the next ID from 0103h, whatever ID it carries, and
// sets addTimestamp.
TEST_F(SimBmcSelTest, AddEntryGivesNextIdAndStampsTimedRecords) {
    struct Case {
        std::uint8_t type;
        bool stamped;
    } const cases[] = {{0x02, true}, {0xC0, true}, {0xDF, true}, {0xE0, false}, {0x10, false}};
    std::uint16_t expectedId = 0x0103;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ++now;
        const Bytes sent = selEntry(0x9999, c.type, 0x55);
        EXPECT_EQ(dataOf(concat({0x28, 0x44}, sent)),
                  (Bytes{static_cast<std::uint8_t>(expectedId),
                         static_cast<std::uint8_t>(expectedId >> 8)}));
        Bytes stored = sent;
        stored[0] = static_cast<std::uint8_t>(expectedId);
        stored[1] = static_cast<std::uint8_t>(expectedId >> 8);
        if (c.stamped)
            for (int i = 0; i < 4; ++i)
                stored[3 + i] = static_cast<std::uint8_t>(now >> (8 * i));
        EXPECT_EQ(state.sel.entries.back(), stored);
        EXPECT_EQ(state.sel.addTimestamp, now);
        ++expectedId;
    }
    EXPECT_TRUE(bmc().changed());
}

TEST_F(SimBmcSelTest, AddEntryToFullLogIsOutOfSpace) {
    // Capacity counts entries, so 3 means the log is already full.
    state.sel.capacity = 3;
    EXPECT_EQ(send(concat({0x28, 0x44}, selEntry(0, 0x02, 0))), (Bytes{0x2C, 0x44, 0xC4}));
    EXPECT_EQ(state.sel.entries.size(), 3u);
}

// After an erase, the first added entry gets firstId, 0100h, and the erase ends the reservation.
TEST_F(SimBmcSelTest, ClearThenFirstAddedEntryGetsFirstId) {
    now = 0x0BADCAFE;
    const std::uint16_t reservation = reserve();
    EXPECT_EQ(send(clear(reservation, 0xAA)), (Bytes{0x2C, 0x47, 0x00, 0x00}));
    EXPECT_EQ(send(clear(reservation, 0x00)), (Bytes{0x2C, 0x47, 0x00, 0x01}));
    EXPECT_TRUE(state.sel.entries.empty());
    EXPECT_EQ(state.sel.eraseTimestamp, now);
    EXPECT_EQ(dataOf({0x28, 0x40}).at(1), 0x00);
    EXPECT_EQ(dataOf(concat({0x28, 0x44}, selEntry(0, 0x02, 0))), (Bytes{0x00, 0x01}));
    // The erase cancelled the reservation.
    EXPECT_EQ(ccOf(clear(reservation, 0xAA)), 0xC5);
    EXPECT_EQ(ccOf(getEntry(reservation, 0x0100, 1, 1)), 0xC5);
}

TEST_F(SimBmcSelTest, ClearRejections) {
    const std::uint16_t reservation = reserve();
    Bytes wrongLetters = clear(reservation, 0xAA);
    wrongLetters[4] = 'c';
    EXPECT_EQ(ccOf(wrongLetters), 0xCC);
    EXPECT_EQ(ccOf(clear(reservation, 0x01)), 0xCC);
    EXPECT_EQ(ccOf(clear(0x0000, 0xAA)), 0xC5);
    EXPECT_EQ(state.sel.entries.size(), 3u);
    EXPECT_FALSE(bmc().changed());
}

TEST_F(SimBmcSelTest, SelTimeComesFromTheSecondsSource) {
    // `now`, 01020304h, comes back least significant byte first.
    EXPECT_EQ(dataOf({0x28, 0x48}), (Bytes{0x04, 0x03, 0x02, 0x01}));
}

TEST_F(SimBmcSelTest, SelAndSdrReservationsAreSeparate) {
    const std::uint16_t sel = reserve();
    dataOf({0x28, 0x22}); // an SDR reservation leaves the SEL one standing
    EXPECT_EQ(ccOf(getEntry(sel, 0x0100, 1, 1)), 0x00);
}

} // namespace
} // namespace sim::test

namespace sim::test {
namespace {

using SimBmcClockTest = BmcFixture;

// With no seconds source, the stamp bytes and addTimestamp stay 0, and the untouched state gives
// the first entry ID 0000h.
TEST_F(SimBmcClockTest, WithoutSecondsSourceTimeStampsAreZero) {
    Bytes entry(16, 0xFF);
    entry[2] = 0x02;
    EXPECT_EQ(dataOf(concat({0x28, 0x44}, entry)), (Bytes{0x00, 0x00}));
    ASSERT_EQ(state.sel.entries.size(), 1u);
    EXPECT_EQ(Bytes(state.sel.entries[0].begin() + 3, state.sel.entries[0].begin() + 7),
              (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(state.sel.addTimestamp, 0u);
}

} // namespace
} // namespace sim::test
