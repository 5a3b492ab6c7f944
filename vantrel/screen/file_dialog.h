#pragma once

#include "platform/bios.h"
#include "platform/dos.h"
#include "screen/keys.h"
#include "screen/text_screen.h"
#include "screen/ui_status.h"

#include <cstdint>
#include <string>

namespace vantrel::screen {

enum class DialogMode {
    kOpen = 1,
    kSave = 2,
};

// The dialog's eleven texts, in the order of the viewer's language strings.
// An empty text takes the built-in one.
struct DialogTexts {
    std::string nameLabel;
    std::string helpLine;
    std::string overwriteMark;
    std::string insertMark;
    std::string fileListTitle;
    std::string directoryListTitle;
    std::string pathNotFound;
    std::string overwriteQuestion;
    std::string fileNotFound;
    std::string invalidName;
    std::string noName;
};

struct DialogRequest {
    std::string title;
    std::string pattern;
    // Results: the chosen name (at most 255 characters) and the directory
    // followed by that name; both empty when the dialog was cancelled.
    std::string fileName;
    std::string fullPath;
    DialogMode mode = DialogMode::kOpen;
    DialogTexts texts;
};

// What the dialog works with: the screen and keys, the DOS files and drives,
// and the BIOS equipment word (how many diskette drives to list).
struct DialogContext {
    TextScreen& screen;
    KeyReader& keys;
    platform::Dos& dos;
    platform::Bios& bios;
};

// Fills the empty texts, title and pattern of a request with the built-in ones.
void applyDialogDefaults(DialogRequest& request);

// Lets the user pick a file. Returns UiStatus::kOk with the name and full path
// filled in, or UiStatus::kCancelled (Esc, the end of piped input, or a current
// directory that cannot be determined) with both empty. The area under the
// dialog and the status line are restored before it returns.
UiStatus fileDialog(const DialogContext& context, DialogRequest& request);

} // namespace vantrel::screen
