/*
 * Maps fault kinds and interface kinds to the names used in the machine file's JSON and back, by
 * linear search through two fixed tables of pairs, and gives the largest length a fault rule may
 * carry. The writer turns kinds into names with these functions and the reader turns names back
 * into kinds, so a name in a table is both what gets written and the only spelling that is read
 * back.
 */
#include "sim/machine/machine_json.h"

#include <array>
#include <utility>

namespace sim {
namespace {

// Each row pairs one kind with one name, and names compare exactly, case included, so "CC" is not
// "cc". A new FaultKind needs a row here, and the count 20 has to be raised along with it.
constexpr std::array<std::pair<FaultKind, std::string_view>, 20> kFaultNames{{
    {FaultKind::CompletionCode, "cc"},
    {FaultKind::ShortReply, "short"},
    {FaultKind::LongReply, "long"},
    {FaultKind::WrongCommand, "wrong-command"},
    {FaultKind::NoAnswer, "no-answer"},
    {FaultKind::IbfStuck, "ibf-stuck"},
    {FaultKind::ErrorState, "error-state"},
    {FaultKind::ObfStuck, "obf-stuck"},
    {FaultKind::NoReadState, "no-read-state"},
    {FaultKind::ErrorOnRead, "error-on-read"},
    {FaultKind::IbfBusy, "ibf-busy"},
    {FaultKind::StaleByte, "stale-byte"},
    {FaultKind::ErrorOnWriteStart, "error-on-write-start"},
    {FaultKind::SmbusDeviceError, "smbus-device-error"},
    {FaultKind::SmbusBusError, "smbus-bus-error"},
    {FaultKind::PciBiosFail, "pci-bios-fail"},
    {FaultKind::NoSmbiosAnchor, "no-smbios-anchor"},
    {FaultKind::NoPnp, "no-pnp"},
    {FaultKind::PnpFail, "pnp-fail"},
    {FaultKind::Answer, "answer"},
}};

constexpr std::array<std::pair<InterfaceKind, std::string_view>, 3> kInterfaceNames{{
    {InterfaceKind::Kcs, "kcs"},
    {InterfaceKind::Mbmc, "mbmc"},
    {InterfaceKind::None, "none"},
}};

// Linear search. A kind with no row gives "?", which kindOf does not recognise, so that kind could
// not be read back from a written file.
template <typename Kind, std::size_t N>
std::string_view nameOf(const std::array<std::pair<Kind, std::string_view>, N>& table, Kind kind) {
    for (const auto& [k, name] : table) {
        if (k == kind) {
            return name;
        }
    }
    return "?";
}

// Any name with no row gives nullopt, an empty name included; callers turn that into their own
// "unknown ..." error.
template <typename Kind, std::size_t N>
std::optional<Kind> kindOf(const std::array<std::pair<Kind, std::string_view>, N>& table,
                           std::string_view name) {
    for (const auto& [k, n] : table) {
        if (n == name) {
            return k;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view faultKindName(FaultKind kind) {
    return nameOf(kFaultNames, kind);
}
// For IbfBusy the length is a delay in microseconds, capped at 999,999,999. Every other kind
// counts bytes, up to 65535.
std::uint32_t faultLengthLimit(FaultKind kind) {
    return kind == FaultKind::IbfBusy ? 999'999'999 : 0xFFFF;
}
std::optional<FaultKind> faultKindFromName(std::string_view name) {
    return kindOf(kFaultNames, name);
}
std::string_view interfaceName(InterfaceKind kind) {
    return nameOf(kInterfaceNames, kind);
}
std::optional<InterfaceKind> interfaceFromName(std::string_view name) {
    return kindOf(kInterfaceNames, name);
}

} // namespace sim
