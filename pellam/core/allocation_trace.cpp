/*
 * Prints a line for each traced allocation or release, flushed to standard output, but only when
 * the run's allocationTrace setting is on.
 */
#include "core/allocation_trace.h"

#include "core/text_format.h"

namespace pellam {
namespace {

void trace(RunContext& run, const char* verb, std::size_t bytes, const void* address) {
    if (!run.settings.allocationTrace)
        return;
    // Sizes print as at least four hex digits.
    run.out.write(
        formatText("%s 0x%04X bytes at address %p\n", verb, static_cast<unsigned>(bytes), address));
    run.out.flush();
}

} // namespace

void traceAllocation(RunContext& run, std::size_t bytes, const void* address) {
    trace(run, "Allocating", bytes, address);
}

void traceRelease(RunContext& run, std::size_t bytes, const void* address) {
    trace(run, "Deallocating", bytes, address);
}

} // namespace pellam
