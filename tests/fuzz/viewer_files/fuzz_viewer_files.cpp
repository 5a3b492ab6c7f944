#include "common/memory_dos.h"
#include "common/require.h"
#include "platform/environment.h"
#include "resources/help_file.h"
#include "resources/splash_file.h"
#include "resources/string_file.h"
#include "resources/viewer_settings.h"

#include <string>

// The viewer's own files as any bytes: the first byte chooses the reader,
// the rest is the file. sel.ini is read and its state keys written back (a
// write that succeeds is read back the same); help, splash and string files
// load or are refused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    fuzz::MemoryDos dos;
    const std::string text(bytes.begin(), bytes.end());
    switch (data[0] % 4) {
    case 0: {
        dos.files["SEL.INI"] = text;
        vantrel::SettingsFile file(dos);
        platform::MapEnvironment env;
        vantrel::ViewerSettings settings;
        vantrel::readSettings(file, env, settings);
        settings.decodedMode = !settings.decodedMode;
        vantrel::writeViewerState(file, settings);
        file.releaseSettingsCache();
        vantrel::ViewerSettings again;
        vantrel::readSettings(file, env, again);
        fuzz::require(again.stringFile == settings.stringFile);
        break;
    }
    case 1: {
        vantrel::HelpFile help;
        if (vantrel::parseHelpFile(bytes, help))
            help.listedTopics();
        break;
    }
    case 2:
        if (const auto picture = vantrel::parseSplashFile(bytes))
            fuzz::require(picture->cells.size() == (static_cast<std::size_t>(picture->width) *
                                                    static_cast<std::size_t>(picture->height)) %
                                                       65536);
        break;
    default: {
        dos.files["IN.STR"] = text;
        vantrel::StringFile strings;
        if (strings.load(dos, "IN.STR") == vantrel::StringFileStatus::kOk)
            for (std::uint32_t n = 0; n < 64; ++n)
                strings.uiString(n);
        break;
    }
    }
    return 0;
}
