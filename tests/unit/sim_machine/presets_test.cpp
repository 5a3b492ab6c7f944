/*
 * Checks the content of the built-in presets as a reader of each format would. FRU images are
 * walked area by area with their checksums. SDR and SEL records must have consecutive IDs, fixed
 * header bytes and a varied spread of types and timestamps. SMBIOS structures are counted and
 * their lengths compared with a table. The interface, the SMBus PCI function and the mbmc password
 * are checked for each preset, and unknown names must leave the target alone.
 */
#include "sim/machine/presets.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <set>

namespace sim {
namespace {

// A preset that fails to build records a failure and returns the default state, so later checks
// run on defaults.
MachineState preset(std::string_view name) {
    MachineState m;
    EXPECT_TRUE(makePreset(name, m)) << name;
    return m;
}

// Sums the span modulo 256; a checksummed span gives 0, for example 01h + FFh = 100h, which
// truncates to 0. The span must lie inside data.
std::uint8_t sum(const Bytes& data, std::size_t from, std::size_t size) {
    return static_cast<std::uint8_t>(
        std::accumulate(data.begin() + static_cast<std::ptrdiff_t>(from),
                        data.begin() + static_cast<std::ptrdiff_t>(from + size), 0u));
}

// Checks one FRU image as a reader would: header, then each area named in
// it (chassis, board, product) with version, length, fields, end marker,
// zero padding and checksum. Returns the number of areas.
int checkFruImage(const Bytes& image) {
    EXPECT_GE(image.size(), 8u);
    EXPECT_EQ(image[0], 0x01);
    EXPECT_EQ(sum(image, 0, 8), 0) << "common header checksum";
    int areas = 0;
    // Header bytes 2, 3 and 4 give the chassis, board and product area offsets in 8-byte units,
    // with 0 meaning the area is absent; a value of 1 puts the area at byte 8.
    for (std::size_t index : {2u, 3u, 4u}) {
        std::size_t start = image[index] * 8u;
        if (start == 0) {
            continue;
        }
        SCOPED_TRACE("area " + std::to_string(index));
        ++areas;
        // The area's second byte is its length in 8-byte units; the last byte of that length is
        // the checksum, which the field walk must not reach.
        std::size_t size = image[start + 1] * 8u;
        if (start + size > image.size()) {
            ADD_FAILURE() << "area runs past the image";
            return -1;
        }
        EXPECT_EQ(image[start], 0x01);
        EXPECT_EQ(sum(image, start, size), 0) << "area checksum";
        std::size_t at = start + (index == 3 ? 6 : 3); // board: language and 3-byte date
        int fields = 0;
        // The low six bits of each type/length byte give the field length: C5h skips 1 + 5 = 6
        // bytes to the next field.
        while (at < start + size - 1 && image[at] != 0xC1) {
            EXPECT_EQ(image[at] & 0xC0, 0xC0) << "8-bit ASCII type/length byte";
            at += 1 + (image[at] & 0x3F);
            ++fields;
        }
        if (at >= start + size - 1) {
            ADD_FAILURE() << "no end marker";
            return -1;
        }
        EXPECT_GE(fields, 2);
        // Bytes between the end marker and the checksum byte must all be zero.
        for (std::size_t pad = at + 1; pad < start + size - 1; ++pad) {
            EXPECT_EQ(image[pad], 0x00) << "padding at " << pad;
        }
        if (index == 3) {
            // The three date bytes are read little-endian, and a zero value fails.
            std::uint32_t minutes =
                image[start + 3] | image[start + 4] << 8 | image[start + 5] << 16;
            EXPECT_GT(minutes, 0u) << "board manufacturing date";
        }
    }
    return areas;
}

TEST(Presets, FruImagesAreValid) {
    MachineState server = preset("server");
    ASSERT_EQ(server.fru.count(0), 1u);
    EXPECT_EQ(server.fru[0].data.size(), 2048u);
    // The main board image holds all three areas; the satellite's 256-byte image holds one.
    EXPECT_EQ(checkFruImage(server.fru[0].data), 3);
    ASSERT_EQ(server.ipmb.size(), 1u);
    const Satellite& satellite = server.ipmb[0];
    ASSERT_EQ(satellite.fru.count(0), 1u);
    EXPECT_EQ(satellite.fru.at(0).data.size(), 256u);
    EXPECT_EQ(checkFruImage(satellite.fru.at(0).data), 1);
}

TEST(Presets, SdrRecordsAreWellFormed) {
    for (auto name : {"server", "server2", "mbmc"}) {
        SCOPED_TRACE(name);
        MachineState m = preset(name);
        std::set<std::uint8_t> types;
        std::uint16_t expectedId = 0x0001;
        for (const Bytes& r : m.sdr.records) {
            ASSERT_GE(r.size(), 6u);
            // Record IDs are little-endian in bytes 0 and 1 and must run 1, 2, 3 with no gap; byte
            // 4 must equal the length of what follows the 5-byte header.
            EXPECT_EQ(r[0] | r[1] << 8, expectedId++);
            EXPECT_EQ(r[2], 0x51);
            EXPECT_EQ(r[4], r.size() - 5) << "record length byte";
            types.insert(r[3]);
            // The ID string's type/length byte is the last fixed byte.
            std::size_t nameAt = r[3] == 0x01 ? 47 : r[3] == 0x02 ? 31 : 15;
            // For a type 01h record the type/length byte is at 47, so a name length of 10 in its
            // low five bits requires 47 + 1 + 10 = 58 bytes.
            EXPECT_EQ(r.size(), nameAt + 1 + (r[nameAt] & 0x1F));
        }
        // Across each preset the record types must be exactly these five, no more and no fewer.
        EXPECT_EQ(types, (std::set<std::uint8_t>{0x01, 0x02, 0x10, 0x11, 0x12}));
    }
}

TEST(Presets, SelHoldsVariedEventsFromTheFirstId) {
    for (auto [name, firstId] : {std::pair{"server", 0x0000}, {"server2", 0x0001}}) {
        SCOPED_TRACE(name);
        MachineState m = preset(name);
        // server numbers its SEL from 0000h and server2 from 0001h; IDs then rise by one per
        // entry.
        EXPECT_EQ(m.sel.firstId, firstId);
        ASSERT_GE(m.sel.entries.size(), 40u);
        std::set<std::uint8_t> sensorTypes;
        bool preInit = false, dated = false, unspecified = false, oemStamped = false, oem = false;
        std::uint16_t id = m.sel.firstId;
        for (const Bytes& e : m.sel.entries) {
            ASSERT_EQ(e.size(), 16u);
            EXPECT_EQ(e[0] | e[1] << 8, id++);
            std::uint32_t stamp =
                e[3] | e[4] << 8 | e[5] << 16 | static_cast<std::uint32_t>(e[6]) << 24;
            oemStamped = oemStamped || (e[2] >= 0xC0 && e[2] <= 0xDF);
            oem = oem || e[2] >= 0xE0;
            // Only entries with 02h in byte 2 count toward sensor types and the three timestamp
            // classes; the C0h–DFh and E0h-and-above ranges are tracked separately.
            if (e[2] == 0x02) {
                sensorTypes.insert(e[10]);
                preInit = preInit || stamp <= 0x20000000;
                dated = dated || (stamp > 0x20000000 && stamp != 0xFFFFFFFF);
                unspecified = unspecified || stamp == 0xFFFFFFFF;
            }
        }
        EXPECT_TRUE(preInit && dated && unspecified && oemStamped && oem);
        // Threshold, processor, memory, POST, log cleared, system event, boot, watchdog.
        for (std::uint8_t type : {0x01, 0x02, 0x04, 0x07, 0x0C, 0x0F, 0x10, 0x12, 0x1D, 0x23}) {
            EXPECT_EQ(sensorTypes.count(type), 1u) << std::hex << int(type);
        }
    }
}

// Formatted-area lengths (header included) of the SMBIOS 2.4 structures.
const std::pair<std::uint8_t, std::size_t> kSmbiosLengths[] = {
    {0, 0x18},  {1, 0x1B},  {2, 0x0F},  {3, 0x15},  {4, 0x23},   {7, 0x13},
    {11, 0x05}, {16, 0x0F}, {17, 0x1B}, {38, 0x12}, {127, 0x04},
};

std::string smbiosString(const SmbiosStructure& s, std::size_t offset) {
    // fields excludes the 4-byte header, so offset 04h is fields[0]; string numbers start at 1 and
    // 0 means no string.
    std::uint8_t number = s.fields.at(offset - 4);
    return number == 0 ? "" : s.strings.at(number - 1);
}

TEST(Presets, SmbiosDescribesTheBoard) {
    // The mini-BMC board's processors have no level-3 cache.
    const std::set<std::string> withL3 = {"L1-Cache", "L2-Cache", "L3-Cache"};
    const std::set<std::string> withoutL3 = {"L1-Cache", "L2-Cache"};
    for (auto [name, hasIpmi] : {std::pair{"server", true}, {"mbmc", true}, {"none", false}}) {
        SCOPED_TRACE(name);
        MachineState m = preset(name);
        EXPECT_TRUE(m.smbios.present);
        EXPECT_EQ(m.smbios.major, 2);
        EXPECT_EQ(m.smbios.minor, 4);
        std::map<std::uint8_t, int> counts;
        std::set<std::string> caches;
        std::set<std::uint16_t> handles;
        for (const auto& s : m.smbios.structures) {
            ++counts[s.type];
            EXPECT_TRUE(handles.insert(s.handle).second) << "duplicate handle";
            for (auto [type, length] : kSmbiosLengths) {
                if (type == s.type) {
                    // The formatted length includes the 4-byte header that fields omits.
                    EXPECT_EQ(s.fields.size() + 4, length) << "type " << int(type);
                }
            }
            if (s.type == 7) {
                caches.insert(smbiosString(s, 0x04));
            }
            if (s.type == 17) {
                EXPECT_EQ(s.fields[0x0E - 4], 0x09) << "DIMM form factor";
                EXPECT_FALSE(smbiosString(s, 0x10).empty());
            }
            if (s.type == 4) {
                EXPECT_EQ(smbiosString(s, 0x04).rfind("CPU ", 0), 0u);
            }
        }
        EXPECT_EQ(counts[0], 1);
        EXPECT_EQ(counts[1], 1);
        EXPECT_EQ(counts[2], 1);
        EXPECT_EQ(counts[3], 1);
        EXPECT_EQ(counts[4], 2);
        EXPECT_EQ(counts[17], 4);
        EXPECT_EQ(counts[11], 1);
        EXPECT_EQ(counts[38], hasIpmi ? 1 : 0);
        // The mbmc preset must list no L3 cache; the other two list L1, L2 and L3.
        EXPECT_EQ(caches, std::string(name) == "mbmc" ? withoutL3 : withL3);
        // The last structure must be of type 127.
        EXPECT_EQ(m.smbios.structures.back().type, 127);
    }
}

TEST(Presets, InterfacesAndTheSmbusFunction) {
    const std::pair<const char*, InterfaceKind> kCases[] = {
        {"server", InterfaceKind::Kcs},
        {"server2", InterfaceKind::Kcs},
        {"mbmc", InterfaceKind::Mbmc},
        {"none", InterfaceKind::None},
    };
    for (auto [name, interface] : kCases) {
        SCOPED_TRACE(name);
        MachineState m = preset(name);
        EXPECT_EQ(m.interface, interface);
        EXPECT_EQ(m.diskettes, 1);
        // Every preset must have the SMBus function at device 1Fh, function 3, with its BAR at 20h
        // marked as I/O space by bit 0.
        auto smbus = std::find_if(m.pci.begin(), m.pci.end(), [](const PciFunction& f) {
            return f.device == 0x1F && f.function == 3;
        });
        ASSERT_NE(smbus, m.pci.end());
        EXPECT_EQ(smbus->vendor, 0x8086);
        EXPECT_EQ(smbus->deviceId, 0x2930);
        EXPECT_EQ(smbus->bar20 & 1u, 1u) << "I/O space indicator";
    }
    EXPECT_EQ(preset("server").bmc.ipmiVersion, 0x51);
    EXPECT_EQ(preset("server2").bmc.ipmiVersion, 0x02);
    EXPECT_NE(preset("server2").sel.firstId, 0x0000);
}

TEST(Presets, MbmcIsWriteProtectedWithTheDefaultPassword) {
    MachineState m = preset("mbmc");
    // The memory must reach 4Bh so the 16-byte password from 3Bh to 4Ah can be read; bit 1 of byte
    // 3Ah must be set.
    ASSERT_GE(m.mbmc.memory.size(), 0x4Bu);
    EXPECT_EQ(m.mbmc.memory[0x3A] & 0x02, 0x02);
    Bytes password(m.mbmc.memory.begin() + 0x3B, m.mbmc.memory.begin() + 0x4B);
    EXPECT_EQ(password, (Bytes{'K', 'W', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(m.ipmb.empty());
}

TEST(Presets, UnknownNameLeavesTheTargetAlone) {
    MachineState m;
    m.diskettes = 3;
    // Names are case-sensitive and an empty name is refused; neither call changes the target.
    EXPECT_FALSE(makePreset("Server", m));
    EXPECT_FALSE(makePreset("", m));
    EXPECT_EQ(m.diskettes, 3);
    // The list of names and its order are fixed.
    EXPECT_EQ(presetNames(), (std::vector<std::string_view>{"server", "server2", "mbmc", "none"}));
}

} // namespace
} // namespace sim
