/*
 * Runs a modal file-name dialog: an edit box, a file list and a directory list inside a framed box
 * drawn over saved screen areas. fileDialog fills defaults and clears the result fields, then
 * FileDialog::run finds the start directory, saves the area under the box and the status line,
 * creates the widgets and draws them. runFocus then passes keys to whichever part has the focus
 * until one returns kChosen or kCancelled. Choosing writes fileName and fullPath into the request,
 * and cancelling clears them. Afterwards the lists are destroyed, the owner's focused list
 * restored and the saved areas put back.
 */
#include "screen/file_dialog.h"

#include "dosfiles/dialog_lists.h"
#include "dosfiles/dos_path.h"
#include "dosfiles/drive_check.h"
#include "screen/edit_line.h"
#include "screen/list_widget.h"
#include "screen/message_box.h"
#include "screen/saved_area.h"
#include "screen/ui_status.h"

#include <array>
#include <memory>
#include <vector>

namespace vantrel::screen {

// The dialog's files, directories and drives.
using dosfiles::applyDirectory;
using dosfiles::checkDrive;
using dosfiles::DialogLists;
using dosfiles::DirectoryKind;
using dosfiles::DirectoryTarget;
using dosfiles::DriveAccess;
using dosfiles::isValidDosName;
using dosfiles::shortenFromLeft;
using dosfiles::splitAtLastBackslash;
using dosfiles::SplitName;
namespace {

// Colours: the dialog is black on cyan with a white frame; the edit box
// white on blue; error boxes white and yellow on red; the overwrite
// question yellow and white on blue.
constexpr std::uint8_t kBoxAttr = 0x30;
constexpr std::uint8_t kFrameAttr = 0x3F;
constexpr std::uint8_t kEditAttr = 0x1F;
constexpr std::uint8_t kErrorFrameAttr = 0x4F;
constexpr std::uint8_t kErrorTextAttr = 0x4E;
constexpr std::uint8_t kQuestionFrameAttr = 0x1E;
constexpr std::uint8_t kQuestionTextAttr = 0x1F;

// Layout on a screen of R rows; the lists end one row above the box's bottom.
constexpr int kBoxLeft = 10;
constexpr int kBoxTop = 5;
constexpr int kBoxRight = 70;
constexpr int kLabelColumn = 12;
constexpr int kEditColumn = 23;
constexpr int kEditRow = 7;
constexpr int kEditWidth = 45;
// A name of at most 255 characters.
constexpr int kEditMaxLength = 256;
constexpr int kDirectoryRow = 8;
constexpr int kDirectoryWidth = 55;
constexpr int kListTop = 9;
constexpr int kFileListRight = 40;
constexpr int kDirectoryListLeft = 41;
constexpr int kDirectoryListRight = 68;
constexpr int kMarkColumn = 62;

// Built-in texts outside DialogTexts, so the caller's language strings do not replace them.
constexpr std::string_view kInvalidNameTitle = "Error";
constexpr std::string_view kInvalidNameHint = "Enter a valid DOS file name (8.3 format).";
constexpr std::string_view kDriveWriteProtected = "*ERROR* Drive Write Protected.";
constexpr std::string_view kDriveUnusable = "*ERROR* Unable to access drive.";

// Which of the three parts receives the keys in runFocus.
enum class Focus { kEdit, kFiles, kDirectories };

// What a key that ends a list's loop does in the dialog.
enum class ListKey { kCancel, kMoveTo, kEnter };

// One key that ends a list's loop, with what the dialog then does; moveTo matters only for
// kMoveTo.
struct ListBinding {
    Focus list;
    Key key;
    ListKey action;
    Focus moveTo; // for kMoveTo
};

// Tab goes round edit box, file list, directory list; Right and Left move
// between the two lists; Enter chooses; Esc cancels anywhere.
constexpr ListBinding kListBindings[] = {
    {Focus::kFiles, keyOf(KeyCode::kEsc), ListKey::kCancel, Focus::kFiles},
    {Focus::kFiles, charKey(kCharTab), ListKey::kMoveTo, Focus::kDirectories},
    {Focus::kFiles, keyOf(KeyCode::kRight), ListKey::kMoveTo, Focus::kDirectories},
    {Focus::kFiles, charKey(kCharEnter), ListKey::kEnter, Focus::kFiles},
    {Focus::kDirectories, keyOf(KeyCode::kEsc), ListKey::kCancel, Focus::kDirectories},
    {Focus::kDirectories, charKey(kCharTab), ListKey::kMoveTo, Focus::kEdit},
    {Focus::kDirectories, keyOf(KeyCode::kLeft), ListKey::kMoveTo, Focus::kFiles},
    {Focus::kDirectories, charKey(kCharEnter), ListKey::kEnter, Focus::kDirectories},
};

// First match wins; null means the key is not bound for that list, which listKey treats as kStay
// and the key loops as not ending the list.
const ListBinding* listBinding(Focus list, const Key& key) {
    for (const ListBinding& binding : kListBindings) {
        if (binding.list == list && binding.key == key) {
            return &binding;
        }
    }
    return nullptr;
}
// kStay keeps runFocus looping; the other two end the dialog.
enum class Outcome { kStay, kChosen, kCancelled };

class FileDialog {
  public:
    FileDialog(const DialogContext& context, DialogRequest& request)
        : c_(context), screen_(context.screen), request_(request),
          lists_(context.dos, context.bios) {}

    UiStatus run();

  private:
    // The box's bottom follows the screen height: on 25 rows the box spans rows 5 to 20.
    Rect box() const { return Rect{kBoxLeft, kBoxTop, kBoxRight, screen_.rows() - 5}; }
    bool startDirectory();
    UiStatus createWidgets();
    void drawDialog();
    void drawMark();
    void drawDirectory();
    void reload();
    void showError(std::string_view line);
    bool confirmOverwrite();

    Outcome runFocus();
    Outcome runEdit(Focus& focus);
    Outcome runFiles(Focus& focus);
    Outcome runDirectories(Focus& focus);
    Outcome listKey(Focus& focus, const Key& key);
    Outcome editEnter();
    Outcome fileEnter();
    void directoryEnter();
    Outcome choose(const std::string& directory, const std::string& name);

    const DialogContext& c_;
    TextScreen& screen_;
    DialogRequest& request_;
    DialogLists lists_;
    std::string directory_;
    EditField edit_;
    std::unique_ptr<ListWidget> files_;
    std::unique_ptr<ListWidget> directories_;
    // The file list's selection as last copied into the edit box.
    int fileSelection_ = 0;
};

// Builds the start directory from the current drive letter and that drive's current directory
// through applyDirectory; false when DOS cannot report it or applyDirectory rejects it, and run
// then shows path-not-found and cancels.
bool FileDialog::startDirectory() {
    const char drive = c_.dos.currentDrive();
    const std::optional<std::string> current = c_.dos.currentDirectory(drive);
    if (!current) {
        return false;
    }
    const std::optional<std::string> applied =
        applyDirectory(std::string(1, drive) + ":\\", *current);
    if (!applied) {
        return false;
    }
    directory_ = *applied;
    return true;
}

// Both lists share these colours; the selected row uses the edit box colour, and the focused frame
// and title the dialog frame colour.
ListColours dialogListColours() {
    ListColours colours;
    colours.normal = kBoxAttr;
    colours.focusedFrame = kFrameAttr;
    colours.scrollBar = 0x31;
    colours.selected = kEditAttr;
    colours.title = kBoxAttr;
    colours.focusedTitle = kFrameAttr;
    return colours;
}

UiStatus FileDialog::createWidgets() {
    const int bottom = screen_.rows() - 6;
    ListShape files;
    files.frame = Rect{kLabelColumn, kListTop, kFileListRight, bottom};
    files.title = request_.texts.fileListTitle;
    files.colours = dialogListColours();
    // Moving the selection copies the file's name into the edit box; Enter,
    // Right and Esc end the list's loop for the dialog to handle.
    files.keyLoop = [this](ListWidget& list, const Key& key) {
        // Copies a name only when the selection moved since the last copy; the row count check
        // keeps row() from being asked on an empty list. setText also makes the box fresh.
        if (list.rowCount() > 0 && list.selected() != fileSelection_) {
            fileSelection_ = list.selected();
            edit_.setText(std::string(list.row(fileSelection_)));
            drawEditField(screen_, edit_);
        }
        return listBinding(Focus::kFiles, key) != nullptr;
    };
    ListShape directories;
    directories.frame = Rect{kDirectoryListLeft, kListTop, kDirectoryListRight, bottom};
    directories.title = request_.texts.directoryListTitle;
    directories.colours = dialogListColours();
    directories.keyLoop = [](ListWidget&, const Key& key) {
        return listBinding(Focus::kDirectories, key) != nullptr;
    };
    // The directory list is created only if the file list was; the edit box is set up either way,
    // and the first failure is returned.
    UiStatus status = ListWidget::create(screen_, std::move(files), files_);
    if (status == UiStatus::kOk) {
        status = ListWidget::create(screen_, std::move(directories), directories_);
    }
    edit_ = EditField{};
    edit_.column = kEditColumn;
    edit_.row = kEditRow;
    edit_.width = kEditWidth;
    edit_.maxLength = kEditMaxLength;
    edit_.attr = kEditAttr;
    // The box starts with the pattern, such as "*.*"; Enter on a name with '*' reloads the lists
    // instead of choosing.
    edit_.setText(request_.pattern);
    return status;
}

void FileDialog::drawDialog() {
    // reload at the end fills and draws both lists, so drawDialog must follow a successful
    // createWidgets that made them.
    screen_.box(box(), BoxStyle{&kSingleFrame, kFrameAttr, kBoxAttr, request_.title, true});
    screen_.text(kLabelColumn, kEditRow, request_.texts.nameLabel, kBoxAttr);
    drawEditField(screen_, edit_);
    drawMark();
    screen_.statusLine(request_.texts.helpLine);
    reload();
}

void FileDialog::drawMark() {
    const DialogTexts& texts = request_.texts;
    // Drawn on the box's bottom frame row; runEdit redraws it whenever editLine returns after
    // Insert.
    screen_.text(kMarkColumn, box().bottom,
                 screen_.desk().overwriteMode() ? texts.overwriteMark : texts.insertMark,
                 kFrameAttr);
}

void FileDialog::drawDirectory() {
    // Long paths are shortened from the left to fit kDirectoryWidth cells.
    screen_.text(kLabelColumn, kDirectoryRow, shortenFromLeft(directory_, kDirectoryWidth),
                 kBoxAttr, kDirectoryWidth);
}

// Fills both lists for the current directory and pattern, selections at the top.
void FileDialog::reload() {
    files_->setRows(lists_.files(directory_, request_.pattern));
    files_->select(0);
    // Matches select(0), so the top file's name is copied into the box only after the selection
    // moves.
    fileSelection_ = 0;
    directories_->setRows(lists_.directories(directory_));
    directories_->select(0);
    drawDirectory();
    files_->draw();
    directories_->draw();
}

void FileDialog::showError(std::string_view line) {
    const std::array lines{std::string(line)};
    MessageBoxShape shape;
    shape.lines = lines;
    shape.frameAttr = kErrorFrameAttr;
    shape.textAttr = kErrorTextAttr;
    messageBox(screen_, c_.keys, shape);
}

bool FileDialog::confirmOverwrite() {
    const std::array lines{request_.texts.overwriteQuestion};
    MessageBoxShape shape;
    shape.lines = lines;
    shape.frameAttr = kQuestionFrameAttr;
    shape.textAttr = kQuestionTextAttr;
    shape.buttons = Buttons::kOkCancel;
    // True only for OK; any other answer keeps the dialog open.
    return messageBox(screen_, c_.keys, shape) == kButtonOk;
}

Outcome FileDialog::choose(const std::string& directory, const std::string& name) {
    request_.fileName = name;
    // Directory and name are joined as they stand, with no separator added.
    request_.fullPath = directory + name;
    return Outcome::kChosen;
}

Outcome FileDialog::runEdit(Focus& focus) {
    // Up, Down, F1, F5 and F6 fall to default, and the edit box runs again.
    switch (editLine(screen_, c_.keys, edit_)) {
    case kEditTab:
        focus = Focus::kFiles;
        return Outcome::kStay;
    case kEditEsc:
        return Outcome::kCancelled;
    case kEditInsert:
        drawMark();
        return Outcome::kStay;
    case kEditEnter:
        return editEnter();
    default:
        return Outcome::kStay;
    }
}

Outcome FileDialog::editEnter() {
    const std::string text = edit_.text;
    // Enter on an empty box does nothing and shows no message.
    if (text.empty()) {
        return Outcome::kStay;
    }
    const SplitName parts = splitAtLastBackslash(text);
    std::string directory = directory_;
    // A directory part is resolved against the current directory and must be enterable; otherwise
    // the current directory stays.
    if (!parts.directory.empty()) {
        const std::optional<std::string> applied = applyDirectory(directory_, parts.directory);
        if (!applied || !lists_.canEnter(*applied)) {
            showError(request_.texts.pathNotFound);
            edit_.focus();
            return Outcome::kStay;
        }
        directory = *applied;
    }
    // Only '*' makes a pattern; a name with '?' alone goes on to the name checks.
    if (parts.name.find('*') != std::string::npos) {
        directory_ = directory;
        request_.pattern = parts.name;
        edit_.setText(parts.name);
        reload();
        return Outcome::kStay;
    }
    // A text ending in ':' or '.' counts as having no name, even when the split name is not empty.
    if (parts.name.empty() || text.back() == ':' || text.back() == '.') {
        showError(request_.texts.noName);
    } else if (!isValidDosName(parts.name)) {
        const std::array lines{request_.texts.invalidName, std::string(kInvalidNameHint)};
        MessageBoxShape shape;
        shape.title = kInvalidNameTitle;
        shape.lines = lines;
        shape.frameAttr = kErrorFrameAttr;
        shape.textAttr = kErrorTextAttr;
        messageBox(screen_, c_.keys, shape);
    } else if (!lists_.fileExists(directory, parts.name)) {
        if (request_.mode == DialogMode::kSave) {
            return choose(directory, parts.name);
        }
        showError(request_.texts.fileNotFound);
    } else if (request_.mode == DialogMode::kOpen || confirmOverwrite()) {
        return choose(directory, parts.name);
    }
    // After any message the box is refocused, so the next typing replaces the whole text.
    edit_.focus();
    return Outcome::kStay;
}

Outcome FileDialog::runFiles(Focus& focus) {
    return listKey(focus, files_->run(c_.keys));
}

// An empty list does nothing; otherwise a listed file is chosen at once when opening and only
// after the overwrite question when saving.
Outcome FileDialog::fileEnter() {
    if (files_->rowCount() == 0) {
        return Outcome::kStay;
    }
    const std::string name(files_->row(files_->selected()));
    if (request_.mode == DialogMode::kSave && !confirmOverwrite()) {
        return Outcome::kStay;
    }
    return choose(directory_, name);
}

Outcome FileDialog::runDirectories(Focus& focus) {
    return listKey(focus, directories_->run(c_.keys));
}

// Acts on the key that ended the loop of the list that has the focus.
Outcome FileDialog::listKey(Focus& focus, const Key& key) {
    // End of piped input cancels the dialog from a list, just as editLine returns Esc there.
    if (key.endOfInput) {
        return Outcome::kCancelled;
    }
    const ListBinding* binding = listBinding(focus, key);
    if (binding == nullptr) {
        return Outcome::kStay;
    }
    switch (binding->action) {
    case ListKey::kCancel:
        return Outcome::kCancelled;
    case ListKey::kMoveTo:
        focus = binding->moveTo;
        return Outcome::kStay;
    case ListKey::kEnter:
        if (focus == Focus::kFiles) {
            return fileEnter();
        }
        directoryEnter();
        return Outcome::kStay;
    }
    return Outcome::kStay;
}

// The range check covers an empty directory list.
void FileDialog::directoryEnter() {
    const int index = directories_->selected();
    if (index < 0 || index >= directories_->rowCount()) {
        return;
    }
    const DirectoryTarget target = lists_.target(directory_, index);
    // Drives are probed first: a readable drive is enough for opening, saving needs a writable
    // one; other entries must pass canEnter. On failure the current directory is kept.
    if (target.kind == DirectoryKind::kDrive) {
        const DriveAccess access = checkDrive(c_.dos, target.path);
        const bool usable =
            access == DriveAccess::kWritable ||
            (access == DriveAccess::kReadable && request_.mode == DialogMode::kOpen);
        if (!usable) {
            showError(access == DriveAccess::kReadable ? kDriveWriteProtected : kDriveUnusable);
            return;
        }
    } else if (!lists_.canEnter(target.path)) {
        showError(request_.texts.pathNotFound);
        return;
    }
    // On success both lists are reloaded for the new directory with the same pattern.
    directory_ = target.path;
    reload();
}

// Passes the keys to the part with the focus until a file is chosen or the
// dialog is cancelled.
Outcome FileDialog::runFocus() {
    // Keys always go to the edit box first.
    Focus focus = Focus::kEdit;
    Outcome outcome = Outcome::kStay;
    while (outcome == Outcome::kStay) {
        const Focus was = focus;
        if (focus == Focus::kEdit) {
            outcome = runEdit(focus);
        } else if (focus == Focus::kFiles) {
            outcome = runFiles(focus);
        } else {
            outcome = runDirectories(focus);
        }
        // Only the directory list's Tab leads to the edit box, so that is the list whose focus is
        // taken; edit_.focus puts the cursor after the text and makes the next typing replace it.
        if (focus != was) {
            if (focus == Focus::kEdit) {
                directories_->takeFocus();
                edit_.focus();
            } else {
                (focus == Focus::kFiles ? files_ : directories_)->giveFocus();
            }
        }
    }
    return outcome;
}

UiStatus FileDialog::run() {
    if (!startDirectory()) {
        showError(request_.texts.pathNotFound);
        return UiStatus::kCancelled;
    }
    // The areas are saved before anything is drawn: the box with its shadow, and the status line
    // that drawDialog overwrites with the help line.
    const ShadowOutputOn shadowOn(screen_);
    SavedArea under(screen_, withShadow(box()));
    const int statusRow = screen_.statusRow();
    SavedArea statusLine(screen_, Rect{0, statusRow, screen_.columns() - 1, statusRow});
    // Restored on both returns below, so the owner's list keeps its focus after the dialog.
    ListWidget* const ownerFocus = screen_.desk().focus();
    // The owner's list keeps its look under the dialog: taking its focus
    // would redraw it over the dialog.
    screen_.desk().setFocus(nullptr);
    // Too few rows for the lists: nothing drawn, nothing chosen.
    if (const UiStatus status = createWidgets(); status != UiStatus::kOk) {
        screen_.desk().setFocus(ownerFocus);
        return status;
    }
    drawDialog();

    const Outcome outcome = runFocus();
    // The lists are released and the owner's focus restored before the saved areas go back, so the
    // screen ends as it was before the dialog.
    files_.reset();
    directories_.reset();
    screen_.desk().setFocus(ownerFocus);
    under.putBack();
    statusLine.putBack();
    if (outcome == Outcome::kCancelled) {
        // A cancelled dialog never leaves a name in the request.
        request_.fileName.clear();
        request_.fullPath.clear();
        return UiStatus::kCancelled;
    }
    return UiStatus::kOk;
}

} // namespace

UiStatus fileDialog(const DialogContext& context, DialogRequest& request) {
    // Defaults first, so the title, pattern and texts are never empty; the result is cleared
    // before run so that early returns leave it empty.
    applyDialogDefaults(request);
    request.fileName.clear();
    request.fullPath.clear();
    FileDialog dialog(context, request);
    return dialog.run();
}

} // namespace vantrel::screen
