/*
 * Tests the simulated SDR repository in state.sdr. Records are read in pieces with 28h 23h under a
 * reservation taken with 28h 22h. They are added whole with 28h 24h or in pieces with 28h 25h,
 * erased with 28h 27h, and summed up by 28h 20h. SetUp loads records 0001h, 0002h and 0005h of
 * 35h, 14h and 45h bytes, and binds the seconds source to `now` so that add and erase timestamps
 * can be checked. readChain walks the next-ID chain the way the loader does.
 */
#include "bmc_fixture.h"

namespace sim::test {
namespace {

// A record of `size` bytes: ID, version 51h, type, length of the rest, body.
Bytes sdrRecord(std::uint16_t id, std::uint8_t type, std::size_t size) {
    Bytes record = ramp(size, static_cast<std::uint8_t>(id * 16));
    record[0] = static_cast<std::uint8_t>(id);
    record[1] = static_cast<std::uint8_t>(id >> 8);
    record[2] = 0x51;
    record[3] = type;
    // Byte 4 counts the bytes after the header, so a 35h-byte record carries 30h.
    record[4] = static_cast<std::uint8_t>(size - 5);
    return record;
}

class SimBmcSdrTest : public BmcFixture {
  protected:
    // Seconds value read by the controller through setSecondsSource. Tests set it before an add or
    // erase and compare the stored timestamp with it.
    std::uint32_t now = 0x5F000000;

    void SetUp() override {
        state.sdr.records = {sdrRecord(0x0001, 0x01, 0x35), sdrRecord(0x0002, 0x02, 0x14),
                             sdrRecord(0x0005, 0x12, 0x45)};
        bmc().setSecondsSource(clockValue, &now);
    }
    // A short reply fails the test and yields 0, so the caller can go on.
    std::uint16_t reserve() {
        const Bytes data = dataOf({0x28, 0x22});
        EXPECT_EQ(data.size(), 2u);
        return data.size() < 2 ? 0 : static_cast<std::uint16_t>(data[0] | data[1] << 8);
    }
    static Bytes getSdr(std::uint16_t reservation, std::uint16_t id, std::uint8_t offset,
                        std::uint8_t count) {
        return {0x28,
                0x23,
                static_cast<std::uint8_t>(reservation),
                static_cast<std::uint8_t>(reservation >> 8),
                static_cast<std::uint8_t>(id),
                static_cast<std::uint8_t>(id >> 8),
                offset,
                count};
    }
    static Bytes partialAdd(std::uint16_t reservation, std::uint16_t id, std::uint8_t offset,
                            std::uint8_t progress, const Bytes& bytes) {
        return concat({0x28, 0x25, static_cast<std::uint8_t>(reservation),
                       static_cast<std::uint8_t>(reservation >> 8), static_cast<std::uint8_t>(id),
                       static_cast<std::uint8_t>(id >> 8), offset, progress},
                      bytes);
    }
    static Bytes clear(std::uint16_t reservation, std::uint8_t action) {
        return {0x28,
                0x27,
                static_cast<std::uint8_t>(reservation),
                static_cast<std::uint8_t>(reservation >> 8),
                'C',
                'L',
                'R',
                action};
    }
    // Reads the whole repository as the loader does: header first, then
    // 16-byte pieces, following the next-ID chain to FFFFh.
    std::vector<Bytes> readChain() {
        std::vector<Bytes> records;
        std::uint16_t id = 0x0000;
        // The 16-record cap ends the walk if the chain ever loops.
        while (id != 0xFFFF && records.size() < 16) {
            // A fresh reservation for each record, because a record takes several partial reads.
            const std::uint16_t reservation = reserve();
            const Bytes head = dataOf(getSdr(reservation, id, 0, 5));
            // A 5-byte header read answers 2 next-ID bytes plus 5 record bytes, 7 in all.
            if (head.size() != 7)
                return records;
            Bytes record(head.begin() + 2, head.end());
            // A 35h-byte record, for example, is read as 5 + 16 + 16 + 16 + 5 bytes.
            const std::size_t size = record[4] + 5u;
            while (record.size() < size) {
                const auto count =
                    static_cast<std::uint8_t>(std::min<std::size_t>(16, size - record.size()));
                const Bytes piece = dataOf(
                    getSdr(reservation, id, static_cast<std::uint8_t>(record.size()), count));
                if (piece.size() != count + 2u)
                    return records;
                record.insert(record.end(), piece.begin() + 2, piece.end());
            }
            records.push_back(record);
            // The next ID comes from the header reply and is FFFFh after the last record.
            id = static_cast<std::uint16_t>(head[0] | head[1] << 8);
        }
        return records;
    }
};

TEST_F(SimBmcSdrTest, RepositoryInfoCountsRecordsAndFreeSpace) {
    state.sdr.capacity = 0x0100; // 35h + 14h + 45h = 8Eh bytes used
    state.sdr.addTimestamp = 0x11223344;
    state.sdr.eraseTimestamp = 0x55667788;
    // Free space is 100h - 8Eh = 72h, sent as 72h 00h after the count 03h 00h. Both timestamps
    // follow, least significant byte first.
    EXPECT_EQ(dataOf({0x28, 0x20}), (Bytes{0x51, 0x03, 0x00, 0x72, 0x00, 0x44, 0x33, 0x22, 0x11,
                                           0x88, 0x77, 0x66, 0x55, 0x66}));
}

TEST_F(SimBmcSdrTest, ChainReadReturnsEveryRecordInOrder) {
    EXPECT_EQ(readChain(), state.sdr.records);
}

TEST_F(SimBmcSdrTest, GetSdrGivesNextIdAndTheAskedBytes) {
    // Record 0002h answers with next ID 0005h, then its header: ID, 51h, type 02h and length 0Fh
    // (14h - 5).
    EXPECT_EQ(send(getSdr(0, 0x0002, 0, 5)),
              (Bytes{0x2C, 0x23, 0x00, 0x05, 0x00, 0x02, 0x00, 0x51, 0x02, 0x0F}));
    // ID FFFFh asks for the last record, 0005h, whose next ID is FFFFh.
    const Bytes last = dataOf(getSdr(0, 0xFFFF, 0, 5));
    ASSERT_EQ(last.size(), 7u);
    EXPECT_EQ(last[0] | last[1] << 8, 0xFFFF);
    EXPECT_EQ(last[2], 0x05);
    // Count FFh reads to the end; a count past the end is cut there.
    EXPECT_EQ(dataOf(getSdr(reserve(), 0x0002, 0x10, 0xFF)).size(), 2u + 4u);
    // Record 0002h is 14h bytes long, so only 4 remain from offset 10h whether 8 or FFh bytes are
    // asked for.
    EXPECT_EQ(dataOf(getSdr(reserve(), 0x0002, 0x10, 0x08)).size(), 2u + 4u);
}

// Reserving twice leaves the first reservation stale, and even an offset-0 read with it is
// refused. A reply is 3 header bytes, 2 next-ID bytes and the data, so 27 bytes make 32 and 28
// bytes make 33, one too many.
TEST_F(SimBmcSdrTest, GetSdrRejections) {
    const std::uint16_t old = reserve();
    const std::uint16_t current = reserve();
    ASSERT_NE(old, current);
    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t cc;
    } const cases[] = {
        {"unknown record ID", getSdr(current, 0x0003, 0, 5), 0xCB},
        {"offset past the record", getSdr(current, 0x0002, 0x14, 1), 0xC9},
        {"partial read without reservation", getSdr(0, 0x0001, 5, 16), 0xC5},
        {"superseded reservation", getSdr(old, 0x0001, 5, 16), 0xC5},
        {"superseded reservation at offset 0", getSdr(old, 0x0001, 0, 5), 0xC5},
        {"whole 69-byte record at once", getSdr(current, 0x0005, 0, 0xFF), 0xCA},
        {"28 bytes pass the 32-byte reply", getSdr(current, 0x0005, 0, 28), 0xCA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.request), (Bytes{0x2C, 0x23, c.cc}));
    }
    EXPECT_EQ(dataOf(getSdr(current, 0x0005, 0, 27)).size(), 29u);
}

// Sends a 48-byte record as pieces at offsets 0, 10h and 20h. The first piece goes with ID 0 and
// each later one with the returned ID. The record only appears once the last piece, flagged 1,
// arrives.
TEST_F(SimBmcSdrTest, PartialAddInPiecesThenReadBack) {
    const std::uint16_t reservation = reserve();
    const Bytes record = sdrRecord(0x0000, 0x01, 0x30); // 48 bytes, ID to be given
    Bytes assigned;
    for (std::size_t offset = 0; offset < record.size(); offset += 16) {
        SCOPED_TRACE(offset);
        const std::uint16_t id =
            assigned.empty() ? 0 : static_cast<std::uint16_t>(assigned[0] | assigned[1] << 8);
        const bool last = offset + 16 >= record.size();
        const Bytes piece(record.begin() + static_cast<std::ptrdiff_t>(offset),
                          record.begin() + static_cast<std::ptrdiff_t>(offset + 16));
        const Bytes reply = dataOf(
            partialAdd(reservation, id, static_cast<std::uint8_t>(offset), last ? 1 : 0, piece));
        ASSERT_EQ(reply.size(), 2u);
        if (!assigned.empty()) {
            EXPECT_EQ(reply, assigned);
        }
        assigned = reply;
        EXPECT_EQ(state.sdr.records.size(), last ? 4u : 3u);
    }
    EXPECT_EQ(assigned, (Bytes{0x06, 0x00})); // one above the highest ID in use
    Bytes expected = record;
    // The controller writes its own ID, 0006h, over the 0000h that was sent.
    expected[0] = 0x06;
    const std::vector<Bytes> chain = readChain();
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[3], expected);
    EXPECT_EQ(state.sdr.addTimestamp, now);
    EXPECT_TRUE(bmc().changed());
}

// With an empty repository the first ID is 0001h. A 17-byte record still needs a second, one-byte
// piece flagged 1 before it is stored.
TEST_F(SimBmcSdrTest, SeventeenByteRecordInTwoPieces) {
    state.sdr.records.clear();
    const std::uint16_t reservation = reserve();
    const Bytes record = sdrRecord(0, 0x03, 17);
    EXPECT_EQ(dataOf(partialAdd(reservation, 0, 0, 0, Bytes(record.begin(), record.begin() + 16))),
              (Bytes{0x01, 0x00}));
    EXPECT_TRUE(state.sdr.records.empty());
    EXPECT_EQ(dataOf(partialAdd(reservation, 1, 16, 1, {record[16]})), (Bytes{0x01, 0x00}));
    ASSERT_EQ(state.sdr.records.size(), 1u);
    Bytes expected = record;
    expected[0] = 0x01;
    EXPECT_EQ(state.sdr.records[0], expected);
}

// One 16-byte piece of a 20h-byte record is in progress as ID 0006h, so the next piece must come
// at offset 10h. A final 3-byte piece ends at 13h, short of the 20h the length byte gives. That
// drops the in-progress record, as the next case shows.
TEST_F(SimBmcSdrTest, PartialAddRejections) {
    const std::uint16_t reservation = reserve();
    const Bytes record = sdrRecord(0, 0x01, 0x20);
    const Bytes first(record.begin(), record.begin() + 16);
    ASSERT_EQ(ccOf(partialAdd(reservation, 0, 0, 0, first)), 0x00);
    struct Case {
        const char* what;
        Bytes request;
        std::uint8_t cc;
    } const cases[] = {
        {"reservation", partialAdd(reservation + 1, 6, 16, 0, {1}), 0xC5},
        {"offset not where the record ends", partialAdd(reservation, 6, 15, 0, {1}), 0xCC},
        {"record ID not being added", partialAdd(reservation, 7, 16, 0, {1}), 0xCB},
        {"in-progress byte", partialAdd(reservation, 6, 16, 2, {1}), 0xCC},
        {"length byte disagrees", partialAdd(reservation, 6, 16, 1, {1, 2, 3}), 0x80},
        {"mismatched record is gone", partialAdd(reservation, 6, 19, 0, {1}), 0xCB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.request), (Bytes{0x2C, 0x25, c.cc}));
    }
    EXPECT_EQ(state.sdr.records.size(), 3u);
    EXPECT_FALSE(bmc().changed());
}

TEST_F(SimBmcSdrTest, PartialAddBeyondCapacityIsOutOfSpace) {
    // The capacity is the three records plus 10h bytes, and the new record is 11h bytes, one too
    // many.
    state.sdr.capacity = 0x35 + 0x14 + 0x45 + 0x10;
    const Bytes record = sdrRecord(0, 0x01, 0x11);
    EXPECT_EQ(ccOf(partialAdd(reserve(), 0, 0, 1, record)), 0xC4);
    EXPECT_EQ(state.sdr.records.size(), 3u);
}

TEST_F(SimBmcSdrTest, AddSdrStoresWholeRecord) {
    const Bytes record = sdrRecord(0x7777, 0xC0, 12);
    // The ID 7777h inside the record is ignored, and the record is stored with the next free ID,
    // 0006h.
    EXPECT_EQ(dataOf(concat({0x28, 0x24}, record)), (Bytes{0x06, 0x00}));
    ASSERT_EQ(state.sdr.records.size(), 4u);
    EXPECT_EQ(state.sdr.records[3][0], 0x06);
    EXPECT_EQ(ccOf(concat({0x28, 0x24}, Bytes(record.begin(), record.end() - 1))), 0x80);
}

// Action AAh erases at once, and its reply ends in 00h. A poll with action 00h then ends in 01h.
TEST_F(SimBmcSdrTest, ClearReportsProgressThenCompletion) {
    now = 0x12345678;
    const std::uint16_t reservation = reserve();
    EXPECT_EQ(send(clear(reservation, 0xAA)), (Bytes{0x2C, 0x27, 0x00, 0x00}));
    EXPECT_TRUE(state.sdr.records.empty());
    EXPECT_EQ(state.sdr.eraseTimestamp, now);
    EXPECT_TRUE(bmc().changed());
    // The status poll goes with the reservation that started the erase.
    EXPECT_EQ(send(clear(reservation, 0x00)), (Bytes{0x2C, 0x27, 0x00, 0x01}));
    // With no records, even ID 0000h is not found, and the info count is zero.
    EXPECT_EQ(ccOf(getSdr(0, 0, 0, 5)), 0xCB);
    EXPECT_EQ(dataOf({0x28, 0x20}).at(1), 0x00);
}

// An erase cancels the reservation that ran it, both for adds and for another erase. A new
// reservation works again.
TEST_F(SimBmcSdrTest, ClearCancelsTheReservation) {
    const std::uint16_t reservation = reserve();
    ASSERT_EQ(ccOf(clear(reservation, 0xAA)), 0x00);
    const Bytes record = sdrRecord(0, 0x01, 16);
    EXPECT_EQ(send(partialAdd(reservation, 0, 0, 1, record)), (Bytes{0x2C, 0x25, 0xC5}));
    EXPECT_EQ(ccOf(clear(reservation, 0xAA)), 0xC5);
    const std::uint16_t fresh = reserve();
    EXPECT_EQ(ccOf(partialAdd(fresh, 0, 0, 1, record)), 0x00);
}

// The request must spell C, L, R and give action AAh or 00h under the current reservation. No
// refused request touches the records.
TEST_F(SimBmcSdrTest, ClearRejections) {
    const std::uint16_t reservation = reserve();
    Bytes wrongLetters = clear(reservation, 0xAA);
    wrongLetters[6] = 'X';
    EXPECT_EQ(ccOf(wrongLetters), 0xCC);
    EXPECT_EQ(ccOf(clear(reservation, 0x55)), 0xCC);
    EXPECT_EQ(ccOf(clear(reservation + 1, 0xAA)), 0xC5);
    EXPECT_EQ(ccOf(clear(reservation + 1, 0x00)), 0xC5);
    EXPECT_EQ(state.sdr.records.size(), 3u);
    EXPECT_FALSE(bmc().changed());
}

TEST_F(SimBmcSdrTest, UpdateModeEnterAndExitAnswer) {
    EXPECT_EQ(send({0x28, 0x2A}), (Bytes{0x2C, 0x2A, 0x00}));
    EXPECT_EQ(send({0x28, 0x2B}), (Bytes{0x2C, 0x2B, 0x00}));
}

} // namespace
} // namespace sim::test
