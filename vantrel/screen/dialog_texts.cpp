/*
 * Fills the blanks of a dialog request with built-in English texts before the file dialog runs.
 * The title and the pattern have their own defaults. The other texts come from a table that pairs
 * a member pointer with its text, walked once. Only empty fields are filled, so texts the caller
 * already set stay as they are.
 */
#include "screen/file_dialog.h"

#include <array>

namespace vantrel::screen {
namespace {

struct DefaultText {
    // Member pointer into DialogTexts, so one loop covers every text field.
    std::string DialogTexts::*text;
    std::string_view builtIn;
};

constexpr std::array kDefaultTexts{
    DefaultText{&DialogTexts::nameLabel, "File Name:"},
    DefaultText{&DialogTexts::helpLine,
                "<Tab>=Moves between edit box, file list, and directory list."},
    DefaultText{&DialogTexts::overwriteMark, " |OVR| "},
    DefaultText{&DialogTexts::insertMark, " |INS| "},
    DefaultText{&DialogTexts::fileListTitle, " Files "},
    DefaultText{&DialogTexts::directoryListTitle, " Directories "},
    DefaultText{&DialogTexts::pathNotFound, "*ERROR* Path was not found."},
    DefaultText{&DialogTexts::overwriteQuestion, "File exists, overwrite?"},
    DefaultText{&DialogTexts::fileNotFound, "*ERROR* File was not found."},
    DefaultText{&DialogTexts::invalidName, "*ERROR* Invalid file name."},
    DefaultText{&DialogTexts::noName, "No file name entered, please enter file name."},
};

} // namespace

void applyDialogDefaults(DialogRequest& request) {
    if (request.title.empty()) {
        request.title = " Open ";
    }
    if (request.pattern.empty()) {
        request.pattern = "*.*";
    }
    for (const DefaultText& entry : kDefaultTexts) {
        std::string& text = request.texts.*entry.text;
        // Only empty texts are replaced; any non-empty caller text, however short, is kept.
        if (text.empty()) {
            text = entry.builtIn;
        }
    }
}

} // namespace vantrel::screen
