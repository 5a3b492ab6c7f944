#include "fru/fru_read_ahead.h"

#include <algorithm>

namespace pellam {

FruReadAhead::FruReadAhead(FruDeviceAccess& access, const FruTarget& target)
    : access_(access), target_(target) {
    const std::size_t size = access.lanDeviceSize(target);
    bytes_.assign(size, 0x00);
    have_.assign(size, false);
}

bool FruReadAhead::read(std::uint16_t offset, std::span<std::uint8_t> out) {
    const std::size_t end = offset + out.size();
    if (!covers(offset, out.size()))
        return false;
    for (std::size_t at = offset; at < end; ++at) {
        if (!have_[at] && !fetch(at, end))
            return false;
    }
    std::copy_n(bytes_.begin() + offset, out.size(), out.begin());
    return true;
}

// From the first missing byte up to `upTo`, rounded up to whole pieces of
// the size the BMC takes now, as far as the device goes.
bool FruReadAhead::fetch(std::size_t from, std::size_t upTo) {
    const std::size_t piece = access_.lanReadPiece();
    const std::size_t pieces = (upTo - from + piece - 1) / piece;
    const std::size_t count = std::min(pieces * piece, bytes_.size() - from);
    std::vector<std::uint8_t> buffer(count + 1, 0x00);
    if (access_.ReadFruBytes(target_, static_cast<std::uint16_t>(from), buffer,
                             static_cast<std::uint16_t>(count)) != ErrorCode::kSuccess)
        return false;
    std::copy_n(buffer.begin(), count, bytes_.begin() + static_cast<std::ptrdiff_t>(from));
    std::fill_n(have_.begin() + static_cast<std::ptrdiff_t>(from), count, true);
    return true;
}

} // namespace pellam
