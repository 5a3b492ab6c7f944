/*
 * Implements show and the formatting helpers the other commands share. runShow opens the machine
 * file and prints a summary when only the path is given. Otherwise showSection looks up the
 * section name in kSections. Each section is a function that prints one part of the state. fru has
 * no function in the table because it needs a device selector, so it goes through showFru.
 * findFru, which resolves an N or ADDR:N selector, is also used by set-fru.
 */
#include "bmcsim.h"
#include "sim/machine/hex.h"
#include "sim/machine/machine_file.h"
#include "sim/machine/machine_json.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

namespace bmcsim {
namespace {

using sim::MachineState;

struct Section {
    std::string_view name;
    void (*show)(const MachineState&); // null: "fru", which takes a device
};

const Section kSections[] = {
    {"fru", nullptr},       {"sdr", showSdr},   {"sel", showSel},
    {"smbios", showSmbios}, {"mbmc", showMbmc}, {"faults", showFaults},
};

bool showSection(MachineState& state, const Args& args, std::string& error) {
    const std::string& name = args[1];
    for (const auto& section : kSections) {
        if (section.name != name) {
            continue;
        }
        bool wantsDevice = section.show == nullptr;
        // Only fru takes a third argument: "show F fru 1" and "show F sel" pass, while "show F
        // fru" and "show F sel 1" are refused.
        if (wantsDevice != (args.size() == 3)) {
            error = wantsDevice ? "show fru needs a device: fru N or fru ADDR:N"
                                : "show " + name + " takes no argument";
            return false;
        }
        if (wantsDevice) {
            return showFru(state, args[2], error);
        }
        section.show(state);
        return true;
    }
    error = "unknown section \"" + name + "\" (fru, sdr, sel, smbios, mbmc, faults)";
    return false;
}

std::string identity(const sim::BmcIdentity& b) {
    return format("device ID %02Xh, revision %02Xh, firmware %u.%02X, IPMI %u.%u, manufacturer "
                  "%06Xh, product %04Xh, firmware transfer %s",
                  b.deviceId, b.deviceRevision, b.firmwareMajor & 0x7F, b.firmwareMinor,
                  b.ipmiVersion & 0x0F, b.ipmiVersion >> 4, b.manufacturerId, b.productId,
                  b.firmwareTransfer ? "on" : "off");
}

void listI2c(const char* label, const std::vector<sim::I2cDevice>& devices) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const auto& d = devices[i];
        // Only the first row carries the label; later rows get 12 blank columns so the text stays
        // aligned.
        std::cout << format("%-12s", i == 0 ? label : "")
                  << format("bus %02Xh address %02Xh %s, %zu bytes%s\n", d.bus, d.address,
                            d.type.c_str(), d.data.size(),
                            d.writeProtected ? ", write-protected" : "");
    }
}

} // namespace

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf only measures, and it consumes the list it is given, so it works on a
    // copy and keeps the original for the real write.
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A negative size, which signals a formatting error, gives an empty string.
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    // size + 1 leaves room for the NUL that vsnprintf writes, which lands on the string's own
    // terminator. For example, "%02Xh" with 10 measures 3 and yields "0Ah".
    std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    va_end(args);
    return text;
}

std::string hexBytes(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        // Bytes are joined by single spaces, with none before the first; a size of 0 gives an
        // empty string.
        text += (i == 0 ? "" : " ") + sim::hexNumber(data[i], 2);
    }
    return text;
}

void hexDump(const sim::Bytes& bytes, bool skipErased) {
    for (std::size_t row = 0; row < bytes.size(); row += 16) {
        // The last row may be short. 20 bytes give rows at 0000 and 0010, and the second row of 4
        // bytes counts as erased only if all 4 are FFh.
        std::size_t count = std::min<std::size_t>(16, bytes.size() - row);
        bool erased = true;
        for (std::size_t i = 0; i < count; ++i) {
            erased = erased && bytes[row + i] == 0xFF;
        }
        if (!(erased && skipErased)) {
            std::cout << format("  %04zX: ", row) << hexBytes(bytes.data() + row, count) << "\n";
        }
    }
}

sim::FruDevice* findFru(MachineState& state, const std::string& which, std::string& error) {
    std::size_t colon = which.find(':');
    std::uint32_t address = 0;
    std::uint32_t id = 0;
    // A colon marks a satellite device: "20:01" selects device 01h of the controller at IPMB
    // address 20h, while "01" alone selects the BMC's device 01h.
    bool onSatellite = colon != std::string::npos;
    if (!sim::parseHexNumber(which.substr(onSatellite ? colon + 1 : 0), 2, id) ||
        (onSatellite && !sim::parseHexNumber(which.substr(0, colon), 2, address))) {
        error = "bad FRU device \"" + which + "\" (N or ADDR:N, hex)";
        return nullptr;
    }
    std::map<std::uint8_t, sim::FruDevice>* devices = &state.fru;
    if (onSatellite) {
        auto it = std::find_if(state.ipmb.begin(), state.ipmb.end(),
                               [&](const sim::Satellite& s) { return s.address == address; });
        if (it == state.ipmb.end()) {
            error = format("no controller at IPMB address %02Xh", address);
            return nullptr;
        }
        devices = &it->fru;
    }
    // Two hex digits keep id at most FFh, so the cast to the map's uint8_t key loses nothing.
    auto device = devices->find(static_cast<std::uint8_t>(id));
    if (device == devices->end()) {
        error = "no FRU device " + which;
        return nullptr;
    }
    return &device->second;
}

bool runShow(const Args& args, std::string& error) {
    auto file = sim::MachineFile::open(args[0], error);
    if (!file) {
        return false;
    }
    // With two or three arguments, the section lookup and its argument check are left to
    // showSection.
    if (args.size() == 1) {
        showSummary(args[0], file->state());
        return true;
    }
    return showSection(file->state(), args, error);
}

void showSummary(const std::string& path, const MachineState& s) {
    std::cout << "Machine file " << path << " (format " << sim::kMachineFormat << ")\n";
    std::cout << format("%-12s%s\n",
                        "Interface:", std::string(sim::interfaceName(s.interface)).c_str());
    std::cout << format("%-12s%s\n", "BMC:", identity(s.bmc).c_str());
    for (const auto& [id, device] : s.fru) {
        std::cout << format("%-12s%zu bytes\n", format("FRU %02Xh:", id).c_str(),
                            device.data.size());
    }
    listI2c("I2C:", s.i2c);
    for (const auto& satellite : s.ipmb) {
        std::string label = format("IPMB %02Xh:", satellite.address);
        std::cout << format("%-12s%zu FRU device(s), %zu I2C device(s)\n", label.c_str(),
                            satellite.fru.size(), satellite.i2c.size());
    }
    std::cout << format("%-12s%zu records, capacity %u bytes\n", "SDR:", s.sdr.records.size(),
                        s.sdr.capacity);
    std::cout << format("%-12s%zu entries, first ID %04Xh, capacity %u entries\n",
                        "SEL:", s.sel.entries.size(), s.sel.firstId, s.sel.capacity);
    std::cout << format("%-12s%zu parameters, %zu sets\n", "PEF:", s.pef.parameters.size(),
                        s.pef.sets.size());
    std::cout << format("%-12s%zu bytes, configuration byte %02Xh\n", "mBMC:", s.mbmc.memory.size(),
                        s.mbmc.memory.size() > 0x3A ? s.mbmc.memory[0x3A] : 0xFF);
    std::cout << format("%-12s%zu parameters\n", "LAN:", s.lan.size());
    std::cout << format("%-12s%s, version %u.%u, %zu structures, table %s 1 MB\n",
                        "SMBIOS:", s.smbios.present ? "present" : "no entry point", s.smbios.major,
                        s.smbios.minor, s.smbios.structures.size(),
                        s.smbios.aboveOneMb ? "above" : "below");
    std::cout << format("%-12s%s\n", "PnP BIOS:", s.pnpBios ? "present" : "absent");
    // Only the first PCI row carries the label.
    for (std::size_t i = 0; i < s.pci.size(); ++i) {
        const auto& f = s.pci[i];
        std::cout << format(
            "%-12s%02X:%02X.%u %04X:%04X class %02X%02X command %04Xh bar20 %08Xh\n",
            i == 0 ? "PCI:" : "", f.bus, f.device, f.function, f.vendor, f.deviceId, f.classCode,
            f.subclass, f.command, f.bar20);
    }
    std::cout << format("%-12s%u\n", "Diskettes:", s.diskettes);
    std::cout << format("%-12s%zu rule(s)\n", "Faults:", s.faults.size());
}

} // namespace bmcsim
