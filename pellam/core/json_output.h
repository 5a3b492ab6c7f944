#pragma once

#include "core/prg_error.h"
#include "core/run_context.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace pellam {

// Writes `value` as one line of JSON to the run's JSON output and flushes
// it. Only for runs with --json (run.json set).
void writeJsonLine(RunContext& run, const nlohmann::ordered_json& value);

// Bytes as upper-case hex digits, two a byte, nothing between.
std::string hexBytes(std::span<const std::uint8_t> bytes);

// A program error code as JSON: its number and its message.
nlohmann::ordered_json errorJson(ErrorCode code);

} // namespace pellam
