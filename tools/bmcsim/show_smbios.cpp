/*
 * Prints the simulated SMBIOS table and the mBMC memory image as text. showSmbios reports the
 * entry point settings and, for each structure, its type name, handle, length, formatted bytes and
 * numbered strings. showMbmc decodes the configuration byte and reports the access password only
 * as empty, erased or set. It then dumps the memory from a local copy whose password bytes are
 * overwritten with zeros.
 */
#include "bmcsim.h"

#include <iostream>

namespace bmcsim {
namespace {

// Offsets into the mBMC memory image; showMbmc reads them only when the image reaches past the
// last password byte, that is, when it holds at least 4Bh bytes.
constexpr std::size_t kConfigByte = 0x3A;
constexpr std::size_t kPasswordStart = 0x3B; // 16 bytes, through 004Ah
constexpr std::size_t kPasswordSize = 16;

struct TypeName {
    std::uint8_t type;
    const char* name;
};

const TypeName kTypeNames[] = {
    {0, "BIOS"},
    {1, "System"},
    {2, "Baseboard"},
    {3, "Chassis"},
    {4, "Processor"},
    {7, "Cache"},
    {8, "Port connector"},
    {9, "System slot"},
    {11, "OEM strings"},
    {12, "System config options"},
    {16, "Physical memory array"},
    {17, "Memory device"},
    {19, "Memory array mapped address"},
    {32, "System boot"},
    {38, "IPMI device"},
    {127, "End of table"},
};

// Unlisted types map to "OEM" from 128 up and to "other" below, so every type gets a name.
const char* typeName(std::uint8_t type) {
    for (const auto& t : kTypeNames) {
        if (t.type == type) {
            return t.name;
        }
    }
    return type >= 128 ? "OEM" : "other";
}

// Shows the password bytes only as whether they are set: the file holds
// them as device contents, but a listing should not repeat them.
std::string passwordState(const sim::Bytes& memory) {
    // Both flags start true and each byte can only clear them, so after the loop zero means all 16
    // bytes are 00h and erased means all are FFh. Zero is tested first; any mix prints as set.
    bool zero = true;
    bool erased = true;
    for (std::size_t i = kPasswordStart; i < kPasswordStart + kPasswordSize; ++i) {
        zero = zero && memory[i] == 0x00;
        erased = erased && memory[i] == 0xFF;
    }
    return zero ? "empty (all 00h)" : erased ? "erased (all FFh)" : "set (hidden)";
}

} // namespace

void showSmbios(const sim::MachineState& state) {
    const sim::Smbios& s = state.smbios;
    std::cout << format("SMBIOS %u.%u: %s, table %s 1 MB, %zu structures, PnP BIOS %s\n", s.major,
                        s.minor, s.present ? "entry point present" : "no entry point",
                        s.aboveOneMb ? "above" : "below", s.structures.size(),
                        state.pnpBios ? "present" : "absent");
    for (const auto& st : s.structures) {
        std::cout << format("Type %u (%s), handle %04Xh, length %02zXh\n", st.type,
                            typeName(st.type), st.handle, st.fields.size() + 4);
        if (!st.fields.empty()) {
            std::cout << "  fields: " << hexBytes(st.fields.data(), st.fields.size()) << "\n";
        }
        // Strings are numbered from 1 in the listing.
        for (std::size_t i = 0; i < st.strings.size(); ++i) {
            std::cout << format("  string %zu: \"%s\"\n", i + 1, st.strings[i].c_str());
        }
    }
}

void showMbmc(const sim::MachineState& state) {
    // A copy, so blanking the password bytes below leaves the machine state unchanged.
    sim::Bytes memory = state.mbmc.memory;
    std::cout << format("mBMC memory: %zu bytes\n", memory.size());
    if (memory.size() >= kPasswordStart + kPasswordSize) {
        std::uint8_t config = memory[kConfigByte];
        // Each bit is shifted down to 0 or 1 before printing; e.g. config 05h prints bit 0 as 1,
        // bit 1 as 0 and bit 2 as 1.
        std::cout << format("Configuration byte (003Ah): %02Xh: bit 0 (SDR read-back) %u, "
                            "bit 1 (write protection) %u, bit 2 %u\n",
                            config, config & 1, config >> 1 & 1, config >> 2 & 1);
        std::cout << "Access password (003Bh-004Ah): " << passwordState(memory) << "\n";
        // The dump shows the password bytes as 00 so that it never reveals them.
        std::fill_n(memory.begin() + kPasswordStart, kPasswordSize, 0x00);
    }
    std::cout << "Memory (rows of FFh left out, password bytes shown as 00):\n";
    hexDump(memory, true);
}

} // namespace bmcsim
