/*
 * Prints the simulated BMC's SDR repository and SEL as text lines on standard output. showSdr
 * walks each stored record and looks its type byte up in kSdrKinds to get a name and the offset of
 * its ID string. It then appends type-specific fields from sdrDetails and the quoted ID string
 * from idString, followed by a hex dump of the whole record. showSel prints one line per SEL entry
 * through selLine, which picks one of three layouts from the record type byte and renders the
 * timestamp with timeText.
 */
#include "bmcsim.h"

#include <ctime>
#include <iostream>

namespace bmcsim {
namespace {

using sim::Bytes;

// Stamps at or below this value are printed as a raw hex count instead of being converted to a
// calendar time; see timeText.
constexpr std::uint32_t kPreInitLimit = 0x20000000; // up to here: seconds since BMC start-up

// One row of the SDR type table; sdrKind searches it linearly by type and returns null for any
// type not listed.
struct SdrKind {
    std::uint8_t type;
    const char* name;
    std::size_t nameAt; // index of the ID string type/length byte; 0: none
};

// Types missing from this table print as "(unknown)" with no ID string, and a zero nameAt tells
// idString there is nothing to read.
const SdrKind kSdrKinds[] = {
    {0x01, "full sensor", 47},
    {0x02, "compact sensor", 31},
    {0x03, "event-only", 16},
    {0x08, "entity assoc.", 0},
    {0x09, "dev-rel. assoc.", 0},
    {0x10, "generic locator", 15},
    {0x11, "FRU locator", 15},
    {0x12, "MC locator", 15},
    {0x13, "MC confirmation", 0},
    {0x14, "BMC channel info", 0},
    {0xC0, "OEM", 0},
};

const SdrKind* sdrKind(std::uint8_t type) {
    for (const auto& kind : kSdrKinds) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}

// Takes the length from the low five bits of the type/length byte at `at` and returns that many
// following bytes in quotes. Example: r[at] = C5h gives length 5 and the bytes at at+1 through
// at+5. An offset of 0 or at or past the record's end yields an empty string, and a length
// reaching past the end yields a marker text instead of reading out of range.
std::string idString(const Bytes& r, std::size_t at) {
    if (at == 0 || at >= r.size()) {
        return "";
    }
    std::size_t length = r[at] & 0x1F;
    if (at + 1 + length > r.size()) {
        return "(ID string runs past the record)";
    }
    return "\"" +
           std::string(r.begin() + static_cast<std::ptrdiff_t>(at + 1),
                       r.begin() + static_cast<std::ptrdiff_t>(at + 1 + length)) +
           "\"";
}

// Each case checks that the record is long enough for the highest index it reads; a shorter record
// gets no details. The trailing blank in each format separates the details from the ID string
// printed after them.
std::string sdrDetails(const Bytes& r) {
    switch (r[3]) {
    case 0x01:
    case 0x02:
    case 0x03:
        return r.size() > 13 ? format("owner %02Xh sensor %02Xh type %02Xh reading %02Xh ", r[5],
                                      r[7], r[12], r[13])
                             : "";
    case 0x10:
        return r.size() > 10 ? format("controller %02Xh slave %02Xh bus %u device type %02Xh ",
                                      r[5], r[6], r[7] & 0x07, r[10])
                             : "";
    case 0x11:
        return r.size() > 6 ? format("controller %02Xh FRU %02Xh ", r[5], r[6]) : "";
    case 0x12:
        return r.size() > 8 ? format("address %02Xh capabilities %02Xh ", r[5], r[8]) : "";
    default:
        return "";
    }
}

// Three cases: FFFFFFFFh prints as unspecified, values up to kPreInitLimit as a hex count, and
// anything larger is broken down as UTC seconds since the Unix epoch through gmtime_r.
std::string timeText(std::uint32_t stamp) {
    if (stamp == 0xFFFFFFFF) {
        return "unspecified";
    }
    if (stamp <= kPreInitLimit) {
        return format("pre-init %08Xh", stamp);
    }
    std::time_t seconds = stamp;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return format("%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Assembles four bytes starting at `at` as a little-endian value, e.g. bytes 78 56 34 12 give
// 12345678h. The top byte is cast before its shift by 24, so that shift works on an unsigned
// value.
std::uint32_t le32(const Bytes& e, std::size_t at) {
    return static_cast<std::uint32_t>(e[at] | e[at + 1] << 8 | e[at + 2] << 16) |
           static_cast<std::uint32_t>(e[at + 3]) << 24;
}

// Every layout starts with the record ID (bytes 0-1, little-endian) and the record type (byte 2)
// and reads bytes up to index 15. Type E0h and above has no timestamp, only the 13 bytes from
// offset 3. C0h to DFh has the timestamp at 3-6, a three-byte manufacturer at 7-9 and six data
// bytes. Lower types are decoded field by field.
std::string selLine(const Bytes& e) {
    std::string line = format("%04X  %02Xh  ", e[0] | e[1] << 8, e[2]);
    if (e[2] >= 0xE0) {
        return line + "OEM data " + hexBytes(e.data() + 3, 13);
    }
    // %-19s pads to the width of a full date and time, so the columns after it line up even for
    // shorter texts such as "unspecified".
    line += format("%-19s  ", timeText(le32(e, 3)).c_str());
    if (e[2] >= 0xC0) {
        return line + format("manufacturer %06Xh  OEM data ", e[7] | e[8] << 8 | e[9] << 16) +
               hexBytes(e.data() + 10, 6);
    }
    return line + format("generator %04Xh  EvMRev %02Xh  sensor type %02Xh #%02Xh  event %02Xh %s  "
                         "data %02X %02X %02X",
                         e[7] | e[8] << 8, e[9], e[10], e[11], e[12] & 0x7F,
                         (e[12] & 0x80) != 0 ? "deassertion" : "assertion", e[13], e[14], e[15]);
}

} // namespace

void showSdr(const sim::MachineState& state) {
    std::cout << format("SDR repository: %zu records, capacity %u bytes\n",
                        state.sdr.records.size(), state.sdr.capacity);
    for (const Bytes& r : state.sdr.records) {
        const SdrKind* kind = sdrKind(r[3]);
        // The record ID is the little-endian word in bytes 0-1 and the type is byte 3; the name is
        // padded to 17 characters to keep the details in one column.
        std::cout << format("%04X  %02Xh %-17s ", r[0] | r[1] << 8, r[3],
                            kind != nullptr ? kind->name : "(unknown)")
                  << sdrDetails(r) << idString(r, kind != nullptr ? kind->nameAt : 0) << "\n";
        // A second, indented line dumps every byte of the record.
        std::cout << "      " << hexBytes(r.data(), r.size()) << "\n";
    }
}

void showSel(const sim::MachineState& state) {
    std::cout << format("SEL: %zu entries, first ID %04Xh, capacity %u entries\n",
                        state.sel.entries.size(), state.sel.firstId, state.sel.capacity);
    for (const Bytes& e : state.sel.entries) {
        std::cout << selLine(e) << "\n";
    }
}

} // namespace bmcsim
