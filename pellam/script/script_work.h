#pragma once

#include "fru/fru_target.h"

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace pellam {

// One SDRNAME line: the file, whether it is only compared with the
// repository, and the pass that programs it.
struct SdrWorkEntry {
    std::string fileName;
    bool compareOnly = false;
    bool firstPass = false; // else the last pass, after the FRU targets
};

// The work a script collects while it is interpreted: plain FRU target
// records and the names of the SDR, table and PEF files, handed to the FRU,
// SDR and table objects once interpretation is over. The script itself
// never reaches the BMC.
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

    // Device addresses FRUADDRESS has set for the current target (0 to 16).
    std::size_t addressCount = 0;
    // The field list FRUFIELD values go to: the list of the last FRUAREA of
    // an information or MultiRecord area; none before.
    FruFieldList* currentFields = nullptr;

    // SDR files in script order, each with its pass.
    std::vector<SdrWorkEntry> sdrFiles;
    // mBMC table files and PEF files in script order.
    std::vector<std::string> tableFiles;
    std::vector<std::string> pefFiles;
    // BMC_REFRESH: the firmware transfer mode cycle after the work.
    bool bmcRefresh = false;

  private:
    std::list<FruTarget> targets_;
    FruTarget* current_ = nullptr;
};

} // namespace pellam
