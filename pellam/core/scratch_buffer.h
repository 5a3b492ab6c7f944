#pragma once

#include "core/run_context.h"

#include <cstddef>

namespace pellam {

inline constexpr std::size_t kScratchBytes = 40'960;

// Takes the run's scratch buffer; false when the memory is not there.
bool allocateScratch(RunContext& run);
void releaseScratch(RunContext& run);

// Gives back the scratch buffer, so that the report has memory to run in,
// and reports kInsufficientMemory ("insufficient memory"). Returns
// kInsufficientMemory.
ErrorCode reportInsufficientMemory(RunContext& run);

} // namespace pellam
