#pragma once

#include <algorithm>
#include <cstdint>

namespace platform {

// How a wait on a device's status register spaces its reads. The first
// kSpinPolls reads come back to back (a BMC ready within microseconds is
// seen at once); after them the pause before each read starts at
// kFirstPauseMicros and doubles up to kLongestPauseMicros, so a slow or
// silent BMC costs a few reads per millisecond instead of a busy core.
// The wait's own limit is not the pacing's business: the caller keeps it,
// and never pauses past it.
class PollPacing {
  public:
    static constexpr unsigned kSpinPolls = 16;
    static constexpr std::uint32_t kFirstPauseMicros = 10;
    static constexpr std::uint32_t kLongestPauseMicros = 1000;

    // The pause to make before the next read; 0: read at once.
    std::uint32_t nextPauseMicros() {
        if (polls_ < kSpinPolls) {
            ++polls_;
            return 0;
        }
        pause_ = pause_ == 0 ? kFirstPauseMicros : std::min(pause_ * 2, kLongestPauseMicros);
        return pause_;
    }

  private:
    unsigned polls_ = 0;
    std::uint32_t pause_ = 0;
};

} // namespace platform
