// Reading the whole SEL from the simulated board: the walk, its limits,
// the skip counters, the failures and what they leave in the table.
#include "records.h"
#include "sel_rig.h"

#include <algorithm>

namespace vantrel::test {
namespace {

// Storage command codes, used to count the viewer's requests and to aim fault rules at one
// command.
constexpr std::uint8_t kGetSelInfo = 0x40;
constexpr std::uint8_t kReserveSel = 0x42;
constexpr std::uint8_t kGetSelEntry = 0x43;
constexpr std::uint8_t kClearSel = 0x47;

// The record of `e` as simulated SEL entry bytes.
sim::Bytes entry(const Ev& e) {
    const SelRecordBytes b = bytes(e);
    return sim::Bytes(b.begin(), b.end());
}

// A 16-byte record of any type: ID low byte first, `type` at byte 2, and every other byte 11h. For
// example, typed(3, 0x10) starts 03 00 10.
sim::Bytes typed(std::uint16_t id, std::uint8_t type) {
    sim::Bytes b(16, 0x11);
    b[0] = static_cast<std::uint8_t>(id);
    b[1] = static_cast<std::uint8_t>(id >> 8);
    b[2] = type;
    return b;
}

TEST(SelRead, ThePresetLogDecodesIntoRowsAndDetails) {
    SelRig rig;
    rig.start();
    const auto entries = rig.state.sel.entries.size();
    ASSERT_EQ(rig.readDecoded(), ViewerResult::kOk);
    ASSERT_EQ(rig.model_.shownRows, static_cast<std::int32_t>(entries));
    ASSERT_EQ(rig.model_.rows.size(), entries);
    // details has one slot more than rows; slot i + 1 holds row i, as the rowNumber check below
    // shows.
    ASSERT_EQ(rig.model_.details.size(), entries + 1);
    EXPECT_EQ(rig.model_.info.entries, entries);
    EXPECT_EQ(rig.model_.info.version, 0x51);
    // One Get SEL Info, one Get SEL Entry per record, nothing else.
    EXPECT_EQ(rig.recorder->requests.size(), entries + 1);
    EXPECT_EQ(rig.storageCount(kGetSelInfo), 1);
    EXPECT_EQ(rig.storageCount(kGetSelEntry), static_cast<int>(entries));
    // No Reserve SEL goes out, so the reservation bytes stay zero. The record ID at bytes 4 and 5
    // (counting from 0) steps 0000h, 0001h, and the last byte is FFh.
    EXPECT_EQ(rig.recorder->requests[1],
              (sim::Bytes{0x28, 0x43, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(rig.recorder->requests[2],
              (sim::Bytes{0x28, 0x43, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF}));
    for (std::size_t i = 0; i < entries; ++i) {
        SCOPED_TRACE(i);
        // Each decoded row is 251 characters long and ends in a blank.
        EXPECT_EQ(rig.model_.rows[i].size(), 246u + 5);
        EXPECT_EQ(rig.model_.rows[i].back(), u' ');
        EXPECT_EQ(rig.model_.details[i + 1].rowNumber, static_cast<std::int32_t>(i + 1));
        // The first five characters hold the 1-based row number.
        EXPECT_EQ(std::stoi(rig.row(i).substr(0, 5)), static_cast<int>(i + 1));
    }
    // The first preset event: 9 days, 2 hours and 10 minutes before power-on.
    EXPECT_EQ(rig.row(0).substr(0, 5 + 20 + 27),
              "1    10/24/2026 06:04:05 Event Logging Disabled #02h");
    EXPECT_EQ(rig.detail(1), "Log area reset/cleared - asserted");
    // Memory names come from the board's SMBIOS table.
    const auto found = std::find_if(
        rig.model_.details.begin(), rig.model_.details.end(),
        [](const EventDetail& d) { return narrow(d.description()).starts_with("Memory error: "); });
    ASSERT_NE(found, rig.model_.details.end());
    EXPECT_EQ(narrow(found->description()),
              "Memory error: DIMM_A1 Channel A , group 2, syndrome 05h - asserted");
    // Nothing was written to the transport's console.
    EXPECT_TRUE(rig.console.empty());
}

TEST(SelRead, AnEmptyLogAsksForNoEntry) {
    SelRig rig;
    rig.state.sel.entries.clear();
    rig.start();
    // Stale rows that an empty log must clear.
    rig.model_.rows.assign(3, u"old");
    rig.model_.shownRows = 3;
    EXPECT_EQ(rig.readDecoded(), ViewerResult::kSelEmpty);
    EXPECT_EQ(rig.model_.shownRows, 0);
    EXPECT_TRUE(rig.model_.rows.empty());
    // A log with no entries returns kSelEmpty without a single Get SEL Entry.
    EXPECT_EQ(rig.storageCount(kGetSelEntry), 0);
}

TEST(SelRead, ANearlyFullLogIsReadWhole) {
    SelRig rig;
    sim::fillSel(rig.state.sel, 3000);
    // Capacity equals the entry count, so the log is full and free space reads 0.
    rig.state.sel.capacity = 3000;
    rig.start();
    ASSERT_EQ(rig.readDecoded(), ViewerResult::kOk);
    EXPECT_EQ(rig.model_.shownRows, 3000);
    EXPECT_EQ(rig.model_.info.freeBytes, 0);
    // withFullness turns the kOk of a full read into kSelNearlyFull.
    EXPECT_EQ(withFullness(ViewerResult::kOk, rig.model_.info), ViewerResult::kSelNearlyFull);
    EXPECT_EQ(std::stoi(rig.row(2999).substr(0, 5)), 3000);
    EXPECT_EQ(rig.model_.details[3000].rowNumber, 3000);
}

TEST(SelRead, FullnessOnlyTurnsSuccessIntoNearlyFull) {
    SelInfo info;
    // The boundary lies between 15 and 16 free bytes. Only kOk is turned into kSelNearlyFull; skip
    // and failure results pass through.
    info.freeBytes = 15;
    EXPECT_EQ(withFullness(ViewerResult::kOk, info), ViewerResult::kSelNearlyFull);
    EXPECT_EQ(withFullness(ViewerResult::kSkippedTypes, info), ViewerResult::kSkippedTypes);
    EXPECT_EQ(withFullness(ViewerResult::kSelEntryFailed, info), ViewerResult::kSelEntryFailed);
    info.freeBytes = 16;
    EXPECT_EQ(withFullness(ViewerResult::kOk, info), ViewerResult::kOk);
}

TEST(SelRead, SkippedRecordsAreCountedAndRowsNumberedOn) {
    struct Case {
        const char* what;
        std::vector<sim::Bytes> entries;
        ViewerResult result;
        std::int32_t revisions, types;
        std::uint8_t lastRev, lastType;
    };
    // EvM revisions 03h and 04h are shown, while 05h and 01h are counted; record types 10h, 80h
    // and BFh are counted. lastEvmRev and lastRecordType keep the last skipped value and stay 0
    // when nothing of that kind is skipped.
    const Case cases[] = {
        {"revisions and types",
         {entry({.evmRev = 0x04, .id = 1}), entry({.evmRev = 0x05, .id = 2}), typed(3, 0x10),
          entry({.evmRev = 0x03, .id = 4}), entry({.evmRev = 0x01, .id = 5}), typed(6, 0x80)},
         ViewerResult::kSkippedBoth,
         2,
         2,
         0x01,
         0x80},
        {"revisions only",
         {entry({.evmRev = 0x05, .id = 1}), entry({.id = 2})},
         ViewerResult::kSkippedRevisions,
         1,
         0,
         0x05,
         0},
        {"types only",
         {typed(1, 0x10), entry({.id = 2}), typed(3, 0xBF)},
         ViewerResult::kSkippedTypes,
         0,
         2,
         0,
         0xBF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelRig rig;
        rig.state.sel.entries = c.entries;
        rig.start();
        EXPECT_EQ(rig.readDecoded(), c.result);
        EXPECT_EQ(rig.model_.unsupportedRevisions, c.revisions);
        EXPECT_EQ(rig.model_.unknownTypes, c.types);
        EXPECT_EQ(rig.model_.lastEvmRev, c.lastRev);
        EXPECT_EQ(rig.model_.lastRecordType, c.lastType);
        // In the first case: 6 records - 2 revisions - 2 types = 2 rows.
        const auto shown = static_cast<std::int32_t>(c.entries.size()) - c.revisions - c.types;
        ASSERT_EQ(rig.model_.shownRows, shown);
        // Shown rows are numbered 1, 2 and so on, with no gaps for the skipped records.
        for (std::int32_t i = 0; i < shown; ++i)
            EXPECT_EQ(std::stoi(rig.row(static_cast<std::size_t>(i)).substr(0, 5)), i + 1);
        // A raw read shows every record and counts nothing.
        EXPECT_EQ(rig.readRaw(), ViewerResult::kOk);
        EXPECT_EQ(rig.model_.shownRows, static_cast<std::int32_t>(c.entries.size()));
        // Raw rows are 150 + 5 = 155 characters, narrower than decoded ones.
        EXPECT_EQ(rig.model_.rows[0].size(), 150u + 5);
    }
}

TEST(SelRead, TheWalkEndsAtTheLastRecordOrTheEntryCount) {
    const struct {
        const char* what;
        std::uint16_t reportedEntries;
        std::int32_t rows;
    } cases[] = {{"chain shorter than the count", 10, 7}, {"chain longer than the count", 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelRig rig;
        sim::fillSel(rig.state.sel, 7);
        auto info = storageFault(sim::FaultKind::Answer, kGetSelInfo);
        // Only byte 1, the low byte of the entry count, differs between cases; byte 2 holds its
        // high byte as 0.
        info.answer = {0x51, static_cast<std::uint8_t>(c.reportedEntries),
                       0x00, 0x00,
                       0x10, 0,
                       0,    0,
                       0,    0,
                       0,    0,
                       0,    0x02};
        rig.state.faults.push_back(info);
        rig.start();
        EXPECT_EQ(rig.readDecoded(), ViewerResult::kOk);
        // The walk stops at whichever comes first: the chain's 7 records or the count of 5.
        EXPECT_EQ(rig.model_.shownRows, c.rows);
        EXPECT_EQ(rig.model_.rows.size(), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(rig.storageCount(kGetSelEntry), c.rows);
    }
}

TEST(SelRead, AFirstRecordIdOtherThanZeroIsAccepted) {
    SelRig rig("server2");
    // The server2 preset numbers its first record 0001h.
    ASSERT_EQ(rig.state.sel.firstId, 0x0001);
    rig.start();
    EXPECT_EQ(rig.readDecoded(), ViewerResult::kOk);
    EXPECT_EQ(rig.model_.shownRows, static_cast<std::int32_t>(rig.state.sel.entries.size()));
    EXPECT_EQ(rig.storageCount(kGetSelEntry), rig.model_.shownRows);
}

TEST(SelRead, AReservationTakenByOthersMidReadDoesNotDisturbIt) {
    SelRig rig;
    rig.start();
    int calls = 0;
    // Every tenth progress call, a Reserve SEL reaches the board's model directly, not through the
    // viewer.
    rig.setup.progress = [&](int) {
        // Another program reserves the SEL, cancelling any earlier reservation.
        if (++calls % 10 == 0)
            rig.recorder->model().handle(std::vector<std::uint8_t>{0x28, kReserveSel});
    };
    EXPECT_EQ(rig.readDecoded(), ViewerResult::kOk);
    EXPECT_EQ(rig.model_.shownRows, static_cast<std::int32_t>(rig.state.sel.entries.size()));
    // More than ten calls means at least one reservation was taken during the read.
    EXPECT_GT(calls, 10);
}

TEST(SelRead, ProgressMovesToHundredPercent) {
    SelRig rig;
    sim::fillSel(rig.state.sel, 4);
    rig.start();
    std::vector<int> seen;
    rig.setup.progress = [&](int percent) { seen.push_back(percent); };
    EXPECT_EQ(rig.readRaw(), ViewerResult::kOk);
    // With four entries, progress after each one is the share read so far: 1/4 = 25 up to 4/4 =
    // 100.
    EXPECT_EQ(seen, (std::vector<int>{25, 50, 75, 100}));
}

TEST(SelRead, EntryFailuresKeepTheRowsReadSoFar) {
    const struct {
        const char* what;
        sim::FaultKind kind;
        ViewerResult result;
    } cases[] = {
        {"reservation cancelled", sim::FaultKind::CompletionCode, ViewerResult::kSelEntryLength},
        {"short response", sim::FaultKind::ShortReply, ViewerResult::kSelEntryLength},
        {"no answer", sim::FaultKind::NoAnswer, ViewerResult::kSelEntryFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelRig rig;
        auto rule = storageFault(c.kind, kGetSelEntry);
        // Both fields are set in every case. skip = 3 lets the first three Get SEL Entry requests
        // through, so the fourth fails.
        rule.cc = 0xC5;
        rule.length = 10;
        rule.skip = 3;
        rig.state.faults.push_back(rule);
        rig.start();
        bool rebuilt = false;
        // Records the decoded flag the read passes when it rebuilds the table after the failure.
        rig.setup.rebuildTable = [&](bool decoded) {
            rebuilt = decoded;
            return ViewerResult::kOk;
        };
        EXPECT_EQ(rig.readDecoded(), c.result);
        EXPECT_TRUE(rebuilt);
        // The three rows read before the failure stay, with their details.
        EXPECT_EQ(rig.model_.shownRows, 3);
        EXPECT_EQ(rig.model_.rows.size(), 3u);
        EXPECT_EQ(rig.detail(3).empty(), false);
        // The board's log is untouched.
        EXPECT_EQ(rig.state.sel.entries.size(), SelRig().state.sel.entries.size());
    }
}

TEST(SelRead, InfoFailuresEmptyTheTable) {
    const struct {
        sim::FaultKind kind;
        ViewerResult result;
    } cases[] = {
        {sim::FaultKind::NoAnswer, ViewerResult::kSelInfoFailed},
        {sim::FaultKind::CompletionCode, ViewerResult::kSelInfoLength},
        {sim::FaultKind::LongReply, ViewerResult::kSelInfoLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(code(c.result));
        SelRig rig;
        auto rule = storageFault(c.kind, kGetSelInfo);
        rule.length = 1;
        rig.state.faults.push_back(rule);
        rig.start();
        rig.model_.rows.assign(2, u"old");
        rig.model_.shownRows = 2;
        // The read fails at Get SEL Info, clears the stale rows and asks for no entry.
        EXPECT_EQ(rig.readRaw(), c.result);
        EXPECT_EQ(rig.model_.shownRows, 0);
        EXPECT_TRUE(rig.model_.rows.empty());
        EXPECT_EQ(rig.storageCount(kGetSelEntry), 0);
    }
}

TEST(SelRead, ATableThatCannotBeRebuiltWins) {
    SelRig rig;
    auto rule = storageFault(sim::FaultKind::NoAnswer, kGetSelEntry);
    // Two entries are read, then the third request goes unanswered.
    rule.skip = 2;
    rig.state.faults.push_back(rule);
    rig.start();
    rig.setup.rebuildTable = [](bool) { return ViewerResult::kListFailed; };
    // The rebuild's kListFailed replaces the kSelEntryFailed of the read.
    EXPECT_EQ(rig.readDecoded(), ViewerResult::kListFailed);
    EXPECT_EQ(rig.model_.shownRows, 2);
}

// The answer of a BMC that always gives record `recordId` with next ID `next`.
sim::FaultRule fixedEntry(std::uint16_t next, const sim::Bytes& record, std::uint32_t skip) {
    auto rule = storageFault(sim::FaultKind::Answer, kGetSelEntry);
    rule.answer.reserve(2 + record.size());
    // The answer is the next record ID, low byte first, followed by the record bytes.
    rule.answer.push_back(static_cast<std::uint8_t>(next));
    rule.answer.push_back(static_cast<std::uint8_t>(next >> 8));
    for (const std::uint8_t byte : record)
        rule.answer.push_back(byte);
    rule.skip = skip;
    return rule;
}

TEST(SelRead, ABmcThatRepeatsAnotherRecordForeverIsGivenUp) {
    SelRig rig;
    // With skip 1, the first entry is read normally; every later request gets record 1234h with
    // next ID 0005h.
    rig.state.faults.push_back(fixedEntry(0x0005, entry({.id = 0x1234}), 1));
    rig.start();
    EXPECT_EQ(rig.readDecoded(), ViewerResult::kSelEntryFailed);
    EXPECT_EQ(rig.model_.shownRows, 1);
    // One good entry, one answer with the wrong record, then kEntryRepeatLimit retries of the same
    // request before the read gives up.
    EXPECT_EQ(rig.storageCount(kGetSelEntry), 1 + 1 + SelAccess::kEntryRepeatLimit);
    // Every repeat asked for the same record.
    EXPECT_EQ(rig.recorder->requests.back(),
              rig.recorder->requests[rig.recorder->requests.size() - 2]);
}

TEST(SelRead, ARecordRepeatedAFewTimesIsReadOnce) {
    SelRig rig;
    auto rule = fixedEntry(0x0005, entry({.id = 0x1234}), 1);
    // With times 3, only three wrong answers are given, after which the board answers normally.
    rule.times = 3;
    rig.state.faults.push_back(rule);
    rig.start();
    EXPECT_EQ(rig.readDecoded(), ViewerResult::kOk);
    EXPECT_EQ(rig.model_.shownRows, static_cast<std::int32_t>(rig.state.sel.entries.size()));
    // Each wrong answer costs one extra request; the record is still read once.
    EXPECT_EQ(rig.storageCount(kGetSelEntry), rig.model_.shownRows + 3);
}

TEST(SelRead, NextRecordIdsThatLeadBackEndTheWalk) {
    SelRig rig;
    // Every record is of an unknown type and names itself as the next one:
    // none counts toward the entry count, so only the loop check ends it.
    rig.state.faults.push_back(fixedEntry(0x0001, typed(0x0001, 0x10), 0));
    rig.start();
    // The only answer names its own ID 0001h as the next record, so the walk stops after one
    // request with nothing shown.
    EXPECT_EQ(rig.readDecoded(), ViewerResult::kSkippedTypes);
    EXPECT_EQ(rig.model_.shownRows, 0);
    EXPECT_EQ(rig.storageCount(kGetSelEntry), 1);

    SelRig chain;
    // The third record reuses ID 0000h, so after 0007h the chain leads back to a record already
    // read and the walk stops after two requests.
    chain.state.sel.entries = {typed(0x0000, 0x10), typed(0x0007, 0x10), typed(0x0000, 0x10)};
    chain.start();
    EXPECT_EQ(chain.readDecoded(), ViewerResult::kSkippedTypes);
    EXPECT_EQ(chain.storageCount(kGetSelEntry), 2);
}

TEST(SelClear, ClearsAndPollsUntilDone) {
    SelRig rig;
    rig.start();
    EXPECT_EQ(rig.access->clearSel(), ViewerResult::kOk);
    EXPECT_TRUE(rig.state.sel.entries.empty());
    // Reserve SEL, the clear that starts the erase, and one status poll.
    ASSERT_EQ(rig.recorder->requests.size(), 3u);
    EXPECT_EQ(rig.recorder->requests[0], (sim::Bytes{0x28, kReserveSel}));
    const sim::Bytes& initiate = rig.recorder->requests[1];
    EXPECT_EQ(sim::Bytes(initiate.begin() + 4, initiate.end()), (sim::Bytes{'C', 'L', 'R', 0xAA}));
    // Both clear requests carry the same reservation ID in bytes 2 and 3, low byte first. The poll
    // ends in 00h where the initiate ends in AAh.
    EXPECT_EQ(initiate[2] | initiate[3] << 8,
              rig.recorder->requests[2][2] | rig.recorder->requests[2][3] << 8);
    EXPECT_EQ(rig.recorder->requests[2].back(), 0x00);
}

TEST(SelClear, AnEraseCompletedAtOnceIsNotPolled) {
    SelRig rig;
    auto rule = storageFault(sim::FaultKind::Answer, kClearSel);
    // An answer of 01h to the clear ends it without a poll.
    rule.answer = {0x01};
    rig.state.faults.push_back(rule);
    rig.start();
    EXPECT_EQ(rig.access->clearSel(), ViewerResult::kOk);
    EXPECT_EQ(rig.storageCount(kClearSel), 1);
}

TEST(SelClear, AnEraseThatNeverCompletesIsGivenUp) {
    SelRig rig;
    auto rule = storageFault(sim::FaultKind::Answer, kClearSel);
    // Every clear answers 00h, so the initiate is followed by kClearPollLimit polls, taking at
    // least kClearPollLimit × kClearPollDelayMs on the simulated clock.
    rule.answer = {0x00};
    rig.state.faults.push_back(rule);
    rig.start();
    const auto before = rig.machine->clock().millis();
    EXPECT_EQ(rig.access->clearSel(), ViewerResult::kClearSelFailed);
    EXPECT_EQ(rig.storageCount(kClearSel), 1 + SelAccess::kClearPollLimit);
    EXPECT_GE(rig.machine->clock().millis() - before,
              std::uint64_t{SelAccess::kClearPollLimit} * SelAccess::kClearPollDelayMs);
    EXPECT_FALSE(rig.state.sel.entries.empty());
}

TEST(SelClear, FailuresHaveTheirCodesAndKeepTheLog) {
    const struct {
        const char* what;
        sim::FaultKind kind;
        std::uint8_t command;
        std::uint32_t skip;
        ViewerResult result;
    } cases[] = {
        {"reserve not answered", sim::FaultKind::NoAnswer, kReserveSel, 0,
         ViewerResult::kReserveSelFailed},
        {"reserve rejected", sim::FaultKind::CompletionCode, kReserveSel, 0,
         ViewerResult::kReserveSelLength},
        {"clear not answered", sim::FaultKind::NoAnswer, kClearSel, 0,
         ViewerResult::kClearSelFailed},
        {"clear rejected", sim::FaultKind::CompletionCode, kClearSel, 0,
         ViewerResult::kClearSelLength},
        {"status poll rejected", sim::FaultKind::CompletionCode, kClearSel, 1,
         ViewerResult::kClearSelLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelRig rig;
        auto rule = storageFault(c.kind, c.command);
        rule.skip = c.skip;
        rig.state.faults.push_back(rule);
        rig.start();
        const auto entries = rig.state.sel.entries.size();
        EXPECT_EQ(rig.access->clearSel(), c.result);
        // The log is checked to be whole only when the fault hits the first request of its
        // command.
        if (c.skip == 0) {
            EXPECT_EQ(rig.state.sel.entries.size(), entries);
        }
    }
}

} // namespace
} // namespace vantrel::test
