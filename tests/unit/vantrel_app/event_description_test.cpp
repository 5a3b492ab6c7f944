// Event descriptions over every path of the decoder, against the shipped
// English strings. Each expected text was put together by hand from the
// string numbers the decoding rules name.
#include "records.h"
#include "shipped_strings.h"

namespace vantrel::test {
namespace {

// One table row: a label, a raw record, and the exact English text describeEvent must give for it.
// The suffix follows bit 7 of dirType: 0x81 and 0xF5 give "deasserted", 0x01 and 0x00 give
// "asserted".
struct DescriptionCase {
    // Passed to SCOPED_TRACE, so a failing row names itself in the test output.
    const char* what;
    // Fields left out keep Ev's defaults. Going by the rows, those defaults reach the
    // sensor-specific tables under IPMI 1.5 rules: only rows with evmRev 03h get the IPMI 1.0
    // texts, and an explicit dirType 00h gives "Unspecified event".
    Ev record;
    // Compared after narrow(). Threshold rows show how ED1 is split. 0x59 is 0101 1001b: bits 7:6
    // = 01 put the trigger reading 5Ah from ED2 in the text, bits 5:4 = 01 add the threshold 50h
    // from ED3, and offset 9 names "Upper critical, going high". With 0x62, bits 5:4 = 10 turn ED3
    // 20h into OEM data instead. 0x02 and 0x09 leave out both bytes.
    const char* description;
};

// Discrete rows take the offset from the low bits of ED1, and some take a severity from the high
// nibble of ED2. 0x2F gives "Transition to critical from less severe". 0x13 gives "Transition to
// non-critical from OK", plus previous state 3h from its low nibble, because ED1 0x42 has bits 7:6
// = 01. In 0xAF the nibble Ah has no name and is shown as "severity Ah", and the low nibble F is
// not printed. An offset past its table, such as threshold 0Ch or generic 05h, falls back to an
// unknown text.
const DescriptionCase kCases[] = {
    // Threshold events: the trigger reading and threshold as ED1 announces them.
    {"threshold with trigger reading and threshold",
     {.sensorType = 0x01, .dirType = 0x01, .ed1 = 0x59, .ed2 = 0x5A, .ed3 = 0x50},
     "Upper critical, going high, trigger reading 5Ah, trigger threshold 50h - asserted"},
    {"threshold without event data, deasserted",
     {.sensorType = 0x02, .dirType = 0x81, .ed1 = 0x09, .ed2 = 0x5A, .ed3 = 0x50},
     "Upper critical, going high - deasserted"},
    {"threshold: ED2 bits 7:6 do not announce a reading",
     {.sensorType = 0x02, .dirType = 0x01, .ed1 = 0x02, .ed2 = 0x40, .ed3 = 0x10},
     "Lower critical, going low - asserted"},
    {"threshold with OEM code in ED3",
     {.sensorType = 0x02, .dirType = 0x01, .ed1 = 0x62, .ed2 = 0x10, .ed3 = 0x20},
     "Lower critical, going low, trigger reading 10h, OEM data 20h - asserted"},
    {"threshold offset beyond the table",
     {.sensorType = 0x01, .dirType = 0x01, .ed1 = 0x0C},
     "Unknown threshold event (offset 0Ch) - asserted"},
    // Unspecified, reserved and OEM event types.
    {"event type 00h", {.dirType = 0x00}, "Unspecified event - asserted"},
    {"reserved event type", {.dirType = 0x20}, "Unknown event - asserted"},
    {"OEM event type, deasserted",
     {.dirType = 0xF5, .ed1 = 0x01, .ed2 = 0x02, .ed3 = 0x03},
     "OEM event, data 01h 02h 03h - deasserted"},
    // Two-state types: ED1 bit 0, then severity and OEM code.
    {"two-state with severity and OEM code",
     {.sensorType = 0x04, .dirType = 0x03, .ed1 = 0x21, .ed2 = 0x2F, .ed3 = 0x77},
     "State asserted Transition to critical from less severe, OEM code 77h - asserted"},
    {"two-state with an unnamed severity",
     {.sensorType = 0x25, .dirType = 0x08, .ed1 = 0x00, .ed2 = 0xAF},
     "Device removed/absent, severity Ah - asserted"},
    {"two-state predictive failure",
     {.sensorType = 0x04, .dirType = 0x04, .ed1 = 0x01},
     "Predictive failure asserted - asserted"},
    // Generic discrete types.
    {"generic with previous state and severity",
     {.sensorType = 0x0B, .dirType = 0x0A, .ed1 = 0x42, .ed2 = 0x13},
     "Transition to power off Transition to non-critical from OK, previous state 3h - asserted"},
    {"generic with ED2 data",
     {.sensorType = 0x04, .dirType = 0x0B, .ed1 = 0x01, .ed2 = 0x44},
     "Redundancy lost, data 44h - asserted"},
    {"generic offset beyond the table",
     {.sensorType = 0x04, .dirType = 0x02, .ed1 = 0x05},
     "Unknown event - asserted"},
    {"generic D-state",
     {.sensorType = 0x04, .dirType = 0x0C, .ed1 = 0x03},
     "D3 power state - asserted"},
    // Sensor-specific tables, and sensor types without one.
    {"sensor type without a table", {.sensorType = 0x01, .ed1 = 0x00}, "Unknown event - asserted"},
    {"power supply failure",
     {.sensorType = 0x08, .ed1 = 0x01},
     "Power supply failure detected - asserted"},
    {"event log cleared", {.sensorType = 0x10, .ed1 = 0x02}, "Log area reset/cleared - asserted"},
    {"watchdog 1 reset", {.sensorType = 0x11, .ed1 = 0x01}, "OS watchdog reset - asserted"},
    {"boot initiated", {.sensorType = 0x1D, .ed1 = 0x00}, "Initiated by power up - asserted"},
    {"OS boot", {.sensorType = 0x1F, .ed1 = 0x01}, "C: boot completed - asserted"},
    {"ACPI state 0Eh", {.sensorType = 0x22, .ed1 = 0x0E}, "Unknown power state - asserted"},
    {"ACPI state 0Dh has no name", {.sensorType = 0x22, .ed1 = 0x0D}, "Unknown event - asserted"},
    {"watchdog 2 reserved actions",
     {.sensorType = 0x23, .ed1 = 0x06},
     "Reserved watchdog action - asserted"},
    {"watchdog 2 timer interrupt", {.sensorType = 0x23, .ed1 = 0x08}, "Timer interrupt - asserted"},
    {"subsystem health under IPMI 1.5",
     {.sensorType = 0x28, .ed1 = 0x02},
     "Management controller off-line - asserted"},
    {"subsystem health under IPMI 1.0",
     {.sensorType = 0x28, .ed1 = 0x02, .evmRev = 0x03},
     "Unknown event - asserted"},
    {"battery under IPMI 1.0",
     {.sensorType = 0x29, .ed1 = 0x00, .evmRev = 0x03},
     "Unknown event - asserted"},
    {"battery", {.sensorType = 0x29, .ed1 = 0x01}, "Battery failed - asserted"},
    // Event data 3, as ED1 bits 5:4 announce it.
    {"trigger threshold in ED3",
     {.sensorType = 0x05, .ed1 = 0x10, .ed3 = 0x42},
     "General chassis intrusion, trigger threshold 42h - asserted"},
    {"OEM code in ED2 and ED3",
     {.sensorType = 0x05, .ed1 = 0xA0, .ed2 = 0x33, .ed3 = 0x42},
     "General chassis intrusion, data 33h, OEM data 42h - asserted"},
    {"ED2 bits 6:5 say nothing about ED3",
     {.sensorType = 0x05, .ed1 = 0x00, .ed2 = 0x20, .ed3 = 0x42},
     "General chassis intrusion, data 20h - asserted"},
    // Processor.
    {"processor IERR", {.sensorType = 0x07, .ed1 = 0x00}, "Internal error (IERR) - asserted"},
    {"processor thermal trip", {.sensorType = 0x07, .ed1 = 0x01}, "Thermal trip - asserted"},
    {"FRB2 with the POST code from the BIOS",
     {.sensorType = 0x07, .ed1 = 0x03, .ed2 = 0x10, .ed3 = 0x81, .generator = 0x0001},
     "FRB2/hang in POST failure: POST code 8110h - asserted"},
    {"FRB2 with a one-byte POST code",
     {.sensorType = 0x07, .ed1 = 0x03, .ed2 = 0x10, .ed3 = 0xFF, .generator = 0x0020},
     "FRB2/hang in POST failure: POST code 0010h - asserted"},
    {"FRB2 without a POST code",
     {.sensorType = 0x07, .ed1 = 0x03},
     "FRB2/hang in POST failure: no POST code - asserted"},
    {"FRB2 from other software: no POST code shown",
     {.sensorType = 0x07, .ed1 = 0x03, .ed2 = 0x10, .ed3 = 0x81, .generator = 0x0033},
     "FRB2/hang in POST failure - asserted"},
    {"processor code 00h",
     {.sensorType = 0x07, .ed1 = 0xA0, .ed2 = 0x00, .ed3 = 0x00},
     "Processor CPU1: event code 00h - asserted"},
    {"processor code 01h",
     {.sensorType = 0x07, .ed1 = 0xA0, .ed2 = 0x01, .ed3 = 0x01},
     "Processor CPU2: event code 01h - asserted"},
    {"processor code 02h of an unknown processor",
     {.sensorType = 0x07, .ed1 = 0xA0, .ed2 = 0x07, .ed3 = 0x02},
     "Processor : event code 02h - asserted"},
    {"processor code of unknown state",
     {.sensorType = 0x07, .ed1 = 0xA0, .ed2 = 0x00, .ed3 = 0x05},
     "Internal error (IERR) (unknown state) - asserted"},
    // Memory.
    {"memory ED1 00h", {.sensorType = 0x0C, .ed1 = 0x00}, "Correctable ECC error - asserted"},
    {"memory ED1 01h",
     {.sensorType = 0x0C, .ed1 = 0x01, .ed2 = 0x42},
     "Uncorrectable ECC error - asserted"},
    {"memory error on a named device",
     {.sensorType = 0x0C, .ed1 = 0xA1, .ed2 = 0x42},
     "Memory error: DIMM_B1 Channel B , group 2 - asserted"},
    {"correctable ECC on a named device with syndrome",
     {.sensorType = 0x0C, .ed1 = 0x20, .ed2 = 0x01, .ed3 = 0x3C},
     "Correctable ECC error: DIMM_A2 Channel A , group 1, syndrome 3Ch - asserted"},
    {"memory device not found",
     {.sensorType = 0x0C, .ed1 = 0xA0, .ed2 = 0x05},
     "Correctable ECC error: , group 1 - asserted"},
    {"memory device not given, offset 0",
     {.sensorType = 0x0C, .ed1 = 0xA0},
     "Correctable ECC error: memory device unknown - asserted"},
    {"memory device not given, other offset",
     {.sensorType = 0x0C, .ed1 = 0xA2, .ed3 = 0x11},
     "Memory error: memory device unknown, syndrome 11h - asserted"},
    {"memory offset by table",
     {.sensorType = 0x0C, .ed1 = 0x04},
     "Memory device disabled - asserted"},
    {"memory offset beyond the table",
     {.sensorType = 0x0C, .ed1 = 0x0A},
     "Unknown event - asserted"},
    // Critical interrupts: PCI bus, device and function.
    {"PCI PERR without location",
     {.sensorType = 0x13, .ed1 = 0x04},
     "PCI PERR, location unknown - asserted"},
    {"PCI SERR without location",
     {.sensorType = 0x13, .ed1 = 0x05},
     "PCI SERR, location unknown - asserted"},
    {"PCI PERR with device",
     {.sensorType = 0x13, .ed1 = 0x24, .ed3 = 0x0A},
     "PCI PERR, device 1, function 2 - asserted"},
    {"PCI SERR with bus",
     {.sensorType = 0x13, .ed1 = 0x85, .ed2 = 0x07},
     "PCI SERR, bus 7 - asserted"},
    {"PCI SERR with bus, device and function",
     {.sensorType = 0x13, .ed1 = 0xA5, .ed2 = 0x02, .ed3 = 0x1B},
     "PCI SERR, bus 2, device 3, function 3 - asserted"},
    {"PCI PERR with bus, device and function",
     {.sensorType = 0x13, .ed1 = 0xA4, .ed2 = 0x00, .ed3 = 0xF9},
     "PCI PERR, bus 0, device 31, function 1 - asserted"},
    {"critical interrupt by table",
     {.sensorType = 0x13, .ed1 = 0x00},
     "Front panel NMI/diagnostic interrupt - asserted"},
    {"critical interrupt beyond the table",
     {.sensorType = 0x13, .ed1 = 0x0C},
     "Unknown event - asserted"},
    // System firmware progress (IPMI 1.5): POST errors, error and progress codes.
    {"POST error with a name",
     {.sensorType = 0x0F, .ed1 = 0xA0, .ed2 = 0x10, .ed3 = 0x81},
     "System firmware error: POST error 8110h, Processor 1 internal error (IERR) on last boot - "
     "asserted"},
    {"POST error, first code",
     {.sensorType = 0x0F, .ed1 = 0xA0, .ed2 = 0x00, .ed3 = 0x00},
     "System firmware error: POST error 0000h, Timer error - asserted"},
    {"POST error, last code",
     {.sensorType = 0x0F, .ed1 = 0xA0, .ed2 = 0x03, .ed3 = 0x86},
     "System firmware error: POST error 8603h, Secondary BIOS checksum failed - asserted"},
    {"POST error without a name",
     {.sensorType = 0x0F, .ed1 = 0xA0, .ed2 = 0x34, .ed3 = 0x12},
     "System firmware error: POST error 1234h - asserted"},
    {"firmware error code",
     {.sensorType = 0x0F, .ed1 = 0xC0, .ed2 = 0x01},
     "System firmware error: no system memory installed - asserted"},
    {"firmware error code, reserved",
     {.sensorType = 0x0F, .ed1 = 0xC0, .ed2 = 0x0F},
     "System firmware error: reserved error code - asserted"},
    {"firmware error code beyond the table",
     {.sensorType = 0x0F, .ed1 = 0xC0, .ed2 = 0x10},
     "System firmware error, data 10h - asserted"},
    {"firmware progress code",
     {.sensorType = 0x0F, .ed1 = 0xC2, .ed2 = 0x03},
     "System firmware progress: secondary processor initialization - asserted"},
    {"firmware hang, reserved progress code",
     {.sensorType = 0x0F, .ed1 = 0xC1, .ed2 = 0x1A},
     "System firmware hang: reserved progress code - asserted"},
    {"firmware progress without data",
     {.sensorType = 0x0F, .ed1 = 0xC2},
     "System firmware progress - asserted"},
    {"firmware progress under IPMI 1.0",
     {.sensorType = 0x0F, .ed1 = 0xC2, .ed2 = 0x03, .evmRev = 0x03},
     "Unknown event - asserted"},
    // System event (IPMI 1.5): auxiliary log, PEF actions, clock synchronisation.
    {"auxiliary log cleared",
     {.sensorType = 0x12, .ed1 = 0xC3, .ed2 = 0x30},
     "Entry added to auxiliary log: log cleared - asserted"},
    {"auxiliary log type",
     {.sensorType = 0x12, .ed1 = 0xC3, .ed2 = 0x52},
     "Entry added to auxiliary log, OEM log 2 - asserted"},
    {"auxiliary log unknown",
     {.sensorType = 0x12, .ed1 = 0xC3, .ed2 = 0x77},
     "Entry added to auxiliary log, data 77h - asserted"},
    {"PEF action", {.sensorType = 0x12, .ed1 = 0xC4, .ed2 = 0x04}, "PEF action: reset - asserted"},
    {"PEF action not single",
     {.sensorType = 0x12, .ed1 = 0xC4, .ed2 = 0x03},
     "PEF action, data 03h - asserted"},
    {"clock synchronisation, first",
     {.sensorType = 0x12, .ed1 = 0xC5, .ed2 = 0x00},
     "Time stamp clock synchronisation (first of pair) - asserted"},
    {"clock synchronisation, second",
     {.sensorType = 0x12, .ed1 = 0xC5, .ed2 = 0x80},
     "Time stamp clock synchronisation (second of pair) - asserted"},
    {"clock synchronisation, other",
     {.sensorType = 0x12, .ed1 = 0xC5, .ed2 = 0x01},
     "Time stamp clock synchronisation - asserted"},
    {"system event other offset",
     {.sensorType = 0x12, .ed1 = 0xC1, .ed2 = 0x05},
     "OEM system boot event, data 05h - asserted"},
    {"system event under IPMI 1.0",
     {.sensorType = 0x12, .ed1 = 0xC4, .ed2 = 0x04, .evmRev = 0x03},
     "PEF action, data 04h - asserted"},
};

// Runs every row through describeEvent with the shipped English strings and fixed device names.
// System event rows show more rules: PEF action ED2 04h has a single bit set and is named "reset",
// while 03h has two bits set and is shown only as data. For clock synchronisation, ED2 00h and 80h
// mark the first and second of a pair, and 01h marks neither.
TEST(EventDescription, EveryPathGivesItsText) {
    // Supplies the English strings the expected texts were built from, so a change to a shipped
    // string shows up here.
    ShippedStrings strings;
    // Rows index these names from event data. For memory, ED2 0x01 picks the second name and 0x42
    // the third. 0x05 lies past the four names and gives an empty name, hence "Correctable ECC
    // error: , group 1". The names keep their trailing space, which is why the texts read "Channel
    // B , group 2". Processor ED2 0 gives CPU1, 1 gives CPU2, and 7 gives an empty name.
    const SmbiosNames names = fixedNames(
        {"DIMM_A1 Channel A ", "DIMM_A2 Channel A ", "DIMM_B1 Channel B ", "DIMM_B2 Channel B "},
        {"CPU1", "CPU2"});
    const DecodeContext context{strings.ui, names};
    // EXPECT_EQ does not stop the loop, so every row is checked even after a failure. FRB2 rows
    // build the POST code with ED3 as high byte and ED2 as low byte: 81h and 10h give 8110h. ED3
    // FFh leaves only ED2, giving 0010h, and generator 0033h drops the code altogether.
    for (const DescriptionCase& c : kCases) {
        // Firmware rows: ED1 0xA0 gives a POST error word from ED3:ED2, named when it is in the
        // table (8110h, 0000h, 8603h) and bare when it is not (1234h). 0xC0, 0xC1 and 0xC2 look
        // ED2 up as an error, hang or progress code. 0Fh and 1Ah are reserved, and 10h lies past
        // the error table and is shown as data.
        SCOPED_TRACE(c.what);
        // Critical-interrupt rows split ED3 into device in bits 7:3 and function in bits 2:0. 0x0A
        // is 00001 010b, which gives device 1, function 2, and 0xF9 is 11111 001b, which gives
        // device 31, function 1. ED1 bits 7:6 = 10, as in 0x85 and 0xA5, add the bus from ED2.
        EXPECT_EQ(narrow(describeEvent(context, event(c.record))), c.description);
    }
}

// A description longer than the cap must be cut, not rejected.
TEST(EventDescription, ADescriptionIsCutAt255Characters) {
    ShippedStrings strings;
    // "Memory error: " is 14 characters, so 241 of these 300 M's fit before the cut at 255.
    const std::string longName(300, 'M');
    const SmbiosNames names = fixedNames({longName}, {});
    const DecodeContext context{strings.ui, names};
    // ED1 A1h with ED2 00h names the first memory device, so the whole long name enters the text.
    const auto text =
        narrow(describeEvent(context, event({.sensorType = 0x0C, .ed1 = 0xA1, .ed2 = 0x00})));
    EXPECT_EQ(text.size(), 255u);
    // The prefix is whole and the M's follow it, so the cut falls at the end of the text.
    EXPECT_EQ(text.substr(0, 20), "Memory error: MMMMMM");
}

} // namespace
} // namespace vantrel::test
