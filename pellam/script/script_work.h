#pragma once

#include "fru/fru_target.h"

#include <list>
#include <string>
#include <vector>

namespace pellam {

// The work a script collects while it is interpreted: plain FRU target
// records and the names of the SDR files to program, handed to the FRU and
// SDR objects once interpretation is over. The script itself never reaches
// the BMC.
class ScriptWork {
  public:
    // Appends a target at the run's defaults and makes it current.
    FruTarget& appendTarget(const RunContext& run) {
        targets_.push_back(defaultFruTarget(run));
        current_ = &targets_.back();
        return *current_;
    }
    // The current target; none before the first is appended.
    FruTarget* currentTarget() { return current_; }
    void setCurrentTarget(FruTarget& target) { current_ = &target; }
    FruTarget* firstTarget() { return targets_.empty() ? nullptr : &targets_.front(); }
    // The targets in the order they were made (a list: targets never move).
    std::list<FruTarget>& targets() { return targets_; }

    // SDR files of the first pass (before the tables and FRU targets) and of
    // the last pass, in script order.
    std::vector<std::string> sdrFirstPass;
    std::vector<std::string> sdrLastPass;

  private:
    std::list<FruTarget> targets_;
    FruTarget* current_ = nullptr;
};

} // namespace pellam
