#pragma once

#include "app/command_line.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "resources/ui_text.h"
#include "sel/event_decoder.h"
#include "sel/sel_access.h"
#include "sel/sel_model.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vantrel {

// What a command-line run works with. Its text goes to `console` as plain
// 8-bit text, the result messages to `error` (standard error; without it to
// `console`); `clearScreen` is called first (a terminal clears, a pipe or
// file gets nothing).
struct CommandLineRun {
    std::function<void(std::string_view)> console;
    std::function<void()> clearScreen;
    const UiText& ui;
    SelAccess& access;
    const SmbiosNames& names;
    platform::Dos& dos;
    platform::Keyboard& keyboard;
    std::array<std::int32_t, kDecodedColumns> columnWidths{};
    // Where "/save -" writes the file; false when a write failed.
    std::function<bool(std::string_view)> standardOutput = nullptr;
    std::function<void(std::string_view)> error;
    // What a save writes: the saved text, JSON Lines or CSV.
    SaveFormat format = SaveFormat::kText;
};

// The console action of a run with arguments: the title lines, then the
// usage (after a parse error, reported first), the clear or the save.
// Returns the final result; a nonzero one has been reported.
std::int32_t runCommandLine(CommandLineRun& run, const CommandOptions& options, std::int32_t parsed,
                            SelModel& model);

// Saving after the SEL was read: "-" writes to standard output; otherwise
// the name (a DOS name, long or short, or an absolute Linux path) must name
// a file (else -11 after the name message), its drive usable (-30); an
// existing file (or a link) is replaced only after Y (anything else, the
// end of the input included, keeps it: -31). `saved` tells whether a file
// was written.
std::int32_t saveFromCommandLine(CommandLineRun& run, std::string_view fileName,
                                 const SelModel& model, bool decoded, bool& saved);

} // namespace vantrel
