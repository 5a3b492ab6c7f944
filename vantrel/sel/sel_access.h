#pragma once

#include "bmc/bmc_transport.h"
#include "bmc/sel_commands.h"
#include "platform/clock.h"
#include "sel/sel_record.h"
#include "sel/viewer_result.h"

#include <cstdint>

namespace vantrel {

using sel_commands::SelInfo;

// The viewer's SEL requests. Each returns 0 or its own failure code: a
// transport failure and a response of the wrong length (a rejected command
// among them) have a code per command.
class SelAccess {
  public:
    // Get SEL Entry is sent again at most this often while the BMC answers
    // with another record than the one asked for.
    static constexpr int kEntryRepeatLimit = 8;
    // Clear SEL asks for the erasure status at most this often, 100 ms apart.
    static constexpr int kClearPollLimit = 300;
    static constexpr std::uint32_t kClearPollDelayMs = 100;

    SelAccess(BmcTransport& transport, platform::Clock& clock)
        : transport_(transport), clock_(clock) {}

    ViewerResult getSelInfo(SelInfo& info);
    ViewerResult reserveSel(std::uint16_t& reservation);
    // Reads record `recordId`. When `nextId` is not 0 on entry, a response
    // for another record is asked again (bounded; -21 when the bound is
    // reached). On success `nextId` holds the next record ID.
    ViewerResult getSelEntry(std::uint16_t recordId, std::uint16_t& nextId, SelRecordBytes& record);
    // Reserve SEL, Clear SEL (initiate), then the status until the erasure
    // completes (bounded; -20 when the bound is reached).
    ViewerResult clearSel();
    // The same, but only while the SEL still holds what `read` (the Get SEL
    // Info of the read) described: after the reservation is taken, Get SEL
    // Info must give the same entry count and last-addition time, else the
    // log is left as it is and the result is -33.
    ViewerResult clearSelIfUnchanged(const SelInfo& read);

  private:
    bool exchange(const BmcRequest& request);
    // Clear SEL under the reservation, then its status until completed.
    ViewerResult erase(std::uint16_t reservation);

    BmcTransport& transport_;
    platform::Clock& clock_;
    BmcResponse response_;
};

} // namespace vantrel
