/*
 * Wraps each SEL command of the viewer in one request/response exchange over the BMC transport,
 * and turns a transport failure or a response that does not parse into that command's
 * ViewerResult. Every command goes through exchange, which empties the shared response_ before the
 * transport fills it, so a parser never sees bytes left from the previous command. Both clear
 * paths take a reservation first and pass it to erase, which starts the erasure and then polls its
 * status under that same reservation.
 */
#include "sel/sel_access.h"

namespace vantrel {

namespace cmd = sel_commands;

bool SelAccess::exchange(const BmcRequest& request) {
    response_ = BmcResponse{};
    return transport_.bmcExchange(request, response_) == BmcResult::Ok;
}

ViewerResult SelAccess::getSelInfo(SelInfo& info) {
    if (!exchange(cmd::getSelInfoRequest()))
        return ViewerResult::kSelInfoFailed;
    const auto parsed = cmd::parseSelInfo(response_);
    if (!parsed)
        return ViewerResult::kSelInfoLength;
    info = *parsed;
    return ViewerResult::kOk;
}

ViewerResult SelAccess::reserveSel(std::uint16_t& reservation) {
    if (!exchange(cmd::reserveSelRequest()))
        return ViewerResult::kReserveSelFailed;
    const auto parsed = cmd::parseReservation(response_);
    if (!parsed)
        return ViewerResult::kReserveSelLength;
    reservation = *parsed;
    return ViewerResult::kOk;
}

ViewerResult SelAccess::getSelEntry(std::uint16_t recordId, std::uint16_t& nextId,
                                    SelRecordBytes& record) {
    const BmcRequest request = cmd::getSelEntryRequest(recordId);
    // The first request of a walk (for 0000h) takes whatever record comes.
    const bool checkId = nextId != 0;
    // attempt runs from 0 to kEntryRepeatLimit inclusive, so the request goes out at most 9 times;
    // only a mismatched record ID repeats, while a transport or parse failure ends the call at
    // once.
    for (int attempt = 0; attempt <= kEntryRepeatLimit; ++attempt) {
        if (!exchange(request))
            return ViewerResult::kSelEntryFailed;
        const auto entry = cmd::parseSelEntry(response_);
        if (!entry)
            return ViewerResult::kSelEntryLength;
        if (checkId && entry->recordId() != recordId)
            continue;
        // nextId and record are written only on success, so after any failure the caller's values
        // are unchanged.
        nextId = entry->nextId;
        record = entry->record;
        return ViewerResult::kOk;
    }
    return ViewerResult::kSelEntryFailed;
}

ViewerResult SelAccess::clearSel() {
    std::uint16_t reservation = 0;
    if (const ViewerResult reserved = reserveSel(reservation); reserved != ViewerResult::kOk)
        return reserved;
    return erase(reservation);
}

ViewerResult SelAccess::clearSelIfUnchanged(const SelInfo& read) {
    std::uint16_t reservation = 0;
    if (const ViewerResult reserved = reserveSel(reservation); reserved != ViewerResult::kOk)
        return reserved;
    // The info is read only after the reservation is held, and both the count and the
    // last-addition time are compared, so a log that changed since the caller's read is caught
    // even when its entry count came back equal.
    SelInfo now;
    if (const ViewerResult info = getSelInfo(now); info != ViewerResult::kOk)
        return info;
    if (now.entries != read.entries || now.additionTime != read.additionTime)
        return ViewerResult::kSelChangedNotCleared;
    return erase(reservation);
}

ViewerResult SelAccess::erase(std::uint16_t reservation) {
    std::uint8_t action = cmd::kEraseInitiate;
    // poll runs from 0 to kClearPollLimit inclusive: up to 301 requests with a 100 ms wait after
    // each incomplete status, about 30 s in all before kClearSelFailed.
    for (int poll = 0; poll <= kClearPollLimit; ++poll) {
        if (!exchange(cmd::clearSelRequest(reservation, action)))
            return ViewerResult::kClearSelFailed;
        const auto status = cmd::parseEraseStatus(response_);
        if (!status)
            return ViewerResult::kClearSelLength;
        if (*status == cmd::kEraseCompleted)
            return ViewerResult::kOk;
        clock_.delay(kClearPollDelayMs);
        // Only the first request initiates the erasure; each later one only asks for its status.
        action = cmd::kEraseGetStatus;
    }
    return ViewerResult::kClearSelFailed;
}

} // namespace vantrel
