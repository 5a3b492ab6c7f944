#pragma once

#include "core/prg_error.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace pellam {

// What a programming run (/FRU, /SDR, /CFG) did, target by target: the
// domain code reports here as it goes, and --json writes it at the end
// (run_record_json.h). Nothing here reaches a device or the console.

enum class TargetKind : std::uint8_t { Fru, Sdr, Pef, Table, Mbmc };

// What the run set out to do to the target.
enum class TargetAction : std::uint8_t { Write, Compare, Clear };

// A device compared with its description file, with nothing to write.
enum class Comparison : std::uint8_t { None, Equal, Differ };

// The device put back from its backup after a failed write.
enum class Restore : std::uint8_t { None, Restored, Failed };

// How a FRU device is reached.
struct FruDeviceId {
    std::string nvsType;
    std::uint8_t controller = 0;
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    std::uint8_t deviceId = 0;
    std::uint8_t lun = 0;
};

// One target of the run.
struct TargetRecord {
    TargetKind kind = TargetKind::Fru;
    std::string file;                     // the description file as named; empty: none
    std::optional<FruDeviceId> fru;       // FRU targets
    std::optional<std::uint16_t> address; // a byte of the mini-BMC's memory
    bool mbmc = false;                    // the repository or table is the mini-BMC's
    TargetAction action = TargetAction::Write;
    Comparison compared = Comparison::None;
    std::vector<std::string> areas; // FRU areas written, by name
    std::size_t records = 0;        // SDR, PEF, TBL records written
    bool written = false;
    std::optional<bool> verified; // the read-back after writing
    std::string skipped;          // why nothing was done; empty when something was
    Restore restored = Restore::None;
    std::string backupUsed;               // what the device was restored from
    std::vector<std::string> backups;     // backups made before writing
    std::vector<std::string> backupNames; // the same as the run named them on the console
    std::optional<ErrorCode> error;       // the first error said while the target was worked on
    std::string errorText;
};

// One "Error, ..." or "Warning, ..." line of the run, as printed (without
// its line feed).
struct ReportedLine {
    ErrorCode code = ErrorCode::kSuccess;
    bool warning = false;
    std::string text;
};

class RunRecord {
  public:
    // Appends a target; returns its index (targets never move).
    std::size_t open(TargetKind kind, std::string file);
    TargetRecord& at(std::size_t index) { return targets_[index]; }
    // The target errors are told to, or none.
    void activate(std::optional<std::size_t> index) { active_ = index; }
    std::optional<std::size_t> active() const { return active_; }
    TargetRecord* current() { return active_ ? &targets_[*active_] : nullptr; }

    // A backup file made for the active target: its absolute path, and its
    // name as the run said it (empty: the path).
    void backupMade(std::string path, std::string name = {});
    // Every error and warning line the run printed; the first error goes to
    // the active target too.
    void reported(const ReportedLine& line);

    const std::deque<TargetRecord>& targets() const { return targets_; }
    const std::vector<std::string>& backups() const { return backups_; }
    const std::vector<ReportedLine>& lines() const { return lines_; }
    // The first error line of the run, if any.
    const ReportedLine* firstError() const;

  private:
    std::deque<TargetRecord> targets_;
    std::vector<std::string> backups_;
    std::vector<ReportedLine> lines_;
    std::optional<std::size_t> active_;
};

// Makes `index` the active target for a scope, then puts back the one
// before.
class ActiveTarget {
  public:
    ActiveTarget(RunRecord& record, std::size_t index) : record_(record), before_(record.active()) {
        record_.activate(index);
    }
    ~ActiveTarget() { record_.activate(before_); }
    ActiveTarget(const ActiveTarget&) = delete;
    ActiveTarget& operator=(const ActiveTarget&) = delete;

  private:
    RunRecord& record_;
    std::optional<std::size_t> before_;
};

} // namespace pellam
