#pragma once

// SDR programming on the real simulated machine, with every request the
// controller receives recorded; optionally an erase that never finishes.
// Tests change `state` and then call start().

#include "../support/sim_board.h"
#include "sdr/sdr_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace pellam::test {

inline constexpr std::uint8_t kStorageRequest = 0x28; // NetFn Storage, LUN 0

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
