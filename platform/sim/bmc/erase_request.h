#pragma once

#include "sim/bmc/bmc_runtime.h"

#include <algorithm>
#include <array>

namespace sim::bmc {

// Clear SDR Repository and Clear SEL share their request: reservation ID (LS
// byte first), 'C', 'L', 'R', action (AAh initiate, 00h get status). The
// erase finishes at once but is reported in progress by the initiate and
// completed by the status poll. The erase cancels the reservation; its
// status may still be asked with the reservation that started it.
// Returns the reply, or nothing when the caller must erase now and then
// answer with eraseStarted().
inline std::optional<Reply> checkErase(const Reservation& held, const Request& request) {
    static constexpr std::array<std::uint8_t, 3> kClr{'C', 'L', 'R'};
    const std::uint16_t reservation = le16(request.data, 0);
    const std::uint8_t action = request.data[5];
    if (!std::equal(kClr.begin(), kClr.end(), request.data.begin() + 2))
        return fail(Cc::InvalidField);
    if (action == kEraseGetStatus) {
        if (!reservationHolds(held, reservation) && held.eraseId != reservation)
            return fail(Cc::ReservationCancelled);
        return ok({kEraseCompleted});
    }
    if (action != kEraseInitiate)
        return fail(Cc::InvalidField);
    if (!reservationHolds(held, reservation))
        return fail(Cc::ReservationCancelled);
    return std::nullopt;
}

inline Reply eraseStarted(Runtime& runtime, Reservation& held, const Request& request) {
    held.valid = false;
    held.eraseId = le16(request.data, 0);
    runtime.changed = true;
    return ok({kEraseInProgress});
}

} // namespace sim::bmc
