#pragma once

#include "console/lib_funct.h"
#include "script/script_hooks.h"
#include "script/script_line.h"
#include "script/script_work.h"

#include <string_view>
#include <vector>

namespace pellam {

// One configuration script run: load and check every line, write the
// listing to CFG.TMP, detect the BMC again, interpret the lines once and
// carry out the collected work.
class CfgFile {
  public:
    CfgFile(LibFunct& lib, ScriptHooks& hooks) : lib_(lib), hooks_(hooks) {}

    // The run's result: 0, the code of a failure it reported, kAlreadyReported, or the
    // ERRORLEVEL value that ended the script (the exit-code override is set
    // then, and nothing was printed).
    ErrorCode run(std::string_view fileName);

    const std::vector<ScriptLine>& lines() const { return lines_; }
    // Frees the line records at the end of the run (traced with /MA).
    void releaseLines();

  private:
    ErrorCode writeListing();
    ErrorCode interpretLines(ScriptWork& work);

    LibFunct& lib_;
    ScriptHooks& hooks_;
    std::vector<ScriptLine> lines_;
};

// The script run of the /CFG mode, for a file that passed the input checks.
// Reports its own failures: the caller only turns the result into the exit
// code and must not report it again.
ErrorCode runConfigurationScript(LibFunct& lib, std::string_view fileName, ScriptHooks& hooks);

} // namespace pellam
