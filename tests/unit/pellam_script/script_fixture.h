#pragma once

// A script run over in-memory files, scripted keys and captured output.

#include "../pellam_input/fake_platform.h"
#include "script/cfg_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace pellam::test {

// The script collects its work without reaching the BMC: no machine needed.
struct ScriptRig {
    Rig rig;
    ScriptHooks hooks;

    // Writes the script as TEST.CFG (lines joined with CR LF) and runs it.
    ErrorCode run(std::string_view text, std::string_view keys = {}) {
        std::string file;
        for (const char c : text)
            file += c == '\n' ? std::string("\r\n") : std::string(1, c);
        rig.dos.put("TEST.CFG", file);
        rig.keyboard.type(keys);
        return runConfigurationScript(rig.lib, "TEST.CFG", hooks);
    }
    const std::string& out() const { return rig.out.text(); }
};

} // namespace pellam::test
