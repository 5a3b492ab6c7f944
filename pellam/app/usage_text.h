#pragma once

#include "core/run_context.h"

#include <string>
#include <string_view>

namespace pellam {

// The first text of every run, ended by an empty line.
inline constexpr std::string_view kBanner = "\n Pellam Load Utility Version 6.7 \n\n";

// The help texts, each line ended by a line feed. The mBMC variants name the
// mini-BMC and its table display; every other interface kind (also a failed
// detection) gets the BMC variants.
std::string usageText(InterfaceKind kind);
std::string fruDisplayHelpText(InterfaceKind kind);
std::string examplesText(InterfaceKind kind);

} // namespace pellam
