/*
 * Builds the preset SMBIOS 2.4 structure table. Each helper returns one structure, built field by
 * field in call order under a fixed handle. smbiosTables lists the structures in order and ends
 * with the type 127 structure. Handles link structures: processors name their cache structures,
 * and each memory device names the array at kArrayHandle, so a handle changed in one place must
 * change in the other. BoardModel supplies the fields that differ between preset boards.
 */
#include "sim/machine/preset_parts.h"
#include "sim/machine/smbios_builder.h"

#include <string>

namespace sim::preset {
namespace {

constexpr const char* kMaker = "Calder Systems";
constexpr std::uint16_t kArrayHandle = 0x1000;

SmbiosStructure bios(const BoardModel& model) {
    return StructureBuilder(0, 0x0000)
        .str(kMaker)
        .str(model.biosVersion)
        .u16(0xE800) // start segment
        .str("06/15/2007")
        .u8(0x0F)                // ROM size: 1 MB
        .u64(0x000000007FF99E80) // characteristics
        .bytes({0x33, 0x05})     // characteristics extension
        .bytes({0x00, 0x2C, 0x01, 0x05})
        .build();
}

SmbiosStructure system() {
    StructureBuilder b(1, 0x0100);
    b.str(kMaker).str("CS2400 Server").str("1.1").str("QSRV71340022");
    b.bytes({0x4C, 0x5A, 0x3D, 0x91, 0x1E, 0x07, 0x4B, 0x8A, 0x92, 0x1C, 0x00, 0x15, 0x17, 0x3A,
             0x5D, 0x40});                                   // UUID
    return b.u8(0x06).str("CS2400-R").str("Server").build(); // wake-up: power switch
}

SmbiosStructure baseboard(const BoardModel& model) {
    return StructureBuilder(2, 0x0200)
        .str(kMaker)
        .str(model.boardName)
        .str("D31427-205")
        .str("BQCS72400115")
        .str("")
        .u8(0x09) // hosting board, replaceable
        .str("Main Board")
        .u16(0x0300)
        .u8(0x0A) // motherboard
        .u8(0x00)
        .build();
}

SmbiosStructure chassis() {
    return StructureBuilder(3, 0x0300)
        .str(kMaker)
        .u8(0x17) // rack mount chassis
        .str("CS2400 2U")
        .str("QCHS71340022")
        .str("Asset 0042")
        .bytes({0x03, 0x03, 0x03, 0x03}) // states safe, security: none
        .u32(0)
        .u8(0x02) // 2U
        .u8(0x02) // power cords
        .bytes({0x00, 0x00})
        .build();
}

SmbiosStructure processor(int index, const BoardModel& model) {
    // Cache handles are three per processor from 0700h. Processor 1 gets 0703h for L1, 0704h for
    // L2 and 0705h for L3, the same numbers cache() computes. Without an L3 the third link is
    // FFFFh and no L3 structure is added.
    std::uint16_t cache = static_cast<std::uint16_t>(0x0700 + index * 3);
    return StructureBuilder(4, static_cast<std::uint16_t>(0x0400 + index))
        .str("CPU " + std::to_string(index + 1))
        .u8(0x03) // central processor
        .u8(0xB3) // family
        .str("GenuineProc")
        .u32(model.cpuSignature)
        .u32(0xBFEBFBFF) // feature flags
        .str("Calder X5355 Quad-Core @ 2.66GHz")
        .u8(0x8D) // 1.3 V
        .u16(333)
        .u16(3000)
        .u16(2666)
        .u8(0x41) // populated, enabled
        .u8(0x0F) // socket LGA771
        .u16(cache)
        .u16(static_cast<std::uint16_t>(cache + 1))
        .u16(model.l3Cache ? static_cast<std::uint16_t>(cache + 2) : 0xFFFF) // none
        .str("")
        .str("")
        .str("")
        .build();
}

SmbiosStructure cache(int processor, int level, std::uint16_t kilobytes) {
    // Level 2 of processor 0 gives handle 0701h and configuration 0181h, with the level minus one
    // in the low bits.
    std::uint16_t handle = static_cast<std::uint16_t>(0x0700 + processor * 3 + level - 1);
    std::uint16_t configuration =
        static_cast<std::uint16_t>(0x0180 | (level - 1)); // enabled, internal
    return StructureBuilder(7, handle)
        .str("L" + std::to_string(level) + "-Cache")
        .u16(configuration)
        .u16(kilobytes)
        .u16(kilobytes)
        .u16(0x0002)
        .u16(0x0002) // SRAM unknown
        .u8(0x00)
        .u8(0x05)                     // single-bit ECC
        .u8(level == 1 ? 0x04 : 0x05) // data / unified
        .u8(0x07)                     // 8-way
        .build();
}

SmbiosStructure memoryArray() {
    // The device count of 4 matches the four memory device structures smbiosTables adds, each of
    // which points back to this handle.
    return StructureBuilder(16, kArrayHandle)
        .u8(0x03)              // system board
        .u8(0x03)              // system memory
        .u8(0x06)              // multi-bit ECC
        .u32(16 * 1024 * 1024) // 16 GB in KB
        .u16(0xFFFE)
        .u16(4)
        .build();
}

SmbiosStructure dimm(int index, const BoardModel& model) {
    static const char* const kBanks[] = {"Channel A", "Channel A", "Channel B", "Channel B"};
    // Indices 0-3 give locators DIMM_A1, DIMM_A2, DIMM_B1 and DIMM_B2, device sets 1, 1, 2, 2 and
    // serials ending 30-33; kBanks covers only these four indices.
    return StructureBuilder(17, static_cast<std::uint16_t>(0x1100 + index))
        .u16(kArrayHandle)
        .u16(0xFFFE)
        .u16(72)
        .u16(64)
        .u16(model.dimmMegabytes)
        .u8(0x09) // DIMM
        .u8(static_cast<std::uint8_t>(index / 2 + 1))
        .str("DIMM_" + std::string(1, static_cast<char>('A' + index / 2)) +
             std::to_string(index % 2 + 1))
        .str(kBanks[index])
        .u8(0x13)    // DDR2
        .u16(0x0080) // synchronous
        .u16(667)
        .str("Kelmar")
        .str("0A1B2C" + std::to_string(30 + index))
        .str("")
        .str("KM72T128FB-Y5")
        .build();
}

SmbiosStructure oemStrings(const BoardModel& model) {
    StructureBuilder b(11, 0x0B00);
    // This count must agree with the three strings appended below.
    b.u8(3); // string count
    b.extraString(model.platform)
        .extraString("BMC:Calder IPMI")
        .extraString(std::string("FRU:") + model.boardName);
    return b.build();
}

SmbiosStructure ipmiDevice(InterfaceKind interface, std::uint8_t ipmiVersion) {
    // Any interface other than KCS, including Mbmc, is described with the SSIF values. For version
    // 02h the swapped revision is 20h.
    bool kcs = interface == InterfaceKind::Kcs;
    // Revision in BCD, major in bits 7:4: 51h on the wire (1.5) -> 15h here.
    std::uint8_t revision = static_cast<std::uint8_t>((ipmiVersion & 0x0F) << 4 | ipmiVersion >> 4);
    return StructureBuilder(38, 0x2600)
        .u8(kcs ? 0x01 : 0x04) // KCS / SSIF
        .u8(revision)
        .u8(kcs ? 0x20 : 0x84)    // slave address
        .u8(0xFF)                 // no NV storage device
        .u64(kcs ? 0x0CA3 : 0x84) // I/O 0CA2h (bit 0: I/O space) / SMBus address
        .u8(0x00)
        .u8(0x00)
        .build();
}

} // namespace

Smbios smbiosTables(InterfaceKind interface, std::uint8_t ipmiVersion, const BoardModel& model) {
    Smbios smbios;
    smbios.major = 2;
    smbios.minor = 4;
    auto& s = smbios.structures;
    // With an L3 cache and an interface, the table grows to 20 structures: these six, six caches,
    // the OEM strings, the array, four DIMMs, the IPMI device and the end structure.
    s = {bios(model),         system(),           baseboard(model), chassis(),
         processor(0, model), processor(1, model)};
    for (int p = 0; p < 2; ++p) {
        s.push_back(cache(p, 1, 64));
        s.push_back(cache(p, 2, 4096));
        if (model.l3Cache)
            s.push_back(cache(p, 3, 8192));
    }
    s.push_back(oemStrings(model));
    s.push_back(memoryArray());
    for (int d = 0; d < 4; ++d) {
        s.push_back(dimm(d, model));
    }
    // A board with InterfaceKind::None gets no IPMI device structure.
    if (interface != InterfaceKind::None) {
        s.push_back(ipmiDevice(interface, ipmiVersion));
    }
    s.push_back(StructureBuilder(127, 0x7F00).build());
    return smbios;
}

} // namespace sim::preset
