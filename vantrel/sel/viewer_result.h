#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantrel {

// The viewer's results. Each has one row in kViewerResults below, in the
// same order, which gives its code (0 success, 1 to 5 informational,
// negative errors: the viewer's own numbers), its message and its exit code.
enum class ViewerResult : std::uint8_t {
    kOk,
    kSelNearlyFull,
    kSelEmpty,
    kSkippedRevisions,
    kSkippedTypes,
    kSkippedBoth,
    kStringFileMissing, // missing, or it failed its checks
    // A string file failure no step of this viewer reports; its exit code
    // is the one of a missing string file.
    kStringFileUnusable,
    kWrongStringFile, // UI string 0 is not the viewer's title
    kHelpFileFailed,
    kOutOfMemory,
    kMenuBarFailed,
    // A list of the window (the event table, the info window) could not be
    // built or rebuilt; also a terminal too small for the window.
    kListFailed,
    kFileOpenFailed, // not created for saving, or not opened
    kNotASavedFile,
    kSavedFileEmpty,
    kSavedRowsTooWide,
    kSavedRowMisaligned,
    kFileWriteFailed,
    kSelInfoFailed,
    kReserveSelFailed,
    kClearSelFailed,
    kSelEntryFailed,
    kSelInfoLength,
    kReserveSelLength,
    kClearSelLength,
    kSelEntryLength,
    kInvalidCommandLine, // --json or --csv out of place among them
    kUnknownOption,
    kDriveUnusable,
    // A command-line save that saved nothing: the file exists and was kept
    // (the overwrite question was declined or met the end of the input).
    kFileKept,
    // A command-line save of an empty SEL: nothing to save.
    kSelEmptyNotSaved,
    // A save-and-clear found events added since the read: not cleared.
    kSelChangedNotCleared,
    kCount, // not a result: how many there are
};

// What a result's message (a UI string) is filled with.
enum class MessageFill : std::uint8_t {
    kCode, // the result code as a signed decimal number
    kNothing,
    kFileName,
    kHelpFileName,
    kOptionAsTyped, // the unknown option as typed
    kLineLimit,     // the number 256
    kRevisions,     // count, last EvMRev
    kTypes,         // count, last record type
    kBoth,          // both pairs
};

struct ResultRow {
    ViewerResult result;
    std::int32_t code;
    std::uint32_t message; // UI string number
    MessageFill fill;
    int exitCode; // the process exit status when the run ends with it
};

// The message of a code without one of its own, and the exit code of a code
// that has no row.
inline constexpr std::uint32_t kOtherCodeMessage = 76;
inline constexpr int kOtherExitCode = 8;

namespace result_rows {
using enum ViewerResult;
using enum MessageFill;
constexpr std::uint32_t kOther = kOtherCodeMessage;
constexpr int kExit = kOtherExitCode;

// Every result, in the order of the enumerators: its code, its message (a UI
// string) and what fills it, its exit code.
inline constexpr std::array kViewerResults{
    ResultRow{kOk, 0, kOther, kCode, 0},
    ResultRow{kSelNearlyFull, 1, 56, kNothing, kExit},
    ResultRow{kSelEmpty, 2, 95, kNothing, 2},
    ResultRow{kSkippedRevisions, 3, 147, kRevisions, kExit},
    ResultRow{kSkippedTypes, 4, 148, kTypes, kExit},
    ResultRow{kSkippedBoth, 5, 149, kBoth, kExit},
    ResultRow{kStringFileMissing, -1, kOther, kCode, 6},
    ResultRow{kStringFileUnusable, -2, kOther, kCode, 6},
    ResultRow{kWrongStringFile, -3, kOther, kCode, kExit},
    ResultRow{kHelpFileFailed, -4, 92, kHelpFileName, kExit},
    ResultRow{kOutOfMemory, -5, 81, kNothing, 7},
    ResultRow{kMenuBarFailed, -6, kOther, kCode, 7},
    ResultRow{kListFailed, -7, kOther, kCode, 7},
    ResultRow{kFileOpenFailed, -11, 82, kFileName, 4},
    ResultRow{kNotASavedFile, -12, 84, kFileName, kExit},
    ResultRow{kSavedFileEmpty, -13, 88, kNothing, kExit},
    ResultRow{kSavedRowsTooWide, -14, 85, kLineLimit, kExit},
    ResultRow{kSavedRowMisaligned, -15, 86, kFileName, kExit},
    ResultRow{kFileWriteFailed, -17, 83, kFileName, 4},
    ResultRow{kSelInfoFailed, -18, 78, kNothing, kExit},
    ResultRow{kReserveSelFailed, -19, kOther, kCode, kExit},
    ResultRow{kClearSelFailed, -20, 80, kNothing, 1},
    ResultRow{kSelEntryFailed, -21, 77, kNothing, 3},
    ResultRow{kSelInfoLength, -22, kOther, kCode, kExit},
    ResultRow{kReserveSelLength, -23, kOther, kCode, kExit},
    ResultRow{kClearSelLength, -24, kOther, kCode, kExit},
    ResultRow{kSelEntryLength, -25, kOther, kCode, kExit},
    ResultRow{kInvalidCommandLine, -26, 90, kNothing, 5},
    ResultRow{kUnknownOption, -27, 89, kOptionAsTyped, 5},
    ResultRow{kDriveUnusable, -30, 94, kNothing, kExit},
    ResultRow{kFileKept, -31, 622, kFileName, 4},
    ResultRow{kSelEmptyNotSaved, -32, 95, kNothing, 3},
    ResultRow{kSelChangedNotCleared, -33, 623, kNothing, 1},
};

constexpr bool rowsFollowTheResults() {
    if (kViewerResults.size() != static_cast<std::size_t>(ViewerResult::kCount))
        return false;
    for (std::size_t i = 0; i < kViewerResults.size(); ++i) {
        if (kViewerResults[i].result != static_cast<ViewerResult>(i))
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kViewerResults[j].code == kViewerResults[i].code)
                return false;
    }
    return true;
}
static_assert(rowsFollowTheResults(), "one row per result, in order, each with a code of its own");
} // namespace result_rows
using result_rows::kViewerResults;

constexpr std::int32_t code(ViewerResult result) {
    return kViewerResults[static_cast<std::size_t>(result)].code;
}

} // namespace vantrel
