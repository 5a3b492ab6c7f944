#pragma once

#include "core/run_context.h"
#include "sdr/sdr_file.h"

#include <cstddef>
#include <nlohmann/json.hpp>

namespace pellam {

// One repository record as a JSON object: its number in the display
// (from 1), record ID, SDR version, type, length, the named fields of its
// layout (the names of the SDR save file), the ID string and the raw bytes.
nlohmann::ordered_json sdrRecordJson(const SdrRecord& record, std::size_t number);

// --json: every record a line (JSON Lines), in repository order; nothing
// for an empty repository.
void writeSdrJson(RunContext& run, const SdrRecordList& records);

} // namespace pellam
