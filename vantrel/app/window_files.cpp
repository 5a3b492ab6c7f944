// The main window's Open and Save commands.
#include "app/main_window.h"
#include "app/window_strings.h"
#include "screen/file_dialog.h"
#include "screen/progress_box.h"
#include "screen/ui_status.h"
#include "screen/wait_box.h"
#include "sel/saved_file.h"

namespace vantrel {

namespace text = window_text;

// Runs the file dialog over a wait box; false when it was cancelled.
bool MainWindow::chooseFile(screen::DialogMode mode, screen::DialogRequest& request) {
    // next() returns the string numbered `number` and then steps it on by one, so the order of the
    // eleven assignments below is what ties each field to its string: nameLabel gets 60, helpLine
    // 61, and noName 70.
    std::uint32_t number = text::kNameLabel;
    auto next = [&] { return ui(number++); };
    request.title = ui(mode == screen::DialogMode::kOpen ? text::kOpenTitle : text::kSaveTitle);
    request.pattern = ui(text::kPattern);
    request.mode = mode;
    // Texts 60 to 70 in the order of the dialog's texts.
    request.texts.nameLabel = next();
    request.texts.helpLine = next();
    request.texts.overwriteMark = next();
    request.texts.insertMark = next();
    request.texts.fileListTitle = next();
    request.texts.directoryListTitle = next();
    request.texts.pathNotFound = next();
    request.texts.overwriteQuestion = next();
    request.texts.fileNotFound = next();
    request.texts.invalidName = next();
    request.texts.noName = next();
    // The wait box object lives until chooseFile returns, so it is still in place for the whole
    // time the dialog runs.
    screen::WaitBox wait(context_.screen);
    wait.show();
    const screen::DialogContext dialog{context_.screen, context_.keys, context_.dos, context_.bios};
    // Every status other than kOk counts as cancelled, and callers read the request's paths only
    // after a true result.
    return screen::fileDialog(dialog, request) == screen::UiStatus::kOk;
}

std::optional<LoopEnd> MainWindow::onSave() {
    screen::DialogRequest request;
    if (!chooseFile(screen::DialogMode::kSave, request))
        return std::nullopt;
    screen::ProgressBox progress(context_.screen, context_.clock);
    // The progress box is opened before any path work, and it stays open until saveTable returns,
    // because saveTable's percent callback updates it.
    const std::vector<std::string> lines{ui(text::kSaving)};
    progress.open(lines);
    std::string path = request.fullPath;
    state_.options.fileName = request.fileName;
    // Only a full path with no '.' anywhere gets the default extension. The stored file name gets
    // the same suffix, so the two stay in step.
    if (path.find('.') == std::string::npos) {
        const std::string extension = ui(text::kDefaultExtension);
        path += extension;
        state_.options.fileName += extension;
    }
    // The save writes the table in the current decoded mode with the current column widths.
    const SavedLayout layout{.decoded = state_.decodedMode,
                             .columnWidths = state_.settings.columnWidths,
                             .progress = [&progress](int percent) { progress.update(percent); }};
    const ViewerResult saved =
        saveTable(context_.dos, path, UiText(state_.strings), state_.model, layout);
    // The box is closed before any failure is reported, and the command returns nullopt on
    // success, failure and cancel alike, so Save never ends the window's loop.
    progress.close();
    if (saved != ViewerResult::kOk)
        report(code(saved));
    return std::nullopt;
}

// The string files of the program's directory (every language it ships)
// that belong to this viewer, loaded once.
std::vector<UiText> MainWindow::otherLanguages() {
    // The flag is set before the scan, so a directory with no matching file or with unreadable
    // files is still scanned only once.
    if (!state_.otherLanguagesLoaded) {
        state_.otherLanguagesLoaded = true;
        const std::string directory = context_.programDirectory;
        // With no program directory the bare pattern "*.STR" is searched. With a directory, the
        // pattern is that directory, a backslash and "*.STR".
        const std::string prefix = directory.empty() ? std::string() : directory + "\\";
        for (const platform::DirEntry& entry : context_.dos.find(prefix + "*.STR")) {
            auto file = std::make_unique<StringFile>();
            // A file that fails to load, or has no string 0, yields no title and is dropped. Only
            // files whose string 0 matches kViewerTitle are kept.
            const auto title =
                file->load(context_.dos, prefix + entry.name) == StringFileStatus::kOk
                    ? file->uiString(0)
                    : std::nullopt;
            if (title && narrowText(*title) == kViewerTitle)
                state_.otherLanguages.push_back(std::move(file));
        }
    }
    std::vector<UiText> texts;
    // The result is rebuilt from the kept files on every call, even though the directory scan runs
    // only once.
    for (const auto& file : state_.otherLanguages)
        texts.emplace_back(*file);
    return texts;
}

// Reads the file at the opened path into the table; `again` after a change
// of resolution, when the window is new and the file view goes on.
void MainWindow::openFile(bool again) {
    screen::ProgressBox progress(context_.screen, context_.clock);
    const std::vector<std::string> lines{ui(text::kOpening)};
    progress.open(lines);
    // decoded starts as true and is passed in through the layout, and the value it holds after
    // openSavedFile becomes openedFileDecoded.
    SavedLayout layout{.decoded = true,
                       .columnWidths = state_.settings.columnWidths,
                       .progress = [&progress](int percent) { progress.update(percent); }};
    const std::vector<UiText> others = otherLanguages();
    const ViewerResult opened = openSavedFile(context_.dos, state_.openedPath,
                                              UiText(state_.strings), state_.model, layout, others);
    progress.close();
    // A misaligned saved row still counts as shown: the file view turns on and the table is drawn,
    // and the status is reported at the end.
    const bool shown = opened == ViewerResult::kOk || opened == ViewerResult::kSavedRowMisaligned;
    if (shown) {
        state_.fileView = true;
        state_.openedFileDecoded = layout.decoded;
    }
    // If the rebuild fails, the list error is reported and the function returns at once. The table
    // is then not drawn, the menus are not touched, and the open result goes unreported.
    if (rebuildEventTable(tableDecoded()) != 0) {
        report(code(ViewerResult::kListFailed));
        return;
    }
    table_->draw();
    // In the file view, Info window, Mode and Save are disabled. Sort is enabled only for a
    // decoded file with at least two rows.
    if (shown || again) {
        menu_->enableItem(command::kInfoWindow, false);
        menu_->enableItem(command::kMode, false);
        menu_->enableItem(command::kSave, false);
        menu_->enableItem(command::kSort, state_.openedFileDecoded && table_->rowCount() >= 2);
    }
    // kSavedRowMisaligned and every failure are reported here, after the table has been redrawn.
    if (opened != ViewerResult::kOk)
        report(code(opened));
}

std::optional<LoopEnd> MainWindow::onOpen() {
    screen::DialogRequest request;
    if (!chooseFile(screen::DialogMode::kOpen, request))
        return std::nullopt;
    // openFile reads state_.openedPath, so the path must be stored before the call.
    state_.openedPath = request.fullPath;
    state_.options.fileName = request.fileName;
    // An open info window is hidden, and its menu item is set back to the Show text before the
    // file is read.
    if (state_.infoWindowVisible)
        hideInfoWindow();
    menu_->setItemText(command::kInfoWindow, ui(text::kShowInfo), ui(text::kInfoHint));
    openFile(false);
    return std::nullopt;
}

} // namespace vantrel
