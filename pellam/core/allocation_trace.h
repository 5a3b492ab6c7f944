#pragma once

#include "core/run_context.h"

#include <cstddef>

namespace pellam {

// With /MA every creation and release of one of the utility's major objects
// prints a line with its size and address.
void traceAllocation(RunContext& run, std::size_t bytes, const void* address);
void traceRelease(RunContext& run, std::size_t bytes, const void* address);

} // namespace pellam
