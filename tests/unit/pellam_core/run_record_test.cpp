// The run's record of a programming run and its --json result object: which
// target an error belongs to, and which code and line the result names.
#include "../pellam_input/fake_platform.h"
#include "core/run_record_json.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Rig;

// An error goes to a target only while an ActiveTarget for it is alive, and a target keeps the
// first error it gets. The record as a whole keeps its own first error, from whatever line it
// came.
TEST(RunRecord, TheFirstErrorGoesToTheActiveTargetOnly) {
    Rig rig;
    RunRecord& record = rig.run.record;
    // No target is open yet, so this error lands only in the record's lines and in firstError.
    rig.run.report(ErrorCode::kSdrOpenFailed); // before any target
    const std::size_t fru = record.open(TargetKind::Fru, "BOARD.FRU");
    const std::size_t sdr = record.open(TargetKind::Sdr, "server.sdr");
    {
        const ActiveTarget active(record, fru);
        rig.run.errors.warn(ErrorCode::kFruNameWithoutAreas);
        // This is the first error while fru is active, so it sets fru's error and its errorText.
        rig.run.report(ErrorCode::kEepromWriteFailed);
        {
            const ActiveTarget inner(record, sdr);
            // The inner ActiveTarget makes sdr active, so this error becomes sdr's.
            rig.run.report(ErrorCode::kSdrWriteFailed);
        }
        // Fru already holds kEepromWriteFailed, so this later error does not replace it.
        rig.run.report(ErrorCode::kFruAreaWriteFailed);
    }
    rig.run.report(ErrorCode::kBmcFlashFailed); // after: no target active

    EXPECT_EQ(record.at(fru).error, ErrorCode::kEepromWriteFailed);
    EXPECT_EQ(record.at(fru).errorText, "Error, in writing to EEPROM device");
    EXPECT_EQ(record.at(sdr).error, ErrorCode::kSdrWriteFailed);
    EXPECT_FALSE(record.active());
    ASSERT_EQ(record.lines().size(), 6u);
    EXPECT_TRUE(record.lines()[1].warning);
    EXPECT_EQ(record.lines()[1].text,
              "Warning, a FRU file name was found, but no FRU areas were specified");
    ASSERT_NE(record.firstError(), nullptr);
    EXPECT_EQ(record.firstError()->code, ErrorCode::kSdrOpenFailed);
}

// The result takes its code and message from the final code when that is a real code, even if no
// line ever printed it. For kAlreadyReported it takes them from the first error line printed. With
// no line printed, the message is JSON null. The messages array holds one entry per reported line.
TEST(RunRecordJson, TheResultNamesTheCodeAndTheLineThatSaidIt) {
    const struct {
        const char* what;
        std::vector<ErrorCode> said;
        ErrorCode final;
        int exit;
        int code;
        const char* message; // null: JSON null
    } cases[] = {
        {"success", {}, ErrorCode::kSuccess, 0, 0, nullptr},
        {"final code said",
         {ErrorCode::kSdrMismatch},
         ErrorCode::kSdrMismatch,
         7,
         168,
         "Error, SDR file does not match with what was programmed into memory"},
        {"already reported: the first error line",
         {ErrorCode::kBmcResponseFailed, ErrorCode::kEepromWriteFailed},
         ErrorCode::kAlreadyReported,
         10,
         125,
         "Error, failed to receive BMC response"},
        {"final code never printed",
         {},
         ErrorCode::kHeaderAreaDiffers,
         7,
         154,
         "Error, file and EEPROM header areas must be identical, but are different"},
        {"already reported, nothing printed", {}, ErrorCode::kAlreadyReported, 10, 274, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        for (const ErrorCode code : c.said)
            rig.run.report(code);
        const auto json = runRecordJson(rig.run.record, c.final, c.exit, false);
        EXPECT_EQ(json["result"]["code"], c.code);
        EXPECT_EQ(json["result"]["exit_code"], c.exit);
        if (c.message == nullptr)
            EXPECT_TRUE(json["result"]["message"].is_null());
        else
            EXPECT_EQ(json["result"]["message"], c.message);
        // Only printed lines count as messages, so an unprinted final code adds none.
        EXPECT_EQ(json["messages"].size(), c.said.size());
    }
}

// Each target's JSON object reports what was set on its TargetRecord, and fields a target never
// set read as JSON null.
TEST(RunRecordJson, TargetsSayWhatHappenedToThem) {
    Rig rig;
    RunRecord& record = rig.run.record;
    TargetRecord& fru = record.at(record.open(TargetKind::Fru, "BOARD.FRU"));
    fru.fru = FruDeviceId{"AT24C02", 0x20, 0x03, 0xA0, 0x00, 0x00};
    {
        // Index 0 is the FRU target opened above, so the backup is recorded against it and also
        // appears in the run-wide backups list.
        const ActiveTarget active(record, 0);
        record.backupMade("/b/FRU-1.BIN");
    }
    fru.written = true;
    fru.areas = {"Board Area"};
    // A failed restore still names the backup it tried, which is shown under restored.from.
    fru.restored = Restore::Failed;
    fru.backupUsed = "/b/FRU-1.BIN";
    TargetRecord& sdr = record.at(record.open(TargetKind::Sdr, "server.sdr"));
    sdr.mbmc = true;
    sdr.action = TargetAction::Compare;
    sdr.compared = Comparison::Differ;
    TargetRecord& pef = record.at(record.open(TargetKind::Pef, "events.pef"));
    // A skip reason is kept as given and shown verbatim under skipped.
    pef.skipped = "another_target_failed";

    const auto json = runRecordJson(record, ErrorCode::kSuccess, 0, false);
    ASSERT_EQ(json["targets"].size(), 3u);
    const auto& t0 = json["targets"][0];
    EXPECT_EQ(t0["kind"], "fru");
    EXPECT_EQ(t0["device"]["nvs_type"], "AT24C02");
    EXPECT_EQ(t0["device"]["bus"], 3);
    EXPECT_EQ(t0["device"]["address"], 0xA0);
    EXPECT_TRUE(t0["repository"].is_null());
    EXPECT_TRUE(t0["address"].is_null());
    EXPECT_EQ(t0["action"], "write");
    EXPECT_EQ(t0["restored"]["result"], "failed");
    EXPECT_EQ(t0["restored"]["from"], "/b/FRU-1.BIN");
    EXPECT_EQ(t0["backups"], nlohmann::ordered_json::array({"/b/FRU-1.BIN"}));
    const auto& t1 = json["targets"][1];
    EXPECT_EQ(t1["repository"], "mbmc");
    EXPECT_EQ(t1["action"], "compare");
    EXPECT_EQ(t1["compared"], "differ");
    EXPECT_TRUE(t1["device"].is_null());
    EXPECT_EQ(json["targets"][2]["kind"], "pef");
    EXPECT_EQ(json["targets"][2]["skipped"], "another_target_failed");
    EXPECT_TRUE(json["targets"][2]["compared"].is_null());
    // The FRU target is the only one marked written, and the run reports changed as true.
    EXPECT_EQ(json["changed"], true);
    EXPECT_EQ(json["backups"], nlohmann::ordered_json::array({"/b/FRU-1.BIN"}));
}

} // namespace
} // namespace pellam
