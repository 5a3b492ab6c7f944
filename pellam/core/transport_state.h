#pragma once

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/ipmi_device.h"
#include "platform/ports.h"

#include <array>
#include <cstdint>

namespace pellam {

// The machine services the BMC transport drives: I/O ports (KCS, SMBus host
// controller, PC timer), the PCI BIOS and the clock.
struct BmcPlatform {
    platform::Ports& ports;
    platform::Bios& bios;
    platform::Clock& clock;
    // The operating system's IPMI driver, when it owns the BMC's interface:
    // the KCS exchanges then go through it and the KCS ports stay untouched.
    platform::IpmiDevice* ipmi = nullptr;

    // A BMC reached over the network: the board's SMBus, ports and memory
    // are out of reach.
    bool overNetwork() const { return ipmi != nullptr && ipmi->overNetwork(); }
};

// How the SMBus exchange addresses the mBMC: a normal request and response,
// or one of the two firmware-transfer-mode commands (no response read).
enum class SmbusCommandMode : std::uint32_t {
    Request = 0,
    EnterTransfer = 1,
    ExitTransfer = 2,
};

inline constexpr std::size_t kMessageBufferSize = 64;

// Whether the transport reports a nonzero completion code. Only the SDR
// repository reader moves it: it starts not yet enabled (a refused Get SDR
// then means an empty repository), is enabled by the first record read, and
// a repository found empty is looked at again by the next read. The
// transport only asks reportsFailures().
class CompletionCodeReporting {
  public:
    enum class State : std::uint8_t {
        Enabled = 0,
        NotYetEnabled = 1,
        RepositoryEmpty = 6,
    };

    bool reportsFailures() const { return state_ == State::Enabled; }
    bool notYetEnabled() const { return state_ == State::NotYetEnabled; }
    bool repositoryEmpty() const { return state_ == State::RepositoryEmpty; }
    State state() const { return state_; }

    void enable() { state_ = State::Enabled; }
    void markRepositoryEmpty() { state_ = State::RepositoryEmpty; }
    // A repository found empty may have been written since: look again.
    void lookAgain() {
        if (state_ == State::RepositoryEmpty)
            state_ = State::NotYetEnabled;
    }
    // Tests start from a given state.
    void set(State state) { state_ = state; }

  private:
    State state_ = State::NotYetEnabled;
};

class QuietTransport;

// The transport's state for the whole run. The transport object owns it; the
// run makes one transport object and hands it to everything that reaches the
// BMC.
struct TransportState {
    // Failures are silent (see QuietTransport).
    bool quiet() const { return quiet_; }
    // A script probe that ended without failure leaves failures reported
    // again, whoever had silenced them.
    void clearQuiet() { quiet_ = false; }
    CompletionCodeReporting ccReporting;

    std::uint8_t channelOffset = 2; // added to the CProto port numbers
    std::array<std::uint8_t, kMessageBufferSize> request{};
    std::uint16_t requestLength = 0;
    std::array<std::uint8_t, kMessageBufferSize> response{};
    std::uint16_t responseLength = 0;
    std::uint16_t smbusBase = 0;         // SMBus host controller I/O base, 0 = not found
    std::uint16_t smbusSlaveAddress = 0; // mBMC write address (84h once detected)
    SmbusCommandMode smbusCommandMode = SmbusCommandMode::Request;
    std::uint8_t bridgeSequence = 0; // of the last forwarded request

  private:
    friend class QuietTransport;
    bool quiet_ = false;
};

// Transport failures go back as kAlreadyReported without a message while a QuietTransport
// lives (detection, the password test); the previous setting comes back
// when it ends.
class QuietTransport {
  public:
    explicit QuietTransport(TransportState& state) : state_(state), previous_(state.quiet_) {
        state_.quiet_ = true;
    }
    ~QuietTransport() { state_.quiet_ = previous_; }
    QuietTransport(const QuietTransport&) = delete;
    QuietTransport& operator=(const QuietTransport&) = delete;

  private:
    TransportState& state_;
    bool previous_;
};

} // namespace pellam
