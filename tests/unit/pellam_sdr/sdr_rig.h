#pragma once

// SDR programming on the real simulated machine, with every request the
// controller receives recorded; optionally an erase that never finishes.
// Tests change `state` and then call start().

#include "../support/sim_board.h"
#include "sdr/sdr_file.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::test {

inline constexpr std::uint8_t kStorageRequest = 0x28; // NetFn Storage, LUN 0
inline constexpr std::uint8_t kReserveCommand = 0x22;
inline constexpr std::uint8_t kClearCommand = 0x27;

class SdrRig : public SimBoard {
  public:
    using SimBoard::SimBoard;

    ErrorCode program(std::string_view text, std::vector<std::string> names = {}) {
        dos.put("TEST.SDR", std::string(text));
        return SDRFile(lib(), proto()).programSdrFile("TEST.SDR", names);
    }

    // The storage requests with this command byte, in order.
    std::vector<Bytes> storage(std::uint8_t command) {
        return bmc().matching(kStorageRequest, command);
    }

    // The same from the clear's reservation on: what follows the reads of
    // the backup (every request when nothing was cleared).
    std::vector<Bytes> storageFromClear(std::uint8_t command) {
        const auto& all = bmc().requests;
        const auto is = [](const Bytes& request, std::uint8_t code) {
            return request.size() >= 2 && request[0] == kStorageRequest && request[1] == code;
        };
        auto start = std::find_if(all.begin(), all.end(),
                                  [&](const Bytes& request) { return is(request, kClearCommand); });
        if (start == all.end())
            start = all.begin();
        while (start != all.begin() && !is(*start, kReserveCommand))
            --start;
        std::vector<Bytes> found;
        std::copy_if(start, all.end(), std::back_inserter(found),
                     [&](const Bytes& request) { return is(request, command); });
        return found;
    }

    // The erase status keeps saying "in progress".
    void eraseNeverEnds(bool never) {
        if (!never) {
            bmc().adjust = nullptr;
            return;
        }
        bmc().adjust = [](std::span<const std::uint8_t> request, sim::BmcReply& reply) {
            const bool eraseStatus = request.size() == 8 && request[0] == kStorageRequest &&
                                     request[1] == 0x27 && request[7] == 0x00;
            if (eraseStatus && reply.bytes.size() == 4)
                reply.bytes[3] = 0x00;
        };
    }
};

} // namespace pellam::test
