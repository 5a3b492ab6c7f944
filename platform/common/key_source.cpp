/*
 * Turns bytes from a descriptor into queued key words. fill waits with poll and appends the bytes
 * to pending_, or queues a resize key instead. decode takes as many whole keys from pending_ as
 * KeyMapper finds and keeps an unfinished sequence for the next fill.
 */
#include "common/key_source.h"

#include "common/resize_notice.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace common {

std::optional<platform::KeyWord> KeySource::take(bool wait) {
    for (;;) {
        // While input lasts, a partial sequence stays in pending_; after the end, it is decoded as
        // it is.
        decode(!eof_);
        if (!keys_.empty()) {
            platform::KeyWord key = keys_.front();
            keys_.pop_front();
            return key;
        }
        if (eof_)
            return std::nullopt;
        // If nothing completes the sequence within 50 ms, a lone ESC becomes the Esc key.
        if (!pending_.empty()) {
            if (!fill(kSequenceWaitMs))
                decode(false); // nothing followed: the sequence is what it is
            continue;
        }
        // fill also returns true when it hits the end of input; the loop then decodes the rest and
        // returns at the eof_ check.
        if (!fill(wait ? -1 : 0))
            return std::nullopt;
    }
}

bool KeySource::available() {
    if (keys_.empty() && !eof_)
        fill(0);
    decode(!eof_);
    return !keys_.empty();
}

void KeySource::discard() {
    keys_.clear();
    pending_.clear();
}

bool KeySource::fill(int timeoutMs) {
    // The terminal's size changes come as keys of their own.
    std::array<pollfd, 2> fds{{{fd_, POLLIN, 0}, {resizeNoticeFd(), POLLIN, 0}}};
    // The resize pipe is watched only once notices are enabled (fd not negative) and the
    // constructor asked for it.
    const nfds_t watched = fds[1].fd >= 0 && watchResize_ ? 2 : 1;
    int ready = 0;
    do {
        ready = ::poll(fds.data(), watched, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return false;
    // A resize wins over input ready at the same moment; those bytes wait for the next fill.
    // Draining merges several pending resizes into one key.
    if (watched == 2 && (fds[1].revents & POLLIN) != 0) {
        drainResizeNotices();
        keys_.push_back(platform::kScreenResized);
        return true;
    }
    std::array<std::uint8_t, 256> buffer{};
    ssize_t count = 0;
    do {
        count = ::read(fd_, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    // Both an error and a read of 0 bytes end the input for good.
    if (count <= 0)
        eof_ = true;
    else
        pending_.insert(pending_.end(), buffer.begin(), buffer.begin() + count);
    return true;
}

void KeySource::decode(bool moreMayFollow) {
    std::size_t used = 0;
    while (used < pending_.size()) {
        auto step = mapper_.next(std::span(pending_).subspan(used), moreMayFollow);
        if (!step)
            break;
        used += step->consumed;
        if (step->key)
            keys_.push_back(*step->key);
    }
    // Bytes are erased only after the loop, so the spans taken inside it stay valid.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

EndOfInputGuard::EndOfInputGuard(int limit, std::function<void()> giveUp)
    : limit_(limit), giveUp_(std::move(giveUp)) {
    // Flushing stdout first puts the program's output ahead of the message.
    if (!giveUp_) {
        giveUp_ = [] {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", kMessage);
            std::exit(kExitCode);
        };
    }
}

platform::KeyWord EndOfInputGuard::hit() {
    // With the default limit of 1000, the 1001st read after the end calls giveUp; if giveUp
    // returns, kEndOfInput is still given.
    if (++count_ > limit_)
        giveUp_();
    return platform::kEndOfInput;
}

} // namespace common
