/*
 * Finds the first row, searching the tables in the given order, whose NetFn and command match,
 * checks the data length against that row's bounds (C7h outside them) and runs its handler; C1h
 * when no row matches.
 */
#include "sim/bmc/bmc_runtime.h"

namespace sim::bmc {

Reply dispatch(std::span<const std::span<const Command>> tables, Runtime& runtime,
               const Controller& target, const Request& request) {
    for (const auto table : tables) {
        for (const Command& command : table) {
            if (command.netfn != request.netfn || command.cmd != request.cmd)
                continue;
            const std::size_t length = request.data.size();
            if (length < command.minLength ||
                (command.maxLength != kAnyLength && length > command.maxLength))
                return fail(Cc::InvalidLength);
            return command.handler(runtime, target, request);
        }
    }
    return fail(Cc::InvalidCommand);
}

} // namespace sim::bmc
