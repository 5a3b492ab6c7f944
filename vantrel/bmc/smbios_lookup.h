#pragma once

#include "platform/physical_memory.h"

#include <string>

namespace vantrel {

// Longest text taken from one SMBIOS string.
inline constexpr std::size_t kSmbiosNameMax = 64;

// Name of the index-th memory device (type 17, counted from 0 in table
// order): its device locator, followed by its bank locator and a blank when
// the two differ. False, with `name` untouched, when there is none.
bool memoryDeviceName(platform::PhysicalMemory& memory, int index, std::string& name);

// First word of the index-th processor's (type 4) socket designation. False,
// with `name` untouched, when there is none.
bool processorName(platform::PhysicalMemory& memory, int index, std::string& name);

} // namespace vantrel
