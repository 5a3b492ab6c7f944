#pragma once

#include "fru/fru_device_access.h"
#include "fru/fru_target.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pellam {

// One read pass over a FRU device across the network, where every request
// costs a round trip: a byte asked for that has not come yet is fetched
// with the bytes after it, as many as Read FRU Data takes in a request
// (never past the device's end), and kept for the rest of the pass. The
// header, the area length bytes, the MultiRecord headers read one byte at a
// time and the areas then cost a few large reads instead of many small
// ones. Each pass starts empty: a read-back reads the device again.
class FruReadAhead {
  public:
    FruReadAhead(FruDeviceAccess& access, const FruTarget& target);

    // Whether `count` bytes from `offset` can be read this way: false on a
    // local interface, for a device behind another controller, when the BMC
    // does not say the device's size, and for a run past the device's end.
    // The caller then reads as it would locally.
    bool covers(std::size_t offset, std::size_t count) const {
        return count > 0 && offset + count <= bytes_.size();
    }
    // `out.size()` bytes from `offset` (a run it covers); false when a read
    // fails (reported by the access).
    bool read(std::uint16_t offset, std::span<std::uint8_t> out);

  private:
    bool fetch(std::size_t from, std::size_t upTo);

    FruDeviceAccess& access_;
    const FruTarget& target_;
    std::vector<std::uint8_t> bytes_;
    std::vector<bool> have_;
};

} // namespace pellam
