/*
 * Builds the named machine states the simulator can start from. Each preset function fills a fresh
 * MachineState. The server, server2 and mbmc presets do this through addBoard, which fills the
 * board-wide parts (FRU, I2C devices, SDR, SEL, PEF, SMBIOS, PCI) from an IPMI version, a first
 * SEL ID and a board model. addBoard reads m.ipmb and m.interface, so a preset sets both before
 * calling it, and it replaces m.i2c, so extra I2C devices are added afterwards. makePreset looks a
 * name up in kPresets, and presetNames lists those names in table order.
 */
#include "sim/machine/presets.h"

#include "sim/machine/preset_parts.h"

#include <algorithm>
#include <array>

namespace sim {
namespace {

using namespace preset;

// Offsets into m.mbmc.memory: the configuration byte sits just before the 16-byte password, which
// fills 3Bh through 4Ah.
constexpr std::size_t kMbmcConfigByte = 0x3A;
constexpr std::size_t kMbmcPassword = 0x3B; // 16 bytes
// Used both as the advertised filter count (parameter 05h) and as the loop bound that creates the
// filters, so the two always agree.
constexpr std::uint8_t kPefFilters = 16;

// Zero-pads the text to 16 bytes, so "KWB" gives those three characters followed by 13 zero bytes.
// The text must fit in 16 bytes.
Bytes passwordBytes(std::string_view text) {
    Bytes password(16, 0);
    std::copy(text.begin(), text.end(), password.begin());
    return password;
}

// The same three PCI functions go to every preset, including the one without a BMC.
std::vector<PciFunction> chipset() {
    PciFunction host{0x00, 0x00, 0, 0x8086, 0x29C0, 0x0006, 0, 0x06, 0x00};
    PciFunction lpc{0x00, 0x1F, 0, 0x8086, 0x2918, 0x0007, 0, 0x06, 0x01};
    // The SMBus host controller; its I/O base (0400h) is in register 20h, bit 0 = I/O.
    PciFunction smbus{0x00, 0x1F, 3, 0x8086, 0x2930, 0x0103, 0x0401, 0x0C, 0x05};
    return {host, lpc, smbus};
}

// Parameters are keyed by parameter number, and set entries by the pair of parameter 06h and a set
// selector.
PefConfig pefDefaults() {
    PefConfig pef;
    pef.parameters[0x01] = {0x01};        // PEF enabled
    pef.parameters[0x02] = {0x0F};        // all actions enabled
    pef.parameters[0x03] = {0x3C};        // start-up delay, seconds
    pef.parameters[0x04] = {0x3C};        // alert start-up delay, seconds
    pef.parameters[0x05] = {kPefFilters}; // number of event filters
    pef.parameters[0x08] = {0x04};        // number of alert policy entries
    // Selectors run from 1 to 16, so no filter entry exists under selector 0.
    for (std::uint8_t set = 1; set <= kPefFilters; ++set) {
        Bytes filter(20, 0x00); // disabled, software-configurable
        filter[0] = 0x80;
        pef.sets[{0x06, set}] = filter;
    }
    return pef;
}

// Overwrites every board field it touches. As a worked example, the SDR add time is 30 days before
// power-on and its erase time is 120 s earlier still. The SEL add time is 45 s after power-on, and
// its erase time is 9 days plus 7800 s (2 h 10 min) before power-on.
void addBoard(MachineState& m, std::uint8_t ipmiVersion, std::uint16_t selFirstId,
              const BoardModel& model = {}) {
    m.bmc.ipmiVersion = ipmiVersion;
    m.fru[0].data = baseboardFru(model.boardName);
    m.i2c = {{0x03, 0xA0, "AT24C02", spdEeprom()}, {0x05, 0x90, "DS1624S", ds1624Eeprom()}};
    // The sensor list depends on whether IPMB satellites exist, so m.ipmb must already be filled.
    m.sdr.records = sensorRecords(!m.ipmb.empty());
    m.sdr.addTimestamp = kPowerOnTime - 30 * 86400;
    m.sdr.eraseTimestamp = m.sdr.addTimestamp - 120;
    m.sel.firstId = selFirstId;
    m.sel.entries = eventRecords(selFirstId);
    m.sel.addTimestamp = kPowerOnTime + 45;
    m.sel.eraseTimestamp = kPowerOnTime - 9 * 86400 - 7800;
    m.pef = pefDefaults();
    // Takes m.interface, which each preset sets before calling addBoard.
    m.smbios = smbiosTables(m.interface, ipmiVersion, model);
    m.pci = chipset();
}

// KCS interface, one backplane satellite on the IPMB, IPMI version 51h, SEL IDs from 0000h and the
// default board model.
MachineState server() {
    MachineState m;
    m.interface = InterfaceKind::Kcs;
    Satellite backplane;
    backplane.address = kBackplaneAddress;
    backplane.fru[0].data = backplaneFru();
    backplane.i2c = {{0x03, 0xA2, "AT24C02", Bytes(256, 0xFF)}};
    m.ipmb = {backplane};
    // addBoard replaces m.i2c, so the identity-register device below must be pushed after this
    // call.
    addBoard(m, 0x51, 0x0000);
    // The board identity register on the sensor bus, and the settings the
    // configuration query answers.
    m.i2c.push_back({0x15, 0xD0, "AT24C02", Bytes(16, 0x00)});
    m.oemConfig = {{"BOARD", "CS2400"}, {"PLATFORMNAME", "CALDER"}};
    return m;
}

MachineState server2() {
    MachineState m;
    m.interface = InterfaceKind::Kcs;
    // Builds a whole server state and keeps only its satellite list, so both presets share the
    // same backplane.
    m.ipmb = server().ipmb;
    m.bmc.firmwareMajor = 0x02;
    m.bmc.firmwareMinor = 0x05;
    m.bmc.additionalSupport = 0xBF;
    m.bmc.productId = 0x0022;
    BoardModel model;
    model.biosVersion = "CS25.86B.0012.P05.0811201530";
    model.platform = "Calder CS2400-R2 Platform";
    model.dimmMegabytes = 2048;
    model.cpuSignature = 0x00000F41; // family F, model 4, stepping 1
    // Passes IPMI version 02h and a SEL that starts at ID 0001h, together with the firmware fields
    // set above.
    addBoard(m, 0x02, 0x0001, model);
    // The platform's own LAN parameter on channel 3.
    m.lan = {{0x03, 0xC3, {0x01}}};
    m.oemConfig = {{"BOARD", "CS2400-R2"}, {"PLATFORMNAME", "CALDER"}};
    return m;
}

// The mini-BMC: reached over the SMBus only, its configuration byte with
// write protection on (bit 1) and SDR read-back option clear, the default
// access password "KWB" behind it.
MachineState mbmc() {
    MachineState m;
    m.interface = InterfaceKind::Mbmc;
    m.bmc.deviceId = 0x01;
    m.bmc.firmwareMajor = 0x00;
    m.bmc.firmwareMinor = 0x27;
    m.bmc.additionalSupport = 0x8F;
    m.bmc.productId = 0x0100;
    BoardModel model;
    model.biosVersion = "CS12.86B.0031.P01.0703020915";
    model.boardName = "CS1200BB";
    model.platform = "Calder CS1200 Platform";
    model.dimmMegabytes = 512;
    model.cpuSignature = 0x00000F41;
    model.l3Cache = false;
    addBoard(m, 0x51, 0x0000, model);
    // The eight header bytes fill offsets 0-7 and the password fills 3Bh-4Ah, so the memory must
    // be at least 4Bh bytes long.
    const std::uint8_t header[] = {'M', 'B', 'M', 'C', 0x00, 0x27, 0x01, 0x00};
    std::copy(std::begin(header), std::end(header), m.mbmc.memory.begin());
    m.mbmc.memory[kMbmcConfigByte] = 0x06; // bit 2 set, bit 1 write-protected
    Bytes password = passwordBytes("KWB");
    std::copy(password.begin(), password.end(), m.mbmc.memory.begin() + kMbmcPassword);
    // The same padded 16 bytes are stored as the expected user password, so the memory image and
    // the expected password match.
    m.userPassword = password;
    return m;
}

// Skips addBoard, so FRU, SDR, SEL, PEF and I2C keep their MachineState defaults. Only SMBIOS
// (IPMI version 0) and PCI are filled.
MachineState none() {
    MachineState m;
    m.interface = InterfaceKind::None;
    m.smbios = smbiosTables(InterfaceKind::None, 0);
    m.pci = chipset();
    return m;
}

struct Preset {
    std::string_view name;
    MachineState (*make)();
};

// Entry order here is the order presetNames reports.
constexpr std::array<Preset, 4> kPresets{{
    {"server", server},
    {"server2", server2},
    {"mbmc", mbmc},
    {"none", none},
}};

} // namespace

// Compares names exactly, so case matters, and takes the first match. `out` is assigned only when
// a name matches.
bool makePreset(std::string_view name, MachineState& out) {
    for (const auto& preset : kPresets) {
        if (preset.name == name) {
            out = preset.make();
            return true;
        }
    }
    return false;
}

const std::vector<std::string_view>& presetNames() {
    // Built once, on the first call, from kPresets. The function-local static is initialized only
    // once, even across threads.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const auto& preset : kPresets) {
            list.push_back(preset.name);
        }
        return list;
    }();
    return names;
}

} // namespace sim
