#pragma once

namespace pellam {

class QuietProbe;

// Whether a script probe is running: FRU device access then shows no
// progress lines and reports no read failure. Only a QuietProbe sets it.
class ProbeQuiet {
  public:
    bool on() const { return on_; }

  private:
    friend class QuietProbe;
    bool on_ = false;
};

// Marks a probe as running while it lives; the previous setting comes back
// when it ends.
class QuietProbe {
  public:
    explicit QuietProbe(ProbeQuiet& state) : state_(state), previous_(state.on_) {
        state_.on_ = true;
    }
    ~QuietProbe() { state_.on_ = previous_; }
    QuietProbe(const QuietProbe&) = delete;
    QuietProbe& operator=(const QuietProbe&) = delete;

  private:
    ProbeQuiet& state_;
    bool previous_;
};

} // namespace pellam
