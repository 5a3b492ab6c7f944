/*
 * Holds the run's fixed-size scratch buffer in run.scratch, zero-filled when taken and freed on
 * release or before reporting insufficient memory.
 */
#include "core/scratch_buffer.h"

#include <new>

namespace pellam {

bool allocateScratch(RunContext& run) {
    try {
        run.scratch.assign(kScratchBytes, 0);
    } catch (const std::bad_alloc&) {
        run.scratch.clear();
        return false;
    }
    return true;
}

void releaseScratch(RunContext& run) {
    // Swapping with an empty vector gives the capacity back, which clear would not.
    std::vector<std::uint8_t>().swap(run.scratch);
}

ErrorCode reportInsufficientMemory(RunContext& run) {
    releaseScratch(run);
    return run.report(ErrorCode::kInsufficientMemory);
}

} // namespace pellam
