/*
 * Carries out a run with arguments. runCommandLine prints the title lines, then either reports a
 * parse error with the usage, shows the usage, clears the SEL, or reads and saves it. A save ends
 * in an optional clear that happens only if the SEL is unchanged. saveFromCommandLine picks a
 * FileWriter by format. It sends the bytes to standard output through StandardOutputFile, or to a
 * DOS file after the name, drive and overwrite checks. Texts come from run.ui by number, and a
 * nonzero result is reported once, by report.
 */
#include "app/command_run.h"

#include "app/result_message.h"
#include "dosfiles/drive_check.h"
#include "sel/saved_file.h"
#include "sel/sel_csv.h"
#include "sel/sel_json.h"
#include "sel/sel_reader.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace vantrel {
namespace {

namespace text {
// Text numbers looked up through run.ui.text.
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

// Standard output as the file of "/save -".
class StandardOutputFile final : public platform::DosFile {
  public:
    // out_ is held by reference, so the function object must outlive the file;
    // saveToStandardOutput passes run.standardOutput.
    explicit StandardOutputFile(const std::function<bool(std::string_view)>& out) : out_(out) {}
    using platform::DosFile::write;
    std::size_t read(std::span<std::uint8_t>) override { return 0; }
    bool readLine(std::string&) override { return false; }
    bool write(std::span<const std::uint8_t> bytes) override {
        // After one failed write, or with an empty out_, every later write returns false without
        // calling out_, and close reports the same.
        ok_ = ok_ && out_ &&
              out_(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return ok_;
    }
    // Only writing works; seek fails, size is 0 and reads return nothing.
    bool seek(std::uint64_t) override { return false; }
    std::uint64_t size() override { return 0; }
    bool close() override { return ok_; }

  private:
    const std::function<bool(std::string_view)>& out_;
    bool ok_ = true;
};

// Whether something stands at the name: a file, or a link (even one that
// leads nowhere), which the save replaces and never writes through.
bool nameTaken(platform::Dos& dos, std::string_view fileName) {
    // A file the DOS layer can size counts at once; otherwise the host path is checked with
    // symlink_status, so a dangling link counts too. An error gives a status that exists() reports
    // as absent.
    if (dos.fileSize(fileName).has_value())
        return true;
    const std::optional<std::string> host = dos.hostPath(fileName);
    std::error_code error;
    return host && std::filesystem::exists(std::filesystem::symlink_status(*host, error));
}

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
    // With no error sink the message goes to the console followed by a blank line; with one, the
    // console gets only a newline.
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
    // "C:\LOGS\SEL.TXT" gives "C:", "SEL" and ".TXT". "archive" has no dot and keeps its whole
    // name, while ".txt" leaves the name empty.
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
    // Only the low byte of the key word is compared.
    const char c = static_cast<char>(key & 0xFF);
    return c == 'Y' || c == 'y';
}

std::int32_t clearFromCommandLine(CommandLineRun& run) {
    sayUi(run, text::kClearing);
    say(run, "\n");
    // Any clear failure is reported as kClearSelFailed.
    if (run.access.clearSel() != ViewerResult::kOk)
        return code(ViewerResult::kClearSelFailed);
    say(run, "\n");
    sayUi(run, text::kCleared);
    say(run, "\n\n");
    return 0;
}

// The clear of /save FILE /clear, after the save: only when no event was
// added since the read, so that a rotation loses none.
std::int32_t clearAfterSave(CommandLineRun& run, const SelModel& model) {
    sayUi(run, text::kClearing);
    say(run, "\n");
    const ViewerResult cleared = run.access.clearSelIfUnchanged(model.info);
    // A changed SEL keeps its own code; any other failure becomes kClearSelFailed.
    if (cleared == ViewerResult::kSelChangedNotCleared)
        return code(cleared);
    if (cleared != ViewerResult::kOk)
        return code(ViewerResult::kClearSelFailed);
    say(run, "\n");
    sayUi(run, text::kCleared);
    say(run, "\n\n");
    return 0;
}

std::int32_t readAndSave(CommandLineRun& run, const CommandOptions& options, SelModel& model) {
    sayUi(run, text::kReading);
    say(run, "\n");
    SelReadSetup setup{.columnWidths = run.columnWidths,
                       .keepRecords = run.format != SaveFormat::kText};
    const ViewerResult read =
        options.hex ? readLogRaw(run.access, run.ui, setup, model)
                    : readLogDecoded(run.access, DecodeContext{run.ui, run.names}, setup, model);
    if (read == ViewerResult::kSelEmpty)
        return code(ViewerResult::kSelEmptyNotSaved);
    if (read == ViewerResult::kOutOfMemory)
        return code(read);
    // An empty model, or a read whose code is negative, is never saved; a read with a code of zero
    // or more goes on to the save.
    if (code(read) < 0 || model.shownRows == 0)
        return code(ViewerResult::kSelEntryFailed);
    sayUi(run, text::kSaving);
    say(run, "\n");
    bool saved = false;
    const std::int32_t result =
        saveFromCommandLine(run, options.fileName, model, !options.hex, saved);
    // The clear runs only after a save that returned 0 with /clear given.
    if (result != 0 || !options.clear)
        return saved || result != 0 ? result : code(read);
    return clearAfterSave(run, model);
}

// What the save writes into an open file, by the run's format.
FileWriter fileWriter(const CommandLineRun& run, const SelModel& model, const SavedLayout& layout) {
    // Each writer captures run and model by reference, and the text writer also captures layout,
    // so the FileWriter must not outlive them.
    switch (run.format) {
    case SaveFormat::kJson:
        return [&run, &model](platform::DosFile& file) {
            return writeSelJsonLines(file, DecodeContext{run.ui, run.names}, model);
        };
    case SaveFormat::kCsv:
        return [&run, &model](platform::DosFile& file) {
            return writeSelCsv(file, DecodeContext{run.ui, run.names}, model);
        };
    case SaveFormat::kText:
        break;
    }
    return [&run, &model, &layout](platform::DosFile& file) {
        return writeSavedTable(file, run.ui, model, layout);
    };
}

// saved is set whatever the write result, the same as after saveFileWith below.
std::int32_t saveToStandardOutput(CommandLineRun& run, const FileWriter& write, bool& saved) {
    StandardOutputFile file(run.standardOutput);
    const ViewerResult written = write(file);
    saved = true;
    if (written != ViewerResult::kOk)
        return code(written);
    say(run, "\n");
    sayUi(run, text::kSaved);
    say(run, "\n\n");
    return 0;
}

} // namespace

std::int32_t saveFromCommandLine(CommandLineRun& run, std::string_view fileName,
                                 const SelModel& model, bool decoded, bool& saved) {
    saved = false;
    const SavedLayout layout{.decoded = decoded, .columnWidths = run.columnWidths};
    const FileWriter write = fileWriter(run, model, layout);
    // "-" is checked before any name, drive or overwrite check, so it never prompts.
    if (fileName == kStandardOutputName)
        return saveToStandardOutput(run, write, saved);
    const NameParts parts = splitName(fileName);
    // A path ending in a separator, such as "C:\", has no name and no extension.
    if (parts.name.empty() && parts.extension.empty()) {
        say(run, "\n");
        sayUi(run, text::kNotDosName);
        say(run, "\n\n");
        // Nothing was written: a script must not take this run for a save.
        return code(ViewerResult::kFileOpenFailed);
    }
    // With no drive letter the checked path is "\".
    if (dosfiles::checkDrive(run.dos, parts.drive + "\\") != dosfiles::DriveAccess::kWritable) {
        say(run, "\n");
        return code(ViewerResult::kDriveUnusable);
    }
    if (nameTaken(run.dos, fileName)) {
        say(run, "\n");
        sayUi(run, text::kOverwrite);
        // One key decides: only Y or y goes on, and any other key keeps the file.
        if (!yes(run.keyboard.readKey())) {
            say(run, "\n");
            // A save that saved nothing must not pass for one.
            return code(ViewerResult::kFileKept);
        }
        say(run, "\n");
    }
    const ViewerResult result = saveFileWith(run.dos, fileName, write);
    // Set once saveFileWith was called, even when it then failed.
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
    // The parse result is reported before the usage text; the model has not been read at this
    // point.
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
    // /clear without /save clears alone; every other valid line reads and saves, then clears when
    // /clear is also given.
    result = options.clear && !options.save ? clearFromCommandLine(run)
                                            : readAndSave(run, options, model);
    // A nonzero result is reported here only, so callers get it already reported.
    if (result != 0)
        report(run, result, model, options);
    return result;
}

} // namespace vantrel
