#pragma once

#include "sim/machine/machine_state.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The machine file's JSON form: every MachineState field, bytes as hex
// strings. Version 1 of the format; a file without "format" is version 1.
namespace sim {

inline constexpr int kMachineFormat = 1;

nlohmann::ordered_json machineToJson(const MachineState& state);
// The whole file text, two-space indented, ending in a newline.
std::string machineToText(const MachineState& state);

// On failure `error` is one line without the file name, e.g.
// "line 3: ..." or "sel.entries[2]: bad hex"; `out` is left unchanged.
bool machineFromText(std::string_view text, MachineState& out, std::string& error);
bool machineFromJson(const nlohmann::json& json, MachineState& out, std::string& error);

std::string_view faultKindName(FaultKind kind);
// The largest `length` of a rule of this kind: a byte count, or microseconds
// for IbfBusy.
std::uint32_t faultLengthLimit(FaultKind kind);
std::optional<FaultKind> faultKindFromName(std::string_view name);
std::string_view interfaceName(InterfaceKind kind);
std::optional<InterfaceKind> interfaceFromName(std::string_view name);

} // namespace sim
