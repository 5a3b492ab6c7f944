/*
 * Builds and runs the viewer's main window. It has a menu bar made from numbered UI texts, an
 * event table and an optional info window laid out by the screen's row count, and a menu loop that
 * dispatches chosen command ids through kBindings. Layout changes never resize a list:
 * createInfoWindow and rebuildEventTable destroy and create their list, and relayOut keeps the
 * selection across that. The table's key loop refreshes the info window on every key, so the two
 * lists stay in step. build must come before run, which dereferences menu_ and table_.
 * reportResult shows a result code's message and records failures in the shared state.
 */
#include "app/main_window.h"

#include "app/result_message.h"
#include "app/window_strings.h"
#include "app/window_texts.h"
#include "screen/message_box.h"
#include "screen/ui_status.h"
#include "sel/table_rows.h"

#include <algorithm>
#include <array>

namespace vantrel {
namespace {

namespace text = window_text;

constexpr std::uint8_t kScreenAttr = 0x17;
constexpr std::uint8_t kTitleLineAttr = 0x1E;
constexpr std::uint8_t kTitleLeft = 0xC9;
constexpr std::uint8_t kTitleMiddle = 0xCD;
constexpr std::uint8_t kTitleRight = 0xBB;
constexpr std::uint8_t kExitAttr = 0x07;
// Lines past the tenth are dropped from a message box.
constexpr std::size_t kMessageLinesMax = 10;
constexpr int kEmptyInfoLines = 5;

constexpr screen::ListColours kListColours{.normal = 0x17,
                                           .focusedFrame = 0x15,
                                           .scrollBar = 0x1F,
                                           .selected = 0x70,
                                           .title = 0x17,
                                           .focusedTitle = 0x15};

constexpr screen::MenuColours kMenuColours{
    .bar = 0x70, .barSelected = 0x5F, .frame = 0x71, .item = 0x70, .itemSelected = 0x1F};

// Narrows the first count rows, or every row when there are fewer.
std::vector<std::string> narrowRows(const std::vector<std::u16string>& rows, std::size_t count) {
    std::vector<std::string> out;
    out.reserve(std::min(count, rows.size()));
    for (std::size_t i = 0; i < count && i < rows.size(); ++i)
        out.push_back(narrowText(rows[i]));
    return out;
}

// The message split at its line ends, at most 10 lines.
std::vector<std::string> messageLines(std::u16string_view message) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (lines.size() < kMessageLinesMax) {
        const std::size_t end = message.find(u'\n', start);
        // When no line end is left, end is npos and the substr length runs to the end. For
        // example, "a\nb" gives two lines, and "a\n" gives "a" and an empty line.
        lines.push_back(narrowText(message.substr(start, end - start)));
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

void reportResult(ViewerState& state, screen::TextScreen& screen, screen::KeyReader& keys,
                  std::int32_t result) {
    const UiText ui(state.strings);
    const ResultDetails details{.unsupportedRevisions = state.model.unsupportedRevisions,
                                .lastEvmRev = state.model.lastEvmRev,
                                .unknownTypes = state.model.unknownTypes,
                                .lastRecordType = state.model.lastRecordType,
                                .fileName = state.options.fileName,
                                .helpFileName = state.settings.helpFile,
                                .unknownOption = state.options.unknownOption};
    const std::vector<std::string> lines = messageLines(resultMessage(ui, result, details));
    // Negative codes are errors, with centred lines and the error attributes. Zero and positive
    // codes only inform and leave lastFailure alone.
    const bool error = result < 0;
    if (error)
        state.lastFailure = result;
    const std::string title =
        narrowText(ui.text(error ? text::kErrorTitle : text::kInformationTitle));
    const screen::MessageBoxShape box{.title = title,
                                      .lines = lines,
                                      .align =
                                          error ? screen::Align::kCentre : screen::Align::kLeft,
                                      .frame = &screen::kSingleFrame,
                                      .frameAttr = std::uint8_t(error ? 0x4F : 0x1E),
                                      .textAttr = std::uint8_t(error ? 0x4E : 0x1F),
                                      .shadow = true,
                                      .buttons = screen::Buttons::kOk};
    screen::messageBox(screen, keys, box);
}

MainWindow::MainWindow(ViewerState& state, const WindowContext& context)
    : state_(state), context_(context) {}

std::string MainWindow::ui(std::uint32_t number) const {
    return narrowText(UiText(state_.strings).text(number));
}

std::vector<screen::MenuItem> MainWindow::menuItems() const {
    using screen::MenuItem;
    // Every item starts enabled and without a submenu; the submenus are assigned afterwards.
    auto item = [this](std::uint32_t textNumber, std::uint32_t id, std::uint32_t hint) {
        return MenuItem{ui(textNumber), id, ui(hint), true, {}};
    };
    std::vector<MenuItem> sort;
    // Texts, ids and hints of the sort items are consecutive from their first numbers. So column 2
    // gets command::kSortFirst + 2, which run() maps back by subtraction.
    for (std::uint32_t k = 0; k < kDecodedColumns; ++k)
        sort.push_back(
            item(text::kSortFirst + k, command::kSortFirst + k, text::kSortFirstHint + k));
    MenuItem sortItem = item(text::kSort, command::kSort, text::kSortHint);
    sortItem.submenu = std::move(sort);
    MenuItem resolution = item(text::kResolution, command::kResolution, text::kResolutionHint);
    resolution.submenu = {item(text::kLow, command::kLow, text::kResolutionHint),
                          item(text::kHigh, command::kHigh, text::kResolutionHint)};

    MenuItem file = item(text::kFileMenu, command::kFileMenu, text::kTitleHint);
    file.submenu = {item(text::kOpen, command::kOpen, text::kOpenHint),
                    item(text::kSave, command::kSave, text::kSaveHint), screen::menuSeparator(),
                    item(text::kExit, command::kExit, text::kExitHint)};
    MenuItem sel = item(text::kSelMenu, command::kSelMenu, text::kTitleHint);
    sel.submenu = {item(text::kReload, command::kReload, text::kReloadHint),
                   item(text::kSelInfo, command::kSelInfo, text::kSelInfoHint),
                   item(text::kClear, command::kClear, text::kClearHint), screen::menuSeparator(),
                   std::move(sortItem)};
    MenuItem view = item(text::kViewMenu, command::kViewMenu, text::kTitleHint);
    // These two texts follow the current state; setStateTexts changes them later without building
    // the menu again.
    view.submenu = {item(state_.infoWindowVisible ? text::kHideInfo : text::kShowInfo,
                         command::kInfoWindow, text::kInfoHint),
                    item(state_.decodedMode ? text::kDecodedModeItem : text::kRawModeItem,
                         command::kMode,
                         state_.decodedMode ? text::kDecodedModeHint : text::kRawModeHint),
                    std::move(resolution)};
    MenuItem help = item(text::kHelpMenu, command::kHelpMenu, text::kTitleHint);
    help.submenu = {item(text::kHelp, command::kHelp, text::kHelpHint),
                    item(text::kAbout, command::kAbout, text::kAboutHint)};
    return {std::move(file), std::move(sel), std::move(view), std::move(help)};
}

// On 25 rows the table ends at row 23 without the info window, at 15 with it in decoded mode, and
// at 19 in raw mode. infoFrame then spans rows 16 to 23 or 20 to 23, and the last row is in
// neither frame.
int MainWindow::tableBottom() const {
    const int rows = context_.screen.rows();
    if (!state_.infoWindowVisible)
        return rows - 2;
    return state_.decodedMode ? rows - 10 : rows - 6;
}

screen::Rect MainWindow::tableFrame() const {
    // The table begins at row 2; drawTitleBar uses row 0.
    return screen::Rect{0, 2, context_.screen.columns() - 1, tableBottom()};
}

screen::Rect MainWindow::infoFrame() const {
    return screen::Rect{0, tableBottom() + 1, context_.screen.columns() - 1,
                        context_.screen.rows() - 2};
}

std::int32_t MainWindow::build() {
    // The menu comes first, then the info window when visible, then the table; a list failure
    // returns the kListFailed code.
    menu_ = std::make_unique<screen::MenuBar>(context_.screen, menuItems(), 0, 1, kMenuColours);
    if (state_.infoWindowVisible && createInfoWindow() != 0)
        return code(ViewerResult::kListFailed);
    return rebuildEventTable(tableDecoded()) == 0 ? 0 : code(ViewerResult::kListFailed);
}

// An opened file keeps the mode it was read in, whatever the decoded-mode setting says.
bool MainWindow::tableDecoded() const {
    return state_.fileView ? state_.openedFileDecoded : state_.decodedMode;
}

std::int32_t MainWindow::createInfoWindow() {
    // The old list is destroyed before the new one is created and registered.
    info_.reset();
    // A new terminal size ends the list's loop: the window is laid anew.
    const screen::ListShape layout{
        .frame = infoFrame(),
        .selectable = false,
        .header = {},
        .title = {},
        .colours = kListColours,
        .keyLoop = [](screen::ListWidget&, const screen::Key& key) { return key.resized; }};
    if (screen::ListWidget::create(context_.screen, layout, info_) != screen::UiStatus::kOk)
        return code(ViewerResult::kListFailed);
    info_->registerInChain();
    return 0;
}

std::int32_t MainWindow::rebuildEventTable(bool withHeader) {
    table_.reset();
    // The header is built from the column widths only for the decoded table; the raw table has
    // none.
    if (withHeader)
        state_.columnHeader = columnHeader(UiText(state_.strings), state_.settings.columnWidths);
    screen::ListShape layout{.frame = tableFrame(),
                             .selectable = true,
                             .header = withHeader ? narrowText(state_.columnHeader) : std::string(),
                             .title = {},
                             .colours = kListColours,
                             .keyLoop = [this](screen::ListWidget&, const screen::Key& key) {
                                 // Runs on every key the table handles, so the info window follows
                                 // the selection; F9 or a resize ends the table's run.
                                 fillInfoWithSelected();
                                 return key.is(screen::KeyCode::kF9) || key.resized;
                             }};
    if (screen::ListWidget::create(context_.screen, std::move(layout), table_) !=
        screen::UiStatus::kOk)
        return code(ViewerResult::kListFailed);
    table_->registerInChain();
    // Rows are set only after the list exists, since setTableRows writes through table_.
    setTableRows(withHeader);
    return 0;
}

// Puts the separators at the column boundaries of every row (rows of an
// opened file carry blanks there) and hands the rows to the list.
void MainWindow::setTableRows(bool withHeader) {
    SelModel& model = state_.model;
    // A negative shownRows counts as no rows.
    const auto count = static_cast<std::size_t>(std::max(model.shownRows, 0));
    if (withHeader) {
        std::size_t at = 0;
        for (std::size_t c = 0; c + 1 < kDecodedColumns; ++c) {
            // at sums the widths plus one per separator, so widths 3 and 5 put separators at 3 and
            // 9. Rows shorter than a boundary keep their text, and model.rows is changed in place.
            at += static_cast<std::size_t>(state_.settings.columnWidths[c]);
            for (std::size_t r = 0; r < count && r < model.rows.size(); ++r)
                if (at < model.rows[r].size())
                    model.rows[r][at] = kColumnSeparator;
            ++at;
        }
        std::array<int, kDecodedColumns> widths{};
        std::copy(state_.settings.columnWidths.begin(), state_.settings.columnWidths.end(),
                  widths.begin());
        // The list gets the column widths only with a header.
        table_->setColumns(widths);
    }
    table_->setRows(narrowRows(model.rows, count));
}

void MainWindow::drawTitleBar() {
    screen::TextScreen& screen = context_.screen;
    screen.clear(kScreenAttr);
    screen.line(0, 0, screen.columns(), kTitleLeft, kTitleMiddle, kTitleRight, kTitleLineAttr);
    const std::string title = " " + ui(text::kTitle) + " ";
    // The title is centred one column left: 80 columns and a 10-character title give column 34.
    const int column = (screen.columns() - static_cast<int>(title.size())) / 2 - 1;
    screen.text(column, 0, title, kTitleLineAttr);
}

void MainWindow::fillInfoWindow(int row) {
    if (!info_)
        return;
    const SelModel& model = state_.model;
    std::vector<std::string> lines;
    // A row outside the shown rows leaves the list empty, which clears the info window.
    if (row >= 0 && row < model.shownRows && static_cast<std::size_t>(row) < model.rows.size())
        for (const std::u16string& line :
             infoLines(model.rows[static_cast<std::size_t>(row)],
                       rowNumberOf(model, static_cast<std::size_t>(row)), model, state_.fileView))
            lines.push_back(narrowText(line));
    info_->setRows(std::move(lines));
    info_->draw();
}

void MainWindow::fillInfoWithSelected() {
    // Needs both lists and at least one row, as selected() is read only then.
    if (info_ && table_ && table_->rowCount() > 0)
        fillInfoWindow(table_->selected());
}

void MainWindow::emptyInfoWindow() {
    if (!info_)
        return;
    info_->setRows(std::vector<std::string>(kEmptyInfoLines));
    info_->draw();
}

void MainWindow::setStateTexts() {
    menu_->setItemText(command::kInfoWindow,
                       ui(state_.infoWindowVisible ? text::kHideInfo : text::kShowInfo),
                       ui(text::kInfoHint));
    menu_->setItemText(command::kMode,
                       ui(state_.decodedMode ? text::kDecodedModeItem : text::kRawModeItem),
                       ui(state_.decodedMode ? text::kDecodedModeHint : text::kRawModeHint));
}

void MainWindow::report(std::int32_t result) {
    reportResult(state_, context_.screen, context_.keys, result);
}

// Tab or F10 from the menu bar: the event table, then on Tab the info
// window, then back to the menus.
void MainWindow::focusLists() {
    context_.screen.statusLine(ui(text::kTableFocused));
    table_->giveFocus();
    const screen::Key key = table_->run(context_.keys);
    table_->takeFocus();
    // Tab from the table goes on to the info window only when it exists and input has not ended;
    // any other key returns to the menus.
    if (!key.isChar(screen::kCharTab) || !info_ || key.endOfInput)
        return;
    info_->giveFocus();
    info_->run(context_.keys);
    info_->takeFocus();
}

// run() scans this list for the chosen id, and ids without an entry, such as the menu titles, do
// nothing. An action that returns a value ends the loop with it.
const MainWindow::Binding MainWindow::kBindings[] = {
    {command::kOpen, &MainWindow::onOpen},       {command::kSave, &MainWindow::onSave},
    {command::kExit, &MainWindow::onExit},       {command::kReload, &MainWindow::onReload},
    {command::kSelInfo, &MainWindow::onSelInfo}, {command::kClear, &MainWindow::onClear},
    {command::kMode, &MainWindow::onMode},       {command::kInfoWindow, &MainWindow::onInfoWindow},
    {command::kLow, &MainWindow::onLow},         {command::kHigh, &MainWindow::onHigh},
    {command::kHelp, &MainWindow::onHelp},       {command::kAbout, &MainWindow::onAbout},
};

LoopEnd MainWindow::run() {
    drawTitleBar();
    menu_->draw();
    table_->draw();
    if (info_)
        info_->draw();
    // An opened file is read again instead of loading the SEL, so a rebuilt window shows the same
    // data.
    if (state_.fileView) {
        openFile(true);
    } else {
        reload();
    }
    table_->draw();
    // The info window shows the first row until the table's key loop takes over.
    if (info_ && table_->rowCount() > 0)
        fillInfoWindow(0);
    setStateTexts();
    // If the piped keys are already used up, the window exits before the first menu run.
    if (context_.keys.atEndOfInput())
        return *onExit();
    for (;;) {
        // A resize is handled between menu runs, before the menu draws again.
        if (context_.keys.resizePending())
            relayOut();
        const screen::MenuResult chosen = menu_->run(context_.keys);
        if (chosen.key.endOfInput)
            return *onExit();
        // Id 0 means the menu returned a key instead of a command.
        if (chosen.id == 0) {
            if (chosen.key.isChar(screen::kCharTab) || chosen.key.is(screen::KeyCode::kF10))
                focusLists();
            // A key that leaves the window exits only after confirmExit agrees.
            if (leavesWindow(chosen.key) && confirmExit())
                return *onExit();
            if (context_.keys.atEndOfInput())
                return *onExit();
            continue;
        }
        // Sort ids form a range, one per decoded column, and bypass kBindings.
        if (chosen.id >= command::kSortFirst && chosen.id < command::kSortFirst + kDecodedColumns) {
            sortBy(static_cast<int>(chosen.id - command::kSortFirst));
            continue;
        }
        for (const Binding& binding : kBindings) {
            if (binding.id != chosen.id)
                continue;
            if (const std::optional<LoopEnd> end = (this->*binding.action)())
                return *end;
            break;
        }
        // A command may consume the last piped key, so end of input is checked again.
        if (context_.keys.atEndOfInput())
            return *onExit();
    }
}

// The terminal changed size: the same rows, selection and menus laid out
// at the new size, nothing read again. A terminal too small for any layout
// keeps the last one until it grows.
void MainWindow::relayOut() {
    // The pending resize is cleared first, so a failed fit is not retried until the terminal
    // changes size again.
    context_.keys.clearResize();
    if (!context_.fitScreen || !context_.fitScreen())
        return;
    // The selection is read before the rebuild, which replaces table_.
    const int selected = table_->selected();
    // If the info window fails, the table is not rebuilt.
    const bool built = (!state_.infoWindowVisible || createInfoWindow() == 0) &&
                       rebuildEventTable(tableDecoded()) == 0;
    // Title bar and menu are redrawn before the result is checked, so they show at the new size in
    // either case.
    drawTitleBar();
    menu_->draw();
    if (!built) {
        report(code(ViewerResult::kListFailed));
        return;
    }
    // The old selection is kept only if it is still a row of the new table.
    if (selected >= 0 && selected < table_->rowCount())
        table_->select(selected);
    table_->draw();
    if (info_ && table_->rowCount() > 0)
        fillInfoWithSelected();
    else if (info_)
        info_->draw();
}

std::optional<LoopEnd> MainWindow::onExit() {
    // Clears with the exit attribute and shows the cursor; the result is always kExit.
    context_.screen.clear(kExitAttr);
    context_.screen.showCursor(true);
    return LoopEnd::kExit;
}

} // namespace vantrel
