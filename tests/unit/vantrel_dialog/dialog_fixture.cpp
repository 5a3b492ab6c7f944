/*
 * Builds key sequences for the file dialog and sets up the DialogTest fixture. The constructor
 * fills the FakeDos with a small drive tree and paints a main window. `run` feeds scripted keys to
 * `fileDialog` and copies the fake screen before chosen key reads. The static helpers read text
 * back from those copies.
 */
#include "dialog_fixture.h"

namespace vantrel::screen::test {

// Gives one key word per character, built by `ch`.
std::vector<platform::KeyWord> typed(std::string_view text) {
    std::vector<platform::KeyWord> words;
    for (const char c : text) {
        words.push_back(ch(c));
    }
    return words;
}

std::vector<platform::KeyWord> enter(std::string_view text) {
    std::vector<platform::KeyWord> words = typed(text);
    words.push_back(kw::kEnter);
    return words;
}

// `a` is taken by value so it can be extended and returned without changing the caller's vector.
std::vector<platform::KeyWord> operator+(std::vector<platform::KeyWord> a,
                                         const std::vector<platform::KeyWord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

DialogTest::DialogTest() {
    dos.addDrive('A');
    dos.addDrive('C');
    dos.addFile("C:\\AUTOEXEC.BAT");
    dos.addFile("C:\\LOGS\\APRIL.SEL", "april");
    dos.addFile("C:\\LOGS\\MAY.SEL", "may");
    dos.addFile("C:\\LOGS\\NOTES.TXT");
    dos.addDirectory("C:\\LOGS\\ARCHIVE");
    dos.addFile("C:\\LOGS\\OLD\\JAN.SEL");
    // No drive letter is given here, so the FakeDos current drive C applies.
    dos.currentDir = "\\LOGS";
    // A main window under the dialog: a blue screen and a status line.
    screen.fill(Rect{0, 0, 79, 24}, '.', 0x17);
    screen.statusLine("Main window");
}

UiStatus DialogTest::run(std::vector<platform::KeyWord> keys, std::set<std::size_t> shots) {
    ScriptedKeyboard keyboard(std::move(keys));
    // The callback gets the index of each key read. A matching index stores a copy of the device,
    // and `insert_or_assign` replaces any earlier copy taken at that index.
    keyboard.beforeRead = [&](std::size_t index) {
        if (shots.count(index) != 0) {
            pictures.insert_or_assign(index, device);
        }
    };
    KeyReader reader(keyboard, device);
    const DialogContext context{screen, reader, dos, bios};
    const UiStatus status = fileDialog(context, request);
    // Records how many reads went past the end of the script after the dialog returned.
    readsPastEnd = keyboard.readsPastEnd();
    return status;
}

// Reads a one-row block, removes its final character, then strips the trailing blanks.
std::string DialogTest::line(const FakeScreen& shot, int row, int left, int right) {
    std::string text = textBlock(shot, Rect{left, row, right, row});
    text.pop_back();
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Scans rows 10 to 18 between the frame columns and keeps only rows that are not empty, so the
// result is shorter than nine rows when the list is short.
std::vector<std::string> DialogTest::listRows(const FakeScreen& shot, int left, int right) {
    std::vector<std::string> rows;
    for (int row = 10; row <= 18; ++row) {
        std::string text = line(shot, row, left + 1, right - 1);
        if (!text.empty()) {
            rows.push_back(text);
        }
    }
    return rows;
}

// Searches the whole 80×25 screen.
bool DialogTest::shows(const FakeScreen& shot, std::string_view text) {
    return textBlock(shot, Rect{0, 0, 79, 24}).find(text) != std::string::npos;
}

} // namespace vantrel::screen::test
