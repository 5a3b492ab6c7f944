#pragma once

#include "../vantrel_screen/fakes.h"
#include "dos_fakes.h"
#include "screen/file_dialog.h"
#include "screen/ui_status.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vantrel::screen::test {

inline constexpr platform::KeyWord kBackspace = 0x0E08;

// The key word of a printable character (the scan code does not matter).
inline platform::KeyWord ch(char c) {
    return static_cast<platform::KeyWord>(0x1E00 | static_cast<unsigned char>(c));
}

// Keys typing `text`.
std::vector<platform::KeyWord> typed(std::string_view text);

// Keys that type `text` into the edit box and press Enter.
std::vector<platform::KeyWord> enter(std::string_view text);

std::vector<platform::KeyWord> operator+(std::vector<platform::KeyWord> a,
                                         const std::vector<platform::KeyWord>& b);

// Drive C: holds AUTOEXEC.BAT and LOGS, which holds APRIL.SEL, MAY.SEL,
// NOTES.TXT and the directories ARCHIVE and OLD (with JAN.SEL); the
// current directory is C:\LOGS. A: is a diskette drive.
class DialogTest : public testing::Test {
  protected:
    DialogTest();

    // Runs the dialog over the keys, taking a picture of the screen before
    // each key read whose index is in `shots`.
    UiStatus run(std::vector<platform::KeyWord> keys, std::set<std::size_t> shots = {});
    // The rows of a list (inside its frame) in a picture, blanks trimmed.
    static std::vector<std::string> listRows(const FakeScreen& shot, int left, int right);
    static std::vector<std::string> fileRows(const FakeScreen& shot) {
        return listRows(shot, 12, 40);
    }
    static std::vector<std::string> directoryRows(const FakeScreen& shot) {
        return listRows(shot, 41, 68);
    }
    // The text of one screen line from `left` to `right`, blanks trimmed at the end.
    static std::string line(const FakeScreen& shot, int row, int left = 0, int right = 79);
    // True when the picture shows `text` somewhere.
    static bool shows(const FakeScreen& shot, std::string_view text);

    FakeDos dos;
    FakeBios bios{kOneDiskette};
    FakeScreen device;
    TextScreen screen{device};
    DialogRequest request;
    std::map<std::size_t, FakeScreen> pictures;
    std::size_t readsPastEnd = 0;
};

} // namespace vantrel::screen::test
