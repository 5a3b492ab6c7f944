/*
 * Collects each target's results plus the run-wide backups and reported lines. open appends a
 * target, activate picks the one that backupMade and reported annotate, and with no active target
 * those calls fill only the run-wide lists.
 */
#include "core/run_record.h"

#include <algorithm>
#include <utility>

namespace pellam {

std::size_t RunRecord::open(TargetKind kind, std::string file) {
    TargetRecord& target = targets_.emplace_back();
    target.kind = kind;
    target.file = std::move(file);
    return targets_.size() - 1;
}

void RunRecord::backupMade(std::string path, std::string name) {
    if (TargetRecord* target = current()) {
        target->backups.push_back(path);
        target->backupNames.push_back(name.empty() ? path : std::move(name));
    }
    backups_.push_back(std::move(path));
}

void RunRecord::reported(const ReportedLine& line) {
    lines_.push_back(line);
    TargetRecord* target = current();
    // Only the first non-warning line while a target is active becomes its error; later lines
    // reach lines_ only.
    if (line.warning || target == nullptr || target->error)
        return;
    target->error = line.code;
    target->errorText = line.text;
}

const ReportedLine* RunRecord::firstError() const {
    const auto found = std::find_if(lines_.begin(), lines_.end(),
                                    [](const ReportedLine& line) { return !line.warning; });
    return found == lines_.end() ? nullptr : &*found;
}

} // namespace pellam
