#include "app/command_run.h"

#include "app/result_message.h"
#include "app/saved_file.h"
#include "app/sel_reader.h"
#include "dosfiles/drive_check.h"

namespace vantrel {
namespace {

namespace text {
constexpr std::uint32_t kTitle = 0;
constexpr std::uint32_t kSubtitle = 1;
constexpr std::uint32_t kOverwrite = 71;
constexpr std::uint32_t kNotDosName = 93;
constexpr std::uint32_t kUsage = 96;
constexpr std::uint32_t kClearing = 140;
constexpr std::uint32_t kCleared = 141;
constexpr std::uint32_t kSaving = 145;
constexpr std::uint32_t kSaved = 146;
constexpr std::uint32_t kReading = 171;
} // namespace text

constexpr std::int32_t kDriveUnusable = -30;
constexpr std::size_t kNameMax = 8;
constexpr std::size_t kExtensionMax = 4; // the dot included

void say(CommandLineRun& run, std::string_view text) {
    if (run.console)
        run.console(text);
}

void sayUi(CommandLineRun& run, std::uint32_t number) {
    say(run, narrowText(run.ui.text(number)));
}

void report(CommandLineRun& run, std::int32_t result, const SelModel& model,
            const CommandOptions& options) {
    const ResultDetails details{.unsupportedRevisions = model.unsupportedRevisions,
                                .lastEvmRev = model.lastEvmRev,
                                .unknownTypes = model.unknownTypes,
                                .lastRecordType = model.lastRecordType,
                                .fileName = options.fileName,
                                .helpFileName = {},
                                .unknownOption = options.unknownOption};
    const std::string message = narrowText(resultMessage(run.ui, result, details));
    if (!run.error) {
        say(run, message + "\n\n");
        return;
    }
    run.error(message + "\n");
    say(run, "\n");
}

// Drive ("C:"), then the name and extension of the last path component.
struct NameParts {
    std::string drive;
    std::string name;
    std::string extension;
};

NameParts splitName(std::string_view path) {
    NameParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const std::size_t slash = path.find_last_of("\\/");
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    parts.name = std::string(last.substr(0, std::min(dot, last.size())));
    if (dot != std::string_view::npos)
        parts.extension = std::string(last.substr(dot));
    return parts;
}

bool yes(platform::KeyWord key) {
    const char c = static_cast<char>(key & 0xFF);
    return c == 'Y' || c == 'y';
}

std::int32_t clearFromCommandLine(CommandLineRun& run) {
    sayUi(run, text::kClearing);
    say(run, "\n");
    if (run.access.clearSel() != ViewerResult::kOk)
        return code(ViewerResult::kClearSelFailed);
    say(run, "\n");
    sayUi(run, text::kCleared);
    say(run, "\n\n");
    return 0;
}

std::int32_t readAndSave(CommandLineRun& run, const CommandOptions& options, SelModel& model) {
    sayUi(run, text::kReading);
    say(run, "\n");
    SelReadSetup setup{.columnWidths = run.columnWidths};
    const ViewerResult read =
        options.hex ? readLogRaw(run.access, run.ui, setup, model)
                    : readLogDecoded(run.access, DecodeContext{run.ui, run.names}, setup, model);
    if (code(read) < 0 || model.shownRows == 0)
        return code(ViewerResult::kSelEntryFailed);
    sayUi(run, text::kSaving);
    say(run, "\n");
    bool saved = false;
    const std::int32_t result =
        saveFromCommandLine(run, options.fileName, model, !options.hex, saved);
    return saved || result != 0 ? result : code(read);
}

} // namespace

std::int32_t saveFromCommandLine(CommandLineRun& run, std::string_view fileName,
                                 const SelModel& model, bool decoded, bool& saved) {
    saved = false;
    const NameParts parts = splitName(fileName);
    if (parts.name.size() > kNameMax || parts.extension.size() > kExtensionMax) {
        say(run, "\n");
        sayUi(run, text::kNotDosName);
        say(run, "\n\n");
        // Nothing was written: a script must not take this run for a save.
        return code(ViewerResult::kFileOpenFailed);
    }
    if (dosfiles::checkDrive(run.dos, parts.drive + "\\") != dosfiles::DriveAccess::kWritable) {
        say(run, "\n");
        return kDriveUnusable;
    }
    const bool exists = run.dos.fileSize(fileName).has_value();
    if (exists) {
        say(run, "\n");
        sayUi(run, text::kOverwrite);
        if (!yes(run.keyboard.readKey())) {
            say(run, "\n");
            return 0;
        }
        say(run, "\n");
    }
    const SavedLayout layout{.decoded = decoded, .columnWidths = run.columnWidths};
    const ViewerResult result = saveTable(run.dos, fileName, run.ui, model, layout);
    saved = true;
    if (result != ViewerResult::kOk)
        return code(result);
    say(run, "\n");
    sayUi(run, text::kSaved);
    say(run, "\n\n");
    return 0;
}

std::int32_t runCommandLine(CommandLineRun& run, const CommandOptions& options, std::int32_t parsed,
                            SelModel& model) {
    if (run.clearScreen)
        run.clearScreen();
    sayUi(run, text::kTitle);
    say(run, "\n");
    sayUi(run, text::kSubtitle);
    say(run, "\n\n");
    std::int32_t result = 0;
    if (parsed != 0) {
        report(run, parsed, model, options);
        sayUi(run, text::kUsage);
        say(run, "\n");
        return parsed;
    }
    if (options.help) {
        sayUi(run, text::kUsage);
        say(run, "\n");
        return 0;
    }
    result = options.clear ? clearFromCommandLine(run) : readAndSave(run, options, model);
    if (result != 0)
        report(run, result, model, options);
    return result;
}

} // namespace vantrel
