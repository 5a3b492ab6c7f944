/*
 * Runs the viewer once. Start-up loads the settings and the string file, then the run goes either
 * to the interactive screen or to a command-line action, and each path's result is turned into a
 * process exit status. Start-up failures are printed in fixed English text, because the string
 * file may be what failed. A BMC session is opened before the command line is parsed. The UiText,
 * SMBIOS names and SelAccess built here serve both kinds of run.
 */
#include "app/viewer_state.h"

#include "app/command_run.h"
#include "app/interactive_run.h"
#include "app/result_message.h"
#include "app/toolkit_texts.h"
#include "app/window_texts.h"
#include "bmc/bmc_transport.h"
#include "resources/language_path.h"
#include "resources/settings_file.h"
#include "sel/viewer_result.h"

#include <string>

namespace vantrel {
namespace {

// The message of a start-up failure, written without the string file.
std::string startupMessage(ViewerResult result, std::string_view stringFile) {
    // These messages cannot come from the string file, which is either missing or not this
    // program's.
    if (result == ViewerResult::kStringFileMissing)
        return "*ERROR* String file '" + std::string(stringFile) + "' was not found.";
    if (result == ViewerResult::kWrongStringFile)
        return "*ERROR* Incorrect string file '" + std::string(stringFile) + "' for this program.";
    return "*ERROR* Unknown error code: " + std::to_string(code(result));
}

// Settings, string file and its check, column header and toolkit texts.
ViewerResult startUp(platform::Platform& machine, const ViewerHost& host, ViewerState& state) {
    SettingsFile settingsFile(machine.dos);
    readSettings(settingsFile, machine.env, state.settings);
    // The settings seed the run's mode, resolution and info window flags; the run can then change
    // these flags without touching the settings.
    state.decodedMode = state.settings.decodedMode;
    state.highResolution = state.settings.highResolution;
    state.infoWindowVisible = state.settings.infoWindowVisible;
    const std::string path =
        languageFilePath(machine.dos, state.settings.stringFile, host.programDirectory);
    if (loadStringFile(state.strings, machine.dos, path) != StringFileStatus::kOk)
        return ViewerResult::kStringFileMissing;
    // UI string 0 must equal kViewerTitle exactly; a file that loads but says anything else is
    // rejected.
    const auto title = state.strings.uiString(0);
    if (!title || narrowText(*title) != kViewerTitle)
        return ViewerResult::kWrongStringFile;
    const UiText ui(state.strings);
    state.columnHeader = columnHeader(ui, state.settings.columnWidths);
    state.toolkitTexts = toolkitTextsFrom(ui);
    return ViewerResult::kOk;
}

} // namespace

int runViewer(platform::Platform& machine, const ViewerHost& host,
              std::span<const std::string_view> args) {
    ViewerState state;
    const ViewerResult started = startUp(machine, host, state);
    if (started != ViewerResult::kOk) {
        // Title and blank line, the message (on standard error), blank line.
        host.console(std::string(kViewerTitle) + "\n\n");
        // Only the message goes to standard error; the title and blank lines go to the console.
        host.error(startupMessage(started, state.settings.stringFile) + "\n");
        host.console("\n");
        return exitCodeFor(code(started));
    }
    BmcTransport transport(machine.ports, machine.clock, host.console, machine.ipmi);
    std::uint8_t interfaceState = 0;
    // Without a BMC the viewer still starts; its SEL requests fail later.
    (void)transport.bmcOpen(interfaceState, state.ipmiVersion);

    const std::int32_t parsed = parseCommandLine(args, state.options);
    // The host's save format replaces whatever parsing left in the options.
    state.options.format = host.format;
    if (const std::string_view refusal = machineFormatRefusal(state.options, parsed);
        !refusal.empty()) {
        host.error(refusal);
        // --json or --csv where they do not belong: a command-line error.
        return exitCodeFor(code(ViewerResult::kInvalidCommandLine));
    }
    const UiText ui(state.strings);
    const SmbiosNames names = smbiosNamesFrom(machine.memory);
    SelAccess access(transport, machine.clock);
    if (!state.options.commandLineMode) {
        const InteractiveHost interactive{.access = access,
                                          .names = names,
                                          .programDirectory = host.programDirectory,
                                          .error = host.error};
        return exitCodeFor(runInteractive(machine, interactive, state));
    }
    // A save to standard output keeps it for the file: the run's own text
    // goes to standard error.
    const bool savesToOutput = state.options.save && state.options.fileName == kStandardOutputName;
    // With no error sink, the run's text stays on the console even when saving to standard output.
    CommandLineRun run{.console = savesToOutput && host.error ? host.error : host.console,
                       .clearScreen = host.clearScreen,
                       .ui = ui,
                       .access = access,
                       .names = names,
                       .dos = machine.dos,
                       .keyboard = machine.keyboard,
                       .columnWidths = state.settings.columnWidths,
                       .standardOutput = host.standardOutput,
                       .error = host.error,
                       .format = state.options.format};
    // The command-line result, like the interactive one, is mapped to an exit status by
    // exitCodeFor.
    return exitCodeFor(runCommandLine(run, state.options, parsed, state.model));
}

} // namespace vantrel
