// The commands of the main window's menus.
#include "app/main_window.h"
#include "app/window_strings.h"
#include "app/window_texts.h"
#include "resources/help_viewer.h"
#include "screen/message_box.h"
#include "screen/progress_box.h"
#include "screen/ui_status.h"
#include "screen/wait_box.h"
#include "sel/sel_reader.h"
#include "sel/table_rows.h"

namespace vantrel {
namespace {

namespace text = window_text;

// Attribute bytes for the SEL information and OK/Cancel boxes, and for the About box.
constexpr std::uint8_t kSelInfoFrameAttr = 0x30;
constexpr std::uint8_t kSelInfoTextAttr = 0x3F;
constexpr std::uint8_t kAboutFrameAttr = 0x70;
constexpr std::uint8_t kAboutTextAttr = 0x71;

std::vector<std::string> narrowLines(const std::vector<std::u16string>& lines) {
    std::vector<std::string> out;
    for (const std::u16string& line : lines)
        out.push_back(narrowText(line));
    return out;
}

// Results a reload keeps as they are; every other failure is reported as
// a failed read.
bool keptReadResult(ViewerResult result) {
    switch (result) {
    case ViewerResult::kOk:
    case ViewerResult::kSelEmpty:
    case ViewerResult::kSkippedRevisions:
    case ViewerResult::kSkippedTypes:
    case ViewerResult::kSkippedBoth:
    case ViewerResult::kOutOfMemory:
        return true;
    default:
        return false;
    }
}

} // namespace

// Reads the SEL into the model behind a progress box, then rebuilds and redraws the table and
// updates Save and Sort. It reports any final result other than kOk and returns its code.
std::int32_t MainWindow::reload() {
    screen::ProgressBox progress(context_.screen, context_.clock);
    const std::vector<std::string> lines{ui(text::kReading)};
    progress.open(lines);
    const UiText strings(state_.strings);
    const SelReadSetup setup{.columnWidths = state_.settings.columnWidths,
                             .hexRowWidth = state_.settings.hexRowWidth,
                             .progress = [&progress](int percent) { progress.update(percent); },
                             .rebuildTable = nullptr};
    // The skip counters are cleared before each read, so they count only this read's skipped
    // records.
    state_.model.unsupportedRevisions = 0;
    state_.model.unknownTypes = 0;
    // The current mode picks the reader; both readers fill state_.model in place.
    ViewerResult read =
        state_.decodedMode ? readLogDecoded(context_.access, DecodeContext{strings, context_.names},
                                            setup, state_.model)
                           : readLogRaw(context_.access, strings, setup, state_.model);
    progress.close();
    // Any result that keptReadResult does not list becomes kSelEntryFailed, which replaces the
    // reader's own code.
    if (!keptReadResult(read))
        read = ViewerResult::kSelEntryFailed;
    // The table now shows the live SEL, not an opened file.
    state_.fileView = false;
    // A failed rebuild replaces whatever the read gave with kListFailed.
    if (rebuildEventTable(state_.decodedMode) != 0)
        read = ViewerResult::kListFailed;
    table_->draw();
    // Negative codes are failures. Save then stays off, and Sort also needs decoded mode and at
    // least two rows.
    const bool usable = code(read) >= 0;
    const int rows = table_->rowCount();
    menu_->enableItem(command::kSave, usable && rows > 0);
    menu_->enableItem(command::kSort, usable && state_.decodedMode && rows >= 2);
    // The read result is combined with the last SEL information before reporting; anything but kOk
    // opens a report, and the code is returned either way.
    read = withFullness(read, state_.model.info);
    if (read != ViewerResult::kOk)
        report(code(read));
    return code(read);
}

std::optional<LoopEnd> MainWindow::onReload() {
    // The result is ignored here because reload reports failures itself.
    reload();
    menu_->enableItem(command::kInfoWindow, true);
    menu_->enableItem(command::kMode, true);
    menu_->enableItem(command::kResolution, true);
    // info_ is null while the info window is hidden, and row 0 is shown only when the table has a
    // row.
    if (info_ && table_->rowCount() > 0)
        fillInfoWindow(0);
    return std::nullopt;
}

std::optional<LoopEnd> MainWindow::onSelInfo() {
    SelInfo info;
    // A failed request shows kSelInfoFailed and leaves the stored info unchanged.
    if (context_.access.getSelInfo(info) != ViewerResult::kOk) {
        report(code(ViewerResult::kSelInfoFailed));
        return std::nullopt;
    }
    // Kept in the model, so a later saveTable writes this info in its header lines.
    state_.model.info = info;
    const std::vector<std::string> lines = narrowLines(selInfoLines(UiText(state_.strings), info));
    const std::string title = ui(text::kSelInfoTitle);
    screen::messageBox(context_.screen, context_.keys,
                       screen::MessageBoxShape{.title = title,
                                               .lines = lines,
                                               .align = screen::Align::kLeft,
                                               .frame = &screen::kDoubleFrame,
                                               .frameAttr = kSelInfoFrameAttr,
                                               .textAttr = kSelInfoTextAttr,
                                               .shadow = true,
                                               .buttons = screen::Buttons::kOk});
    return std::nullopt;
}

// Esc and q on the menu bar: the keys a terminal user leaves a program with.
bool MainWindow::leavesWindow(const screen::Key& key) {
    return key.is(screen::KeyCode::kEsc) || key.isChar('q') || key.isChar('Q');
}

// Asks before leaving: OK leaves as File, Exit does.
bool MainWindow::confirmExit() {
    return askOkCancel(text::kExitQuestion);
}

// One question in the window's OK/Cancel box; true for OK.
bool MainWindow::askOkCancel(std::uint32_t question) {
    const std::vector<std::string> lines{ui(question)};
    return screen::messageBox(context_.screen, context_.keys,
                              screen::MessageBoxShape{.title = {},
                                                      .lines = lines,
                                                      .align = screen::Align::kCentre,
                                                      .frame = &screen::kDoubleFrame,
                                                      .frameAttr = kSelInfoFrameAttr,
                                                      .textAttr = kSelInfoTextAttr,
                                                      .shadow = true,
                                                      .buttons = screen::Buttons::kOkCancel}) ==
           screen::kButtonOk;
}

std::optional<LoopEnd> MainWindow::onClear() {
    if (!askOkCancel(text::kClearQuestion))
        return std::nullopt;
    ViewerResult cleared = ViewerResult::kOk;
    {
        screen::WaitBox wait(context_.screen);
        wait.show();
        cleared = context_.access.clearSel();
    }
    if (cleared != ViewerResult::kOk) {
        report(code(ViewerResult::kClearSelFailed));
        return std::nullopt;
    }
    // The rows are emptied only after the SEL clear succeeded; with no rows left, Save and Sort
    // are turned off.
    clearRows(state_.model);
    rebuildEventTable(tableDecoded());
    table_->draw();
    menu_->enableItem(command::kSave, false);
    menu_->enableItem(command::kSort, false);
    emptyInfoWindow();
    return std::nullopt;
}

void MainWindow::sortBy(int column) {
    const ViewerResult sorted =
        sortRows(state_.model, column, state_.settings.columnWidths, UiText(state_.strings));
    // A failed sort is reported, and the table is left as drawn.
    if (sorted != ViewerResult::kOk) {
        report(code(sorted));
        return;
    }
    setTableRows(true);
    table_->draw();
    fillInfoWithSelected();
}

void MainWindow::hideInfoWindow() {
    // The info window is dropped and the flag cleared before the rebuild, so the table is laid out
    // without it.
    info_.reset();
    state_.infoWindowVisible = false;
    rebuildEventTable(tableDecoded());
    table_->draw();
    menu_->setItemText(command::kInfoWindow, ui(text::kShowInfo), ui(text::kInfoHint));
}

void MainWindow::showInfoWindow() {
    // The flag is set before createInfoWindow and reset if the window cannot be made, so the state
    // never claims a window that does not exist.
    state_.infoWindowVisible = true;
    if (createInfoWindow() != 0) {
        state_.infoWindowVisible = false;
        report(code(ViewerResult::kListFailed));
        return;
    }
    rebuildEventTable(tableDecoded());
    table_->draw();
    info_->draw();
    if (table_->rowCount() > 0)
        fillInfoWindow(0);
    menu_->setItemText(command::kInfoWindow, ui(text::kHideInfo), ui(text::kInfoHint));
}

std::optional<LoopEnd> MainWindow::onInfoWindow() {
    if (state_.infoWindowVisible)
        hideInfoWindow();
    else
        showInfoWindow();
    return std::nullopt;
}

std::optional<LoopEnd> MainWindow::onMode() {
    // The new mode's menu text is set first; if that fails, the mode stays as it was and no read
    // happens.
    const bool decoded = !state_.decodedMode;
    if (menu_->setItemText(
            command::kMode, ui(decoded ? text::kDecodedModeItem : text::kRawModeItem),
            ui(decoded ? text::kDecodedModeHint : text::kRawModeHint)) != screen::UiStatus::kOk) {
        report(code(ViewerResult::kMenuBarFailed));
        return std::nullopt;
    }
    state_.decodedMode = decoded;
    const bool infoShown = state_.infoWindowVisible;
    if (infoShown) {
        // Hidden before the read, shown again after it at the height of
        // the new mode.
        info_.reset();
        state_.infoWindowVisible = false;
    }
    // Reads the SEL again in the new mode, which also rebuilds the table.
    reload();
    if (infoShown) {
        showInfoWindow();
    }
    return std::nullopt;
}

std::optional<LoopEnd> MainWindow::onLow() {
    // Choosing the current resolution does nothing. Otherwise both windows are dropped and the
    // loop ends with kResolutionChanged, so they can be built again at the new size.
    if (!state_.highResolution)
        return std::nullopt;
    state_.highResolution = false;
    info_.reset();
    table_.reset();
    return LoopEnd::kResolutionChanged;
}

std::optional<LoopEnd> MainWindow::onHigh() {
    // Same as onLow, for a switch to high resolution.
    if (state_.highResolution)
        return std::nullopt;
    state_.highResolution = true;
    info_.reset();
    table_.reset();
    return LoopEnd::kResolutionChanged;
}

std::optional<LoopEnd> MainWindow::onHelp() {
    // A help viewer failure shows kHelpFileFailed; the window stays as it was.
    if (!showHelp(context_.screen, context_.keys, context_.dos, context_.helpFilePath,
                  ui(text::kTopicListTitle), ui(text::kHelpStatus)))
        report(code(ViewerResult::kHelpFileFailed));
    return std::nullopt;
}

std::optional<LoopEnd> MainWindow::onAbout() {
    // The About text includes the ipmiVersion kept in the state.
    const std::vector<std::string> lines =
        narrowLines(aboutLines(UiText(state_.strings), state_.ipmiVersion));
    const std::string title = ui(text::kAboutTitle);
    screen::messageBox(context_.screen, context_.keys,
                       screen::MessageBoxShape{.title = title,
                                               .lines = lines,
                                               .align = screen::Align::kCentre,
                                               .frame = &screen::kDoubleFrame,
                                               .frameAttr = kAboutFrameAttr,
                                               .textAttr = kAboutTextAttr,
                                               .shadow = true,
                                               .buttons = screen::Buttons::kOk});
    return std::nullopt;
}

} // namespace vantrel
