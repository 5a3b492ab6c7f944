/*
 * Builds the console help texts from fixed line tables, choosing the mBMC or the BMC wording by
 * interface kind. Each table is joined into one string with a newline after every line, and
 * trailing blanks are kept. The usage text starts from the mBMC table and has two lines swapped
 * for other kinds. The FRU help and the examples each have a separate table per kind.
 */
#include "app/usage_text.h"

#include <array>
#include <span>

namespace pellam {
namespace {

// The trailing blanks belong to the lines.
constexpr std::array<std::string_view, 16> kUsageMbmc = {
    "Usage:  PELLAM ",
    "        /? or /h              Displays usage information. ",
    "        /d {smb,fru,sdr,tbl}  Only displays requested area. ",
    "        /cfg filename.cfg     Uses custom CFG file. ",
    "        /p                    Pause between blocks of data. ",
    "",
    "        /fru, /sdr, /s, /nv, /pwd and others: see the documentation. ",
    "",
    "This utility must be run from a system executing DOS. Running in a Windows  ",
    "DOS box is insufficient and will provide incorrect results. Upon completing  ",
    "the programming of the FRU and SDR areas, the server should be rebooted. For ",
    "IPMI 1.0 compliant systems the SDR repository should be programmed before  ",
    "the FRU areas. IPMI 1.5 and IPMI 2.0 systems do not have this requirement. ",
    "For pre-IPMI 1.0 platforms, programming the BMC FRU clears the SDR",
    "repository; therefore the SDR repository must be reprogrammed.",
    "Note: Users may alternatively use a '-' instead of the '/'. ",
};

// The BMC wording of the /D FRU argument help, twenty lines long. The element count is fixed in
// the type, so adding a line means raising it. Fewer initializers than the count leave empty views
// at the end, which joinLines prints as extra blank lines.
constexpr std::array<std::string_view, 20> kFruHelpBmc = {
    "",
    "The /D FRU command may be followed with optional addresses that may be used ",
    "to view different FRU areas, instead of the default displaying of the BMC  ",
    "FRU. The arguments following the '/d FRU' are in the same order and value   ",
    "range as in the FRU file header:  NVS_TYPE, DEVICE_ID, DEV_CNTR,     ",
    "NVS_LUN, DEV_BUS and DEV_ADDRESS. The NVS LUN address and Device Controller ",
    "addresses are optional. If the LUN address is used, it must start with an    ",
    "'L'. Only LUN addresses of 0, 1, 2, and 3 are allowed. If the Device          ",
    "Controller address is used, it must start with a 'C'.                       ",
    "",
    "There are two basic ways of addressing most FRU devices: Direct Addressing  ",
    "and Indirect Addressing. When using Direct Addressing, the controller, LUN, ",
    "bus, and slave addresses must be supplied after the NVS type. When using     ",
    "Indirect Addressing, after the NVS type only the Device ID is necessary.    ",
    "",
    "  Usage for Direct Addressing: ",
    "  PELLAM /D FRU [NVS Type][Dev Ctlr][LUN][Bus][Slave Addr] ",
    "",
    "  Usage for Indirect Addressing: ",
    "  PELLAM /D FRU [NVS Type][Dev ID] ",
};

// Same layout as the BMC table, but it names the mBMC and differs in a few words. The two are
// separate copies, so a change to one does not reach the other.
constexpr std::array<std::string_view, 20> kFruHelpMbmc = {
    "",
    "The /D FRU command may be followed with optional addresses that may be used ",
    "to view different FRU areas, instead of the default displaying of the mBMC  ",
    "FRU. The arguments following the '/d FRU' are in the same order and value   ",
    "range as in the FRU file header, namely: NVS_TYPE, DEVICE_ID, DEV_CNTR,     ",
    "NVS_LUN, DEV_BUS and DEV_ADDRESS. The NVS LUN address and Device Controller ",
    "addresses are optional. If the LUN address is used, it must start with a    ",
    "'L'. Only LUN addresses of 0, 1, 2, & 3 are allowed. If the Device          ",
    "Controller address is used, it must start with a 'C'                        ",
    "",
    "There are two basic ways of addressing most FRU devices: Direct Addressing  ",
    "and Indirect Addressing. When using Direct Addressing, the Controller, LUN, ",
    "bus and slave addresses must be supplied after the NVS type. When using     ",
    "Indirect Addressing, after the NVS type only the Device ID is necessary.    ",
    "",
    "  Usage for Direct Addressing: ",
    "  PELLAM /D FRU [NVS Type][Dev Ctlr][LUN][Bus][Slave Addr] ",
    "",
    "  Usage for Indirect Addressing: ",
    "  PELLAM /D FRU [NVS Type][Dev ID] ",
};

// The BMC examples: the direct-addressing example names controller and slave 20h, and the closing
// paragraph lists FRU, SDR and PEF files.
constexpr std::array<std::string_view, 15> kExamplesBmc = {
    "Example: Direct Addressing the BMC.  Supply the NVS type, bus address and  ",
    "slave address. Additionally the Device Controller and LUN addresses may be  ",
    "used. ",
    "",
    "  PELLAM /D FRU IMBDEVICE C20 L00 FF 20 ",
    "",
    "Example: Indirect Addressing the BMC. Supply the NVS type and Device ID. ",
    "",
    "  PELLAM /D FRU IMBDEVICE 00 ",
    "",
    "The configuration file may be used to load multiple FRU, SDR and PEF files. ",
    "In the configuration file, each FRU, SDR and PEF file name must be called   ",
    "out. Additionally, each FRU area and FRU field to be programmed must also be   ",
    "specified.  The configuration file may be used to prompt or request       ",
    "information from the user, such as inquiring which FRU areas to program.  ",
};

// The mBMC examples use controller and slave 84h and add TBL files to the configuration paragraph,
// which takes one more line than the BMC version.
constexpr std::array<std::string_view, 16> kExamplesMbmc = {
    "Example: Direct Addressing the mBMC.  Supply the NVS type, bus address and  ",
    "slave address. Additionally the Device Controller and LUN addresses may be  ",
    "used. ",
    "",
    "  PELLAM /D FRU IMBDEVICE C84 L00 FF 84 ",
    "",
    "Example: Indirect Addressing the mBMC. Supply the NVS type and Device ID. ",
    "",
    "  PELLAM /D FRU IMBDEVICE 00 ",
    "",
    "The configuration file may be used to load multiple FRU, SDR, TBL and PEF  ",
    "files. In the configuration file, each FRU, SDR, TBL and PEF file name must    ",
    "be called out. Additionally, each FRU area and FRU field to be programmed    ",
    "must also be specified.  The configuration file may be used to prompt or        ",
    "request information from the user, such as inquiring which FRU areas to   ",
    "program.  ",
};

// Every line, empty ones included, gets a newline, so the text ends with one. An empty span gives
// an empty string.
std::string joinLines(std::span<const std::string_view> lines) {
    std::string text;
    for (const std::string_view line : lines) {
        text.append(line);
        text += '\n';
    }
    return text;
}

} // namespace

std::string usageText(InterfaceKind kind) {
    // A copy, so the swaps below leave the shared mBMC table unchanged for later calls.
    std::array<std::string_view, 16> lines = kUsageMbmc;
    // Indices 2 and 12 are the /d option line and the line that ends the IPMI 1.0 paragraph in
    // kUsageMbmc. Inserting or removing a line above either one in that table shifts what these
    // assignments replace.
    if (kind != InterfaceKind::Mbmc) {
        // Without the mini-BMC there is no table display to offer.
        lines[2] = "        /d {smb,fru,sdr}      Only displays requested area. ";
        // Same words as the mBMC line but without its trailing blank.
        lines[12] = "the FRU areas. IPMI 1.5 and IPMI 2.0 systems do not have this requirement.";
    }
    return joinLines(lines);
}

std::string fruDisplayHelpText(InterfaceKind kind) {
    // Every kind other than Mbmc gets the BMC text, in the same way as usageText and examplesText.
    return kind == InterfaceKind::Mbmc ? joinLines(kFruHelpMbmc) : joinLines(kFruHelpBmc);
}

std::string examplesText(InterfaceKind kind) {
    return kind == InterfaceKind::Mbmc ? joinLines(kExamplesMbmc) : joinLines(kExamplesBmc);
}

} // namespace pellam
