/*
 * Dispatches the first command-line argument to an entry of the commands table, after answering
 * --help and --version. main checks the argument count against the entry's minArgs and maxArgs
 * before calling its run function. Every failure prints one "bmcsim: " line on standard error and
 * exits with status 2.
 */
#include "bmcsim.h"
#include "sim/machine/presets.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string_view>

namespace bmcsim {
namespace {

// 0 done; 2 bad input or a file that cannot be used (1 is kept free).
constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;

void printHelp() {
    std::cout << "Usage: bmcsim COMMAND ARGUMENTS\n\nCommands:\n";
    for (const auto& c : commands()) {
        std::string line = "  bmcsim " + std::string(c.name) + " " + std::string(c.usage);
        // %.*s is used because summary is a string_view and need not end in a NUL. Padding to 44
        // columns lines up the summaries.
        std::cout << format("%-44s %.*s\n", line.c_str(), static_cast<int>(c.summary.size()),
                            c.summary.data());
    }
    std::cout << "\nPresets:";
    for (auto name : sim::presetNames()) {
        std::cout << " " << name;
    }
    std::cout << "\nFor new, FILE defaults to $BMC_MACHINE, else machine.json.\n";
}

bool runHelp(const Args&, std::string&) {
    printHelp();
    return true;
}

void printVersion() {
    std::cout << "bmcsim (pellam and vantrel's simulated machine) 0.1\n"
                 "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                 "This is free software: you are free to change and redistribute it.\n"
                 "There is NO WARRANTY, to the extent permitted by law.\n";
}

// --help and --version as the only argument; false for anything else.
bool answerLongOption(std::string_view arg) {
    if (arg == "--help")
        printHelp();
    else if (arg == "--version")
        printVersion();
    else
        return false;
    // The flush lets main test std::cout.good() for a failed write right after this returns.
    std::cout.flush();
    return true;
}

} // namespace

const std::vector<Command>& commands() {
    // The table is built once, on the first call, and help prints it in this order. minArgs and
    // maxArgs count the arguments after the command name: new allows three so that --force fits,
    // and add-fault needs at least one KEY=VALUE.
    static const std::vector<Command> table = {
        {"new", "PRESET [FILE] [--force]", "create a machine file from a preset", 1, 3, runNew},
        {"show", "FILE [SECTION]",
         "summary, or SECTION: fru N|ADDR:N, sdr, sel, smbios, mbmc, faults", 1, 3, runShow},
        {"set-fru", "FILE N|ADDR:N OFFSET HEX", "write bytes into a FRU device", 4, 4, runSetFru},
        {"protect-i2c", "FILE EEPROM on|off",
         "write-protect an EEPROM: BUS:SLAVE, or ADDR/BUS:SLAVE on a satellite", 3, 3,
         runProtectI2c},
        {"add-sel", "FILE HEX16", "append a 16-byte SEL entry as given", 2, 2, runAddSel},
        {"fill-sel", "FILE COUNT", "replace the SEL by COUNT entries of varied events", 2, 2,
         runFillSel},
        {"add-sdr", "FILE HEX", "append a whole SDR record as given", 2, 2, runAddSdr},
        {"clear-sel", "FILE", "remove every SEL entry", 1, 1, runClearSel},
        {"add-fault", "FILE KEY=VALUE...", "append a fault rule", 2, 64, runAddFault},
        {"clear-faults", "FILE", "remove every fault rule", 1, 1, runClearFaults},
        {"help", "", "show this table", 0, 0, runHelp},
    };
    return table;
}

} // namespace bmcsim

int main(int argc, char** argv) {
    using namespace bmcsim;
    // Under a file-size limit the save fails with EFBIG and removes its
    // temporary file instead of the process being killed halfway.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) {
        std::cerr << "bmcsim: no command given (bmcsim help lists them)\n";
        return kExitBadInput;
    }
    // Long options are answered only as the sole argument. Because SIGPIPE is ignored, output into
    // a closed pipe leaves the stream bad, and the exit status is 2.
    if (argc == 2 && answerLongOption(argv[1]))
        return std::cout.good() ? kExitOk : kExitBadInput;
    std::string name = argv[1];
    Args args(argv + 2, argv + argc);
    for (const auto& command : commands()) {
        if (command.name != name) {
            continue;
        }
        std::string error;
        // A count outside the table's range yields the usage line without calling run.
        if (args.size() < command.minArgs || args.size() > command.maxArgs) {
            error = "usage: bmcsim " + name + " " + std::string(command.usage);
        } else if (command.run(args, error)) {
            std::cout.flush();
            return kExitOk;
        }
        // Standard output is flushed before the message goes to standard error, so any partial
        // output appears ahead of it.
        std::cout.flush();
        std::cerr << "bmcsim: " << error << "\n";
        return kExitBadInput;
    }
    std::cerr << "bmcsim: unknown command \"" << name << "\" (bmcsim help lists them)\n";
    return kExitBadInput;
}
