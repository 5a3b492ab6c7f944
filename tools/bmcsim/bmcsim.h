#pragma once

#include "sim/machine/machine_state.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// bmcsim: the machine file from the command line. Every command returns
// false with a one-line `error` on bad input; nothing is written then.
namespace bmcsim {

using Args = std::vector<std::string>;

struct Command {
    std::string_view name;
    std::string_view usage; // arguments after the command name
    std::string_view summary;
    std::size_t minArgs;
    std::size_t maxArgs;
    bool (*run)(const Args& args, std::string& error);
};

// The subcommand table (name order as listed by "help").
const std::vector<Command>& commands();

bool runNew(const Args& args, std::string& error);
bool runShow(const Args& args, std::string& error);
bool runSetFru(const Args& args, std::string& error);
bool runProtectI2c(const Args& args, std::string& error);
bool runAddSel(const Args& args, std::string& error);
bool runFillSel(const Args& args, std::string& error);
bool runAddSdr(const Args& args, std::string& error);
bool runClearSel(const Args& args, std::string& error);
bool runAddFault(const Args& args, std::string& error);
bool runClearFaults(const Args& args, std::string& error);

// Sections of "show"; each writes to standard output.
void showSummary(const std::string& path, const sim::MachineState& state);
bool showFru(sim::MachineState& state, const std::string& which, std::string& error);
void showSdr(const sim::MachineState& state);
void showSel(const sim::MachineState& state);
void showSmbios(const sim::MachineState& state);
void showMbmc(const sim::MachineState& state);
void showFaults(const sim::MachineState& state);

std::string faultText(const sim::FaultRule& rule);

// printf-style formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// "0000: 01 02 ..." lines of 16 bytes; rows that are all FFh are left out
// when `skipErased` is set.
void hexDump(const sim::Bytes& bytes, bool skipErased);
std::string hexBytes(const std::uint8_t* data, std::size_t size);
// FRU device selector "N" (the BMC's device N) or "ADDR:N" (device N of the
// satellite controller at IPMB address ADDR), hex.
sim::FruDevice* findFru(sim::MachineState& state, const std::string& which, std::string& error);

} // namespace bmcsim
