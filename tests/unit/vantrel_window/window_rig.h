#pragma once

#include "../vantrel_dialog/dos_fakes.h"
#include "../vantrel_screen/fakes.h"
#include "../vantrel_sel/sel_rig.h"
#include "app/main_window.h"
#include "screen/video_mode.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantrel::test {

using screen::test::FakeScreen;
using screen::test::ScriptedKeyboard;
namespace kw = screen::test::kw;

// The main window on the simulated board: an 80 x 25 screen (50 rows in
// high resolution), scripted keys, an in-memory C: drive, and the shipped
// English strings and help file.
struct WindowRig {
    // `prepare` may change the board (its SEL, its fault rules) before it
    // starts.
    explicit WindowRig(const std::function<void(sim::MachineState&)>& prepare = {}) {
        if (prepare)
            prepare(sel.state);
        sel.start();
        // The IPMI version for the About box, as start-up finds it.
        std::uint8_t interface = 0;
        EXPECT_EQ(sel.transport->bmcOpen(interface, state.ipmiVersion), BmcResult::Ok);
        sel.recorder->requests.clear();
        dos.addDrive('C');
        dos.addFile("C:\\VIVURIR.HLP", hostFile("vivurir.hlp"));
        EXPECT_EQ(state.strings.load(sel.strings.dos, "vivurir.str"), StringFileStatus::kOk);
    }

    static std::string hostFile(const char* name) {
        const Bytes bytes = readHostFile(std::string(LANG_BIN_DIR) + "/" + name);
        return std::string(bytes.begin(), bytes.end());
    }

    // Builds the window and runs it on `keys`; the screen is kept as it
    // stands before each key whose index is in `shotsAt`. Returns how the
    // loop ended.
    LoopEnd run(std::vector<platform::KeyWord> keys, std::vector<std::size_t> shotsAt = {}) {
        ScriptedKeyboard keyboard(std::move(keys));
        keyboard.beforeRead = [this, shotsAt](std::size_t index) {
            for (const std::size_t at : shotsAt)
                if (at == index) {
                    shots[at] = screenText(screen::Rect{0, 0, 79, device.size().rows - 1});
                    attrShots[at] = attrs(screen::Rect{0, 0, 79, 24});
                }
        };
        screen::TextScreen text(device);
        screen::KeyReader reader(keyboard, device);
        const WindowContext context{
            .screen = text,
            .keys = reader,
            .dos = dos,
            .bios = bios,
            .clock = sel.machine->clock(),
            .access = *sel.access,
            .names = sel.names,
            .helpFilePath = "C:\\VIVURIR.HLP",
            .fitScreen =
                fit ? std::function<bool()>([this, &text] { return fit(text); }) : nullptr};
        MainWindow window(state, context);
        EXPECT_EQ(window.build(), 0);
        const LoopEnd end = window.run();
        menuStates.clear();
        for (const std::uint32_t id :
             {command::kSave, command::kSort, command::kInfoWindow, command::kMode})
            menuStates[id] = window.menuBar().findItem(id)->enabled;
        EXPECT_LE(keyboard.readsPastEnd(), 1u);
        return end;
    }

    std::string screenText(const screen::Rect& rect) const {
        return screen::test::textBlock(device, rect);
    }
    // Part of the screen as it stood before key `index`.
    std::string screenTextOf(std::size_t index, const screen::Rect& rect) const {
        const auto shot = shots.find(index);
        if (shot == shots.end())
            return "(no screen before key " + std::to_string(index) + ")\n";
        std::string out;
        std::size_t row = 0, start = 0;
        while (start < shot->second.size()) {
            const std::size_t end = shot->second.find('\n', start);
            if (static_cast<int>(row) >= rect.top && static_cast<int>(row) <= rect.bottom)
                out += cells(shot->second.substr(start, end - start), rect) + "\n";
            start = end + 1;
            ++row;
        }
        return out;
    }
    std::string screenText() const { return screenText(screen::Rect{0, 0, 79, 24}); }
    std::string attrs(const screen::Rect& rect) const {
        return screen::test::attrBlock(device, rect, kLegend);
    }

    // Columns left to right of one shot row (UTF-8 glyphs count as one).
    static std::string cells(const std::string& line, const screen::Rect& rect) {
        std::string out;
        int column = 0;
        for (std::size_t i = 0; i < line.size(); ++column) {
            std::size_t length = 1;
            const auto lead = static_cast<unsigned char>(line[i]);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            if (column >= rect.left && column <= rect.right)
                out += line.substr(i, length);
            i += length;
        }
        return out;
    }

    inline static const std::map<std::uint8_t, char> kLegend{
        {0x17, '.'}, {0x1E, 't'}, {0x70, 'b'}, {0x5F, 'S'}, {0x71, 'f'}, {0x1F, 'h'}, {0x15, 'F'},
        {0x00, 's'}, {0x4F, 'E'}, {0x4E, 'e'}, {0x30, 'd'}, {0x3F, 'i'}, {0x07, '_'}, {0x6F, 'o'}};

    SelRig sel;
    FakeScreen device{{80, 25}, {{80, 25}, {80, 50}}};
    screen::test::FakeDos dos;
    screen::test::FakeBios bios{0};
    ViewerState state;
    std::map<std::size_t, std::string> shots;
    std::map<std::size_t, std::string> attrShots;
    std::map<std::uint32_t, bool> menuStates;
    // What a change of the terminal's size does to the screen (none: no
    // re-lay).
    std::function<bool(screen::TextScreen&)> fit;
};

// Key words of the letters typed into the file dialog.
inline std::vector<platform::KeyWord> typed(std::string_view text) {
    std::vector<platform::KeyWord> keys;
    for (const char c : text)
        keys.push_back(static_cast<platform::KeyWord>(static_cast<std::uint8_t>(c)));
    return keys;
}

} // namespace vantrel::test
