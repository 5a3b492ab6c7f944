/*
 * Carries out the subcommands that change a machine file. new builds a state from a preset and
 * creates the file. Each other command first checks its own arguments, then hands a small edit to
 * editFile, which opens the file, applies the edit to its in-memory state and saves. Argument
 * errors are reported before the file is opened. Errors that depend on the file's contents, such
 * as a missing device or a full SEL, come from inside the edit and get the path prefixed. main has
 * already checked the argument count against the command table, so the fixed indexes into args are
 * in range.
 */
#include "bmcsim.h"
#include "sim/machine/hex.h"
#include "sim/machine/machine_file.h"
#include "sim/machine/presets.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace bmcsim {
namespace {

using sim::Bytes;
using sim::MachineFile;
using sim::MachineState;

// Opens and locks the file, lets `edit` change the state, saves only when
// the edit succeeded: bad input never writes anything.
bool editFile(const std::string& path, const std::function<bool(MachineState&, std::string&)>& edit,
              std::string& error) {
    // An open failure returns MachineFile's own error text, without the path prefix added below.
    auto file = MachineFile::open(path, error);
    if (!file) {
        return false;
    }
    // Returning false here skips save, so the file on disk keeps its previous contents.
    if (!edit(file->state(), error)) {
        error = path + ": " + error;
        return false;
    }
    return file->save(error);
}

bool parseBytes(const std::string& text, std::string_view what, Bytes& out, std::string& error) {
    // An empty byte list is also bad input, so every caller gets at least one byte.
    if (!sim::parseHex(text, out) || out.empty()) {
        error = "bad hex in " + std::string(what) + ": \"" + text + "\"";
        return false;
    }
    return true;
}

std::string defaultMachinePath() {
    const char* env = std::getenv("BMC_MACHINE");
    // An empty BMC_MACHINE is treated the same as an unset one.
    return env != nullptr && *env != '\0' ? env : "machine.json";
}

} // namespace

bool runNew(const Args& args, std::string& error) {
    Args plain;
    bool force = false;
    // --force may appear anywhere, and the other arguments keep their order: "new P --force F"
    // gives PRESET P and FILE F.
    for (const auto& arg : args) {
        if (arg == "--force") {
            force = true;
        } else {
            plain.push_back(arg);
        }
    }
    // The command table allows three arguments so that --force fits; this check limits the rest to
    // PRESET and an optional FILE.
    if (plain.empty() || plain.size() > 2) {
        error = "usage: bmcsim new PRESET [FILE] [--force]";
        return false;
    }
    MachineState state;
    // The preset is built before the path is checked, so an unknown preset is reported even when
    // the file already exists.
    if (!sim::makePreset(plain[0], state)) {
        std::string names;
        for (auto name : sim::presetNames()) {
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        error = "unknown preset \"" + plain[0] + "\" (" + names + ")";
        return false;
    }
    std::string path = plain.size() == 2 ? plain[1] : defaultMachinePath();
    // access is used only to test existence, so without --force any existing path is refused.
    if (!force && ::access(path.c_str(), F_OK) == 0) {
        error = path + ": already exists (--force replaces it)";
        return false;
    }
    // create signals failure with a null pointer and fills in its own error text.
    return MachineFile::create(path, state, error) != nullptr;
}

bool runSetFru(const Args& args, std::string& error) {
    std::uint32_t offset = 0;
    Bytes data;
    // Four hex digits cap the offset at FFFFh.
    if (!sim::parseHexNumber(args[2], 4, offset)) {
        error = "bad offset \"" + args[2] + "\" (hex, up to 4 digits)";
        return false;
    }
    if (!parseBytes(args[3], "data", data, error)) {
        return false;
    }
    return editFile(
        args[0],
        [&](MachineState& state, std::string& problem) {
            sim::FruDevice* device = findFru(state, args[1], problem);
            if (device == nullptr) {
                return false;
            }
            // Bytes are only overwritten inside the existing image, which never grows. For a
            // 256-byte device, 32 bytes at F0h would end at byte 272, so they are refused.
            if (offset + data.size() > device->data.size()) {
                problem = format("FRU %s has %zu bytes; %zu bytes at %04Xh run past its end",
                                 args[1].c_str(), device->data.size(), data.size(), offset);
                return false;
            }
            std::copy(data.begin(), data.end(), device->data.begin() + offset);
            return true;
        },
        error);
}

namespace {

// The EEPROM named BUS:SLAVE on the BMC's private buses, or ADDR/BUS:SLAVE
// on those of the satellite at IPMB address ADDR (all hex).
sim::I2cDevice* findI2c(MachineState& state, const std::string& which, std::string& problem) {
    // Only the part after the first slash is split at the colon. "20/01:A0" selects satellite 20h,
    // bus 01h, slave A0h. Without a slash the BMC's own device list is searched.
    const std::size_t slash = which.find('/');
    const std::string rest = slash == std::string::npos ? which : which.substr(slash + 1);
    const std::size_t colon = rest.find(':');
    std::uint32_t satellite = 0;
    std::uint32_t bus = 0;
    std::uint32_t slave = 0;
    if (colon == std::string::npos || !sim::parseHexNumber(rest.substr(0, colon), 2, bus) ||
        !sim::parseHexNumber(rest.substr(colon + 1), 2, slave) ||
        (slash != std::string::npos &&
         !sim::parseHexNumber(which.substr(0, slash), 2, satellite))) {
        problem = "bad EEPROM \"" + which + "\" (BUS:SLAVE or ADDR/BUS:SLAVE, hex)";
        return nullptr;
    }
    std::vector<sim::I2cDevice>* devices = &state.i2c;
    if (slash != std::string::npos) {
        auto it = std::find_if(state.ipmb.begin(), state.ipmb.end(),
                               [&](const sim::Satellite& s) { return s.address == satellite; });
        if (it == state.ipmb.end()) {
            problem = format("no controller at IPMB address %02Xh", satellite);
            return nullptr;
        }
        devices = &it->i2c;
    }
    auto device = std::find_if(devices->begin(), devices->end(), [&](const sim::I2cDevice& d) {
        return d.bus == bus && d.address == slave;
    });
    if (device == devices->end()) {
        problem = "no EEPROM " + which;
        return nullptr;
    }
    // The pointer points into the chosen vector and is usable only while that vector is not
    // resized.
    return &*device;
}

} // namespace

bool runProtectI2c(const Args& args, std::string& error) {
    // The on/off word is checked before the file is opened, so a typo never touches the file.
    if (args[2] != "on" && args[2] != "off") {
        error = "write protection is on or off, not \"" + args[2] + "\"";
        return false;
    }
    return editFile(
        args[0],
        [&](MachineState& state, std::string& problem) {
            sim::I2cDevice* device = findI2c(state, args[1], problem);
            if (device == nullptr)
                return false;
            device->writeProtected = args[2] == "on";
            return true;
        },
        error);
}

bool runAddSel(const Args& args, std::string& error) {
    Bytes entry;
    if (!parseBytes(args[1], "SEL entry", entry, error)) {
        return false;
    }
    // Exactly 16 bytes are accepted. The capacity check needs the file, so it runs inside the
    // edit.
    if (entry.size() != 16) {
        error = format("a SEL entry has 16 bytes, not %zu", entry.size());
        return false;
    }
    return editFile(
        args[0],
        [&](MachineState& state, std::string& problem) {
            // Capacity counts entries: with capacity 3 and three entries stored, a fourth add
            // fails and nothing is saved.
            if (state.sel.entries.size() >= state.sel.capacity) {
                problem = format("the SEL is full (%u entries)", state.sel.capacity);
                return false;
            }
            state.sel.entries.push_back(entry);
            return true;
        },
        error);
}

bool runFillSel(const Args& args, std::string& error) {
    const std::string& text = args[1];
    // Allowing at most five digits keeps std::stoul from throwing. The FFFFh cap then rejects
    // 65536 through 99999. A count of 0 is accepted.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos || std::stoul(text) > 0xFFFF) {
        error = "the entry count is a decimal number from 0 to 65535, not \"" + text + "\"";
        return false;
    }
    return editFile(
        args[0],
        [&](MachineState& state, std::string&) {
            sim::fillSel(state.sel, static_cast<std::uint32_t>(std::stoul(text)));
            return true;
        },
        error);
}

bool runAddSdr(const Args& args, std::string& error) {
    Bytes record;
    if (!parseBytes(args[1], "SDR record", record, error)) {
        return false;
    }
    // Byte 4 of the header counts the bytes after the 5-byte header.
    if (record.size() < 5 || record[4] != record.size() - 5) {
        error = format("an SDR record is a 5-byte header and as many bytes as its byte 4 says; "
                       "got %zu bytes",
                       record.size());
        return false;
    }
    return editFile(
        args[0],
        [&](MachineState& state, std::string&) {
            state.sdr.records.push_back(record);
            return true;
        },
        error);
}

bool runClearSel(const Args& args, std::string& error) {
    return editFile(
        args[0],
        [](MachineState& state, std::string&) {
            // This edit cannot fail, so the file is rewritten even when the SEL was already empty.
            state.sel.entries.clear();
            return true;
        },
        error);
}

bool runClearFaults(const Args& args, std::string& error) {
    return editFile(
        args[0],
        [](MachineState& state, std::string&) {
            // Like clear-sel, this always saves, even when there were no rules to remove.
            state.faults.clear();
            return true;
        },
        error);
}

} // namespace bmcsim
