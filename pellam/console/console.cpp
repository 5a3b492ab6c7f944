// Console services of LibFunct: output with the run log, the line editor,
// the prompts and the paging question.
#include "console/lib_funct.h"
#include "core/text_format.h"

#include <algorithm>
#include <cctype>

namespace pellam {
namespace {

constexpr std::size_t kEditPad = 32;   // editor field width that wipes old text
constexpr std::size_t kYesNoWipe = 67; // blanks that wipe the yes/no line
constexpr char kBell = '\a';

// Low byte of the key word, the character.
char characterOf(platform::KeyWord key) {
    return static_cast<char>(key & 0xFF);
}

// High byte of the key word, the scan code.
std::uint8_t scanCodeOf(platform::KeyWord key) {
    return static_cast<std::uint8_t>(key >> 8);
}

bool printable(char c) {
    return c >= 0x20 && c <= 0x7E;
}

// Text of blanks only, or empty text, gives an empty string.
std::string withoutTrailingBlanks(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : text.substr(0, end + 1));
}

// The entry ends at its first character outside 20h to 7Eh.
void cutAtControl(std::string& text) {
    const auto bad = std::find_if(text.begin(), text.end(), [](char c) { return !printable(c); });
    text.erase(bad, text.end());
}

// "Type" (the MultiRecord and chassis type fields) may be a single character.
// The label is compared over its own length, without regard to case.
bool isTypeLabel(std::string_view label) {
    // Any prefix of "type" matches: "T", "TY" and "Type" do, "Types" does not, and so does an
    // empty label.
    constexpr std::string_view kType = "type";
    if (label.size() > kType.size())
        return false;
    return std::equal(label.begin(), label.end(), kType.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// A step as one line: no carriage returns, no trailing blanks; empty for a wipe.
std::string progressLine(std::string_view text) {
    // Leading blanks are kept; only carriage returns and trailing blanks go, so "  Step 3 \r"
    // becomes "  Step 3\n".
    std::string line;
    for (const char c : text) {
        if (c != '\r')
            line.push_back(c);
    }
    line = withoutTrailingBlanks(line);
    return line.empty() ? line : line + "\n";
}

} // namespace

void LibFunct::print(std::string_view text) {
    run_.out.write(text);
    run_.out.flush();
}

// A terminal gets the text unchanged so carriage returns can redraw a step in place; other output
// gets one line per step, and quiet mode silences the screen but not the log, which always
// receives the unchanged text.
ErrorCode LibFunct::progress(std::string_view text, bool logged) {
    if (!run_.settings.quiet)
        print(run_.out.terminal() ? std::string(text) : progressLine(text));
    if (logged && !writeRunLog(text))
        return run_.report(ErrorCode::kRunLogWriteFailed);
    return ErrorCode::kSuccess;
}

void LibFunct::progressEnd() {
    if (run_.out.terminal() && !run_.settings.quiet)
        print("\n");
}

// With no run log open, or nothing to write, the write counts as done.
bool LibFunct::writeRunLog(std::string_view text) {
    if (!run_.runLog || text.empty())
        return true;
    return run_.runLog->write(text);
}

// Printed even in quiet mode, unlike progress.
ErrorCode LibFunct::say(std::string_view text) {
    print(text);
    if (!writeRunLog(text))
        return run_.report(ErrorCode::kRunLogWriteFailed);
    return ErrorCode::kSuccess;
}

void LibFunct::bell() {
    run_.out.write(std::string_view(&kBell, 1));
}

// One key of the line editor other than the ending keys; false when the key
// is refused with the bell.
bool LibFunct::applyEditKey(std::string& text, platform::KeyWord key, std::size_t maxLength) {
    // Backspace on an empty entry and a printable character at maxLength are refused; other
    // non-printable keys are ignored yet accepted.
    const char c = characterOf(key);
    if (key == keys::kBackspace) {
        if (text.empty())
            return false;
        text.pop_back();
    } else if (key == keys::kEscape) {
        text.clear();
    } else if (c == '%') {
        // Ignored: the entry may end up in formatted output.
    } else if (printable(c)) {
        if (text.size() >= maxLength)
            return false;
        text.push_back(c);
    }
    return true;
}

EditEnd LibFunct::editLine(std::string& text, std::size_t maxLength, std::string_view label,
                           Echo echo) {
    const std::string labelText(label);
    for (;;) {
        const std::string shown = echo == Echo::Masked ? std::string(text.size(), '*') : text;
        // The first write pads the field to kEditPad so leftovers of a longer entry are blanked;
        // the second puts the cursor right after the entry.
        run_.out.write(
            formatText("\r%s: %-*s", labelText.c_str(), static_cast<int>(kEditPad), shown.c_str()));
        run_.out.write(formatText("\r%s: %s", labelText.c_str(), shown.c_str()));
        run_.out.flush();
        const platform::KeyWord key = run_.keyboard.readKey();
        if (key == keys::kEnter || key == keys::kCtrlC || key == platform::kEndOfInput) {
            // Once input has ended the flag stays set.
            inputEnded_ = inputEnded_ || key == platform::kEndOfInput;
            print("\n");
            if (key == keys::kEnter)
                return EditEnd::Enter;
            return key == keys::kCtrlC ? EditEnd::CtrlC : EditEnd::EndOfInput;
        }
        if (!applyEditKey(text, key, maxLength))
            bell();
    }
}

ErrorCode LibFunct::askYesNo(std::string_view label, char& answer) {
    const std::string labelText(label);
    std::string sofar;
    for (;;) {
        run_.out.write("\r" + std::string(kYesNoWipe, ' '));
        run_.out.write(formatText("\r%s [Y/N] %s", labelText.c_str(), sofar.c_str()));
        run_.out.flush();
        const platform::KeyWord key = run_.keyboard.readKey();
        // Ctrl-C and end of input both abandon the question with kAlreadyReported and no answer.
        if (key == keys::kCtrlC || key == platform::kEndOfInput) {
            inputEnded_ = inputEnded_ || key == platform::kEndOfInput;
            print("\n");
            return ErrorCode::kAlreadyReported;
        }
        // Uppercased so y and n are accepted as well.
        const char c =
            static_cast<char>(std::toupper(static_cast<unsigned char>(characterOf(key))));
        if (key == keys::kBackspace) {
            if (sofar.empty())
                bell();
            else
                sofar.pop_back();
        } else if (key == keys::kEscape) {
            sofar.clear();
        } else if (printable(c)) {
            // Only Y or N typed as the first key ends the question; any other printable key rings
            // the bell.
            if (sofar.empty() && (c == 'Y' || c == 'N')) {
                answer = c;
                print("\n");
                return ErrorCode::kSuccess;
            }
            bell();
        }
    }
}

// Each round edits the entry, cuts it at the first control character, refuses it when too long or,
// when confirming, when it is a single character under any label but Type, runs the check, and
// asks for confirmation if required.
ErrorCode LibFunct::entryLoop(std::string_view label, std::string_view defaultText,
                              std::size_t maxLength, std::string& value, Echo echo, bool confirm,
                              const AnswerCheck& check) {
    const std::string preset = withoutTrailingBlanks(defaultText);
    std::string entry = preset;
    for (;;) {
        const EditEnd end = editLine(entry, maxLength, label, echo);
        lastEditEnd_ = end;
        cutAtControl(entry);
        const std::size_t length = entry.size();
        const bool refused = length > maxLength || (confirm && length == 1 && !isTypeLabel(label));
        // The check runs only on an entry not refused, and only when one is given.
        const ErrorCode unfit = !refused && check ? check(entry) : ErrorCode::kSuccess;
        bool accepted = !refused && unfit == ErrorCode::kSuccess;
        if (refused) {
            run_.errors.warn(ErrorCode::kInvalidStringEntered);
        } else if (!accepted) {
            run_.errors.warn(unfit);
        } else if (confirm) {
            print(formatText("%s: %s\n", std::string(label).c_str(), entry.c_str()));
            char answer = 0;
            // Abandoning the confirmation abandons the whole entry.
            if (askYesNo("Confirm Field String", answer) != ErrorCode::kSuccess)
                return ErrorCode::kAlreadyReported;
            // An N answer starts the round again.
            accepted = answer == 'Y';
        }
        if (accepted) {
            value = entry;
            return ErrorCode::kSuccess;
        }
        // Asking again after the piped input ended would repeat forever.
        if (end == EditEnd::EndOfInput)
            return ErrorCode::kAlreadyReported;
        // The next round starts from the default cut to the length just typed: default "ABCDEF"
        // after a refused "XY" comes back as "AB".
        entry = preset.substr(0, std::min(length, preset.size()));
    }
}

ErrorCode LibFunct::enterConfirmedValue(std::string_view label, std::string_view defaultText,
                                        std::size_t maxLength, std::string& value,
                                        const AnswerCheck& check) {
    print(formatText("Please enter a value for %s\n", std::string(label).c_str()));
    // Shown in clear, with single-character entries refused and a yes/no confirmation.
    return entryLoop(label, defaultText, maxLength, value, Echo::Clear, true, check);
}

ErrorCode LibFunct::enterValue(std::string_view label, std::string_view defaultText,
                               std::size_t maxLength, std::string& value, Echo echo) {
    print(formatText("Please enter a value for %s\n", std::string(label).c_str()));
    return entryLoop(label, defaultText, maxLength, value, echo, false);
}

// Only More asks the question; Stop and NonStop pass straight through.
PageStatus LibFunct::page(PageStatus status) {
    if (status != PageStatus::More)
        return status;
    print("\n[S]top, [N]on-stop, or [M]ore? ");
    // Keys typed ahead are dropped so only an answer to this prompt counts.
    run_.keyboard.flush();
    PageStatus next = PageStatus::More;
    for (bool decided = false; !decided;) {
        const platform::KeyWord key = run_.keyboard.readKey();
        decided = true;
        if (key == platform::kEndOfInput) {
            next = PageStatus::Stop; // nobody left to answer: stop the display
            break;
        }
        // Decided by scan code, so shifted and unshifted letters count alike; any other key is
        // ignored and read again.
        switch (scanCodeOf(key)) {
        case 0x1F:
            next = PageStatus::Stop;
            break; // S
        case 0x31:
            next = PageStatus::NonStop;
            break; // N
        case 0x32: // M
        case 0x39:
            next = PageStatus::More;
            break; // space bar
        default:
            decided = false;
            break;
        }
    }
    print("\n");
    return next;
}

} // namespace pellam
