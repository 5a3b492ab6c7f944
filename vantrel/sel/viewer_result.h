#pragma once

#include <cstdint>

namespace vantrel {

// The viewer's result codes: 0 success, 1 to 5 informational, negative
// errors. The values are the viewer's own numbers.
enum class ViewerResult : std::int32_t {
    kOk = 0,
    kSelNearlyFull = 1,
    kSelEmpty = 2,
    kSkippedRevisions = 3,
    kSkippedTypes = 4,
    kSkippedBoth = 5,
    kOutOfMemory = -5,
    kTableRebuildFailed = -7,
    kFileOpenFailed = -11, // not created for saving, or not opened
    kNotASavedFile = -12,
    kSavedFileEmpty = -13,
    kSavedRowsTooWide = -14,
    kSavedRowMisaligned = -15,
    kFileWriteFailed = -17,
    kSelInfoFailed = -18,
    kReserveSelFailed = -19,
    kClearSelFailed = -20,
    kSelEntryFailed = -21,
    kSelInfoLength = -22,
    kReserveSelLength = -23,
    kClearSelLength = -24,
    kSelEntryLength = -25,
    // A command-line save that saved nothing: the file exists and was kept
    // (the overwrite question was declined or met the end of the input).
    kFileKept = -31,
    // A command-line save of an empty SEL: nothing to save.
    kSelEmptyNotSaved = -32,
    // A save-and-clear found events added since the read: not cleared.
    kSelChangedNotCleared = -33,
};

constexpr std::int32_t code(ViewerResult result) {
    return static_cast<std::int32_t>(result);
}

} // namespace vantrel
