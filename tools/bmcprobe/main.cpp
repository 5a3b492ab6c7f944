// bmcprobe: looks at this machine's BMC interfaces and firmware tables
// through the hw backend, the way the programs do. Used by the QEMU peer
// tests and for diagnosing a server by hand.
//
// Exit codes: 0 done, 1 what was asked for is not there, 2 no rights to the
// hardware, 3 bad command line.

#include "hw/firmware_scan.h"
#include "hw/hw_machine.h"
#include "hw/pci_config.h"
#include "hw/pnp_smbios.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kDone = 0;
constexpr int kNotFound = 1;
constexpr int kNoRights = 2;
constexpr int kUsage = 3;

using Args = std::span<char*>;

// Accepts bare hex or hex with a leading 0x/0X or a trailing h/H, so "0CA3h", "0xCA3" and "CA3"
// all give 0xCA3. The prefix or suffix is removed first, so "0x" or "h" alone becomes empty and is
// rejected, and any unparsed trailing character such as "12g" also gives nullopt.
std::optional<std::uint64_t> parseHex(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    if (text.ends_with('h') || text.ends_with('H'))
        text.remove_suffix(1);
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Prints 16 bytes per row, each row headed by its address in eight hex digits, and the last row
// may be short: 20 bytes at F0000h give a row at 000F0000 with 16 bytes and one at 000F0010 with
// 4.
void dump(std::span<const std::uint8_t> bytes, std::uint64_t address) {
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        std::printf("%08llX:", static_cast<unsigned long long>(address + at));
        for (std::size_t i = at; i < at + 16 && i < bytes.size(); ++i)
            std::printf(" %02X", bytes[i]);
        std::printf("\n");
    }
}

// Keeps printable ASCII (20h to 7Eh) as it is and writes every other byte as \xNN, so SMBIOS
// strings with control or high bytes still come out on one line.
std::string printable(std::span<const std::uint8_t> text) {
    std::string out;
    for (std::uint8_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "\\x%02X", c);
            out += hex.data();
        }
    }
    return out;
}

// Reads the status and data ports once each, with no handshake, so the data value is whatever the
// port returns at that moment; the arguments are ignored.
int probeKcs(hw::HwMachine& m, Args) {
    std::uint8_t status = m.ports().in8(0xCA3);
    std::uint8_t data = m.ports().in8(0xCA2);
    std::printf("kcs status 0CA3h=%02X data 0CA2h=%02X\n", status, data);
    return kDone;
}

// Waits up to two seconds for (status & mask) == value; false when it never came.
bool kcsWait(hw::HwMachine& m, std::uint8_t mask, std::uint8_t value) {
    // The status is checked before the deadline, so a port that already matches returns true at
    // once; otherwise this busy-polls the port with no pause.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while ((m.ports().in8(0xCA3) & mask) != value)
        if (std::chrono::steady_clock::now() > end)
            return false;
    return true;
}

// Leaves the KCS interface in its error state the way a host that gave up in
// the middle of an answer does: a Get Device ID request, then, with the first
// answer byte waiting, a data byte that is not READ.
int probeKcsBreak(hw::HwMachine& m, Args) {
    // In the status port, bit 1 is set while the BMC has not yet taken the last written byte, and
    // bit 0 is set while an answer byte is waiting.
    constexpr std::uint8_t kIbf = 0x02, kObf = 0x01;
    const std::array<std::uint8_t, 2> request{0x18, 0x01};
    // Each write waits until the previous byte has been taken. Once a wait times out, `ok &&`
    // skips every later wait, but the port writes still go out.
    bool ok = kcsWait(m, kIbf, 0);
    m.ports().out8(0xCA3, 0x61);
    ok = ok && kcsWait(m, kIbf, 0);
    // Reading the data port here empties any answer byte left from before, so the later wait for
    // bit 0 sees only the answer to this request.
    m.ports().in8(0xCA2);
    m.ports().out8(0xCA2, request[0]);
    ok = ok && kcsWait(m, kIbf, 0);
    // The second command-port write comes just before the last request byte, so the BMC treats the
    // next data byte as the end of the request.
    m.ports().out8(0xCA3, 0x62);
    ok = ok && kcsWait(m, kIbf, 0);
    m.ports().out8(0xCA2, request[1]);
    // The first answer byte is taken here, and then a byte other than READ is written in place of
    // the request for the next one.
    ok = ok && kcsWait(m, kObf, kObf);
    m.ports().in8(0xCA2);
    m.ports().out8(0xCA2, 0x55); // not READ (68h)
    ok = ok && kcsWait(m, kIbf, 0);
    std::printf("kcs-break status 0CA3h=%02X%s\n", m.ports().in8(0xCA3),
                ok ? "" : " (a wait ran out)");
    // A run in which any wait ran out exits with 1, even though the final status was still
    // printed.
    return ok ? kDone : kNotFound;
}

struct Bdf {
    std::uint8_t bus = 0, device = 0, function = 0;
};

// Needs BUS:DEV.FN with the dot after the colon, each part in hex: "00:1f.3" gives bus 0, device
// 1Fh, function 3. Because the parts are hex, "00:31.0" means device 49 and is rejected by the
// limit of 31.
std::optional<Bdf> parseBdf(std::string_view text) {
    auto colon = text.find(':');
    auto dot = text.find('.');
    if (colon == std::string_view::npos || dot == std::string_view::npos || dot < colon)
        return std::nullopt;
    auto bus = parseHex(text.substr(0, colon));
    auto device = parseHex(text.substr(colon + 1, dot - colon - 1));
    auto function = parseHex(text.substr(dot + 1));
    if (!bus || !device || !function || *bus > 0xFF || *device > 31 || *function > 7)
        return std::nullopt;
    return Bdf{static_cast<std::uint8_t>(*bus), static_cast<std::uint8_t>(*device),
               static_cast<std::uint8_t>(*function)};
}

// Reads one config dword in two ways to compare them: directly through the ports, and as two BIOS
// word reads at REG and REG+2. REG must be dword-aligned and at most FCh. The high word is printed
// before the low word so the BIOS value lines up with the direct one.
int probePci(hw::HwMachine& m, Args args) {
    auto bdf = args.size() == 2 ? parseBdf(args[0]) : std::nullopt;
    auto reg = args.size() == 2 ? parseHex(args[1]) : std::nullopt;
    if (!bdf || !reg || *reg > 0xFC || (*reg & 3) != 0)
        return kUsage;
    auto r = static_cast<std::uint8_t>(*reg);
    std::uint32_t direct =
        hw::pciReadConfigDword(m.ports(), bdf->bus, bdf->device, bdf->function, r);
    auto low = m.bios().pciReadConfigWord(bdf->bus, bdf->device, bdf->function, r);
    auto high = m.bios().pciReadConfigWord(bdf->bus, bdf->device, bdf->function,
                                           static_cast<std::uint8_t>(r + 2));
    std::printf("pci %02x:%02x.%x reg %02X mech1=%08X bios=%04X%04X status=%02X,%02X\n", bdf->bus,
                bdf->device, bdf->function, r, direct, high.value, low.value, low.status,
                high.status);
    return low.status == 0 && high.status == 0 ? kDone : kNotFound;
}

const char* originName(hw::SmbiosOrigin origin) {
    switch (origin) {
    case hw::SmbiosOrigin::Firmware:
        return "firmware";
    case hw::SmbiosOrigin::Synthesized:
        return "synthesized";
    case hw::SmbiosOrigin::None:
        break;
    }
    return "none";
}

// The printed length is the structure's formatted-area length byte, taken from offset 1 of its
// header in the table.
void listStructures(std::span<const std::uint8_t> table) {
    for (const auto& s : hw::walkStructures(table)) {
        std::printf("type %u handle %04X length %u\n", s.type, s.handle, table[s.offset + 1]);
        for (auto text : hw::structureStrings(table, s))
            std::printf("  \"%s\"\n", printable(text).c_str());
    }
}

// The table counts as above 1 MB when its end (address plus length) is past the 1 MB limit, even
// if it starts below it.
int probeSmbios(hw::HwMachine& m, Args) {
    auto entry = hw::findSmbiosEntryPoint(m.memory());
    if (!entry) {
        std::printf("smbios none (%s)\n", m.smbiosNote().c_str());
        return kNotFound;
    }
    const auto& info = entry->info;
    bool above = info.tableAddress + info.tableLength > platform::kOneMegabyte;
    std::printf("smbios entry %05X version %u.%u origin %s table %08llX length %u structures %u "
                "above-1mb %s\n",
                entry->address, info.major, info.minor, originName(m.smbiosOrigin()),
                static_cast<unsigned long long>(info.tableAddress), info.tableLength,
                info.structureCount, above ? "yes" : "no");
    auto table = hw::readStructureTable(m.memory(), info);
    if (table.empty()) {
        std::printf("smbios table unreadable\n");
        return kNotFound;
    }
    listStructures(table);
    return kDone;
}

// LEN must be 1 to 100000h. A range ending at or below 1 MB is copied with read(). F0000h with
// length 10000h ends exactly at 1 MB and so is read, while anything past it is mapped instead.
int probeMemory(hw::HwMachine& m, Args args) {
    auto address = args.size() == 2 ? parseHex(args[0]) : std::nullopt;
    auto length = args.size() == 2 ? parseHex(args[1]) : std::nullopt;
    if (!address || !length || *length == 0 || *length > 0x100000)
        return kUsage;
    if (*address + *length <= platform::kOneMegabyte) {
        std::vector<std::uint8_t> bytes(*length);
        if (!m.memory().read(static_cast<std::uint32_t>(*address), bytes))
            return kNotFound;
        dump(bytes, *address);
        return kDone;
    }
    auto mapped = m.memory().map(*address, *length);
    if (!mapped)
        return kNotFound;
    dump(mapped->bytes(), *address);
    return kDone;
}

int probePnp(hw::HwMachine& m, Args) {
    auto header = hw::findPnpHeader(m.memory());
    if (!header) {
        std::printf("pnp none\n");
        return kNotFound;
    }
    std::printf("pnp header %05X version %02X length %u entry %04X:%04X data %04X\n",
                header->address, header->version, header->length, header->entry.segment,
                header->entry.offset, header->entry.dataSelector);
    platform::PnpSmbiosInfo info;
    std::uint16_t code = m.bios().pnpGetSmbiosInfo(header->entry, info);
    std::printf("50h code %02X revision %02X structures %u largest %u base %08X size %u\n", code,
                info.revision, info.structureCount, info.largestStructure, info.storageBase,
                info.storageSize);
    // Structures are fetched only when function 50h succeeded, because the storage base it returns
    // is needed for the selector.
    if (code != platform::kPnpSuccess)
        return kNotFound;
    // The selector is the storage base as a real-mode paragraph: a base of F0000h gives selector
    // F000h.
    auto selector = static_cast<std::uint16_t>(info.storageBase >> 4);
    std::uint16_t handle = 0;
    std::string types;
    // The loop stops at the first failing call, when the handle reads FFFFh, or after
    // structureCount + 1 calls. The first byte of each structure is its type.
    for (unsigned n = 0; n <= info.structureCount && handle != 0xFFFF; ++n) {
        std::vector<std::uint8_t> structure;
        code = m.bios().pnpGetSmbiosStructure(header->entry, handle, structure, selector);
        if (code != platform::kPnpSuccess)
            break;
        types += " " + std::to_string(structure.at(0));
    }
    std::printf("51h code %02X types%s\n", code, types.c_str());
    return code == platform::kPnpSuccess ? kDone : kNotFound;
}

// Counts the toggles of the two busy-wait time bases the programs use over
// `kSampleMs` of real time: the refresh-request bit (bit 4 of port 61h, about
// every 15 us) and bit 1 of timer channel 1's counter (port 41h).
int probeTimers(hw::HwMachine& m, Args) {
    // Counts are divided by the 20 ms window with integer division, so 1330 refresh toggles print
    // as 66 per ms.
    constexpr std::uint64_t kSampleMs = 20;
    auto& ports = m.ports();
    std::uint8_t refresh = ports.in8(0x61) & 0x10;
    std::uint8_t channel1 = ports.in8(0x41) & 0x02;
    unsigned refreshToggles = 0, channel1Toggles = 0;
    std::uint64_t end = m.clock().micros() + kSampleMs * 1000;
    while (m.clock().micros() < end) {
        std::uint8_t r = ports.in8(0x61) & 0x10;
        std::uint8_t c = ports.in8(0x41) & 0x02;
        refreshToggles += r != refresh;
        channel1Toggles += c != channel1;
        refresh = r;
        channel1 = c;
    }
    std::printf("timers per-ms refresh-61h=%llu channel1-41h=%llu\n",
                static_cast<unsigned long long>(refreshToggles / kSampleMs),
                static_cast<unsigned long long>(channel1Toggles / kSampleMs));
    return kDone;
}

struct Command {
    std::string_view name;
    std::string_view usage;
    std::function<int(hw::HwMachine&, Args)> run;
};

// main matches argv[1] exactly against `name`, and usage() prints each `usage` string as a line of
// help.
const std::array<Command, 7> kCommands{{
    {"kcs", "kcs", probeKcs},
    {"kcs-break", "kcs-break", probeKcsBreak},
    {"pci", "pci BUS:DEV.FN REG", probePci},
    {"smbios", "smbios", probeSmbios},
    {"mem", "mem ADDR LEN", probeMemory},
    {"pnp", "pnp", probePnp},
    {"timers", "timers", probeTimers},
}};

int usage() {
    std::fprintf(stderr, "usage: bmcprobe COMMAND (numbers in hex)\n");
    for (const auto& c : kCommands)
        std::fprintf(stderr, "  bmcprobe %s\n", c.usage.data());
    return kUsage;
}

} // namespace

// The command name is checked before the hardware is opened, so a wrong name exits with 3 without
// needing rights to the hardware.
int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::string_view name = argv[1];
    const Command* command = nullptr;
    for (const auto& c : kCommands)
        if (c.name == name)
            command = &c;
    if (command == nullptr)
        return usage();
    std::string error;
    auto machine = hw::openHardware(error);
    if (!machine) {
        std::fprintf(stderr, "bmcprobe: %s\n", error.c_str());
        return kNoRights;
    }
    // Only the arguments after the command name are passed, so probePci and probeMemory see
    // exactly their two operands.
    int result = command->run(*machine, Args(argv + 2, static_cast<std::size_t>(argc - 2)));
    // stdout is flushed so that anything the probe has already printed is written out before a
    // usage message goes to stderr.
    std::fflush(stdout);
    return result == kUsage ? usage() : result;
}
