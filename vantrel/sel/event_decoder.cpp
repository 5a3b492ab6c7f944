/*
 * Turns one system-event record into its description text. describeEvent builds a Describer per
 * record and calls run once. run dispatches on the event type to threshold, two-state or
 * multi-state decoding, or to fixed unspecified, OEM or unknown texts, and every path ends with
 * the asserted or deasserted suffix. The helpers build the result in the shared text_, some
 * replacing it and some adding to it, so the order of calls decides which name survives. ED1's
 * two-bit fields say what ED2 and ED3 hold, and each decoder checks them before showing either
 * byte.
 */
#include "sel/event_decoder.h"

#include "sel/event_tables.h"
#include "sel/event_text.h"

namespace vantrel {
namespace {

namespace tables = event_tables;

constexpr std::uint8_t kNoData = 0xFF;
constexpr std::uint8_t kNoSeverity = 0x0F;

constexpr std::uint8_t kSensorProcessor = 0x07;
constexpr std::uint8_t kSensorMemory = 0x0C;
constexpr std::uint8_t kSensorFirmware = 0x0F;
constexpr std::uint8_t kSensorSystemEvent = 0x12;
constexpr std::uint8_t kSensorCriticalInterrupt = 0x13;

constexpr std::uint8_t kSensorSpecificType = 0x6F;
// ED1 value of processor and firmware events that carry a code in ED2/ED3.
constexpr std::uint8_t kProcessorCodeEvent = 0xA0;

// What ED1 bits 7:6 and 5:4 say about ED2 and ED3.
constexpr std::uint8_t kEd2TriggerOrPrevious = 0x1; // trigger reading / previous state, severity
constexpr std::uint8_t kEd3Trigger = 0x1;           // trigger threshold
constexpr std::uint8_t kEdOem = 0x2;                // OEM code

// ED1 bits 7:6; for ED1 A0h this is 10b, an OEM code in ED2.
std::uint8_t ed2Kind(const SelEventRecord& r) {
    return static_cast<std::uint8_t>(r.ed1() >> 6);
}
// ED1 bits 5:4; ED1 A0h gives 10b here too, so both extension bytes carry a code.
std::uint8_t ed3Kind(const SelEventRecord& r) {
    return static_cast<std::uint8_t>((r.ed1() >> 4) & 0x3);
}
// Discrete events: ED2 or ED3 holds an OEM code (10b) or a sensor-specific
// extension (11b); 00b leaves it unspecified, whatever its value.
constexpr std::uint8_t kEdSensorSpecific = 0x3;
// Kind 01b is not counted here; callers read it as severity or trigger data instead.
bool specified(std::uint8_t kind) {
    return kind == kEdOem || kind == kEdSensorSpecific;
}
std::int64_t num(std::uint32_t value) {
    return static_cast<std::int64_t>(value);
}

// Keeps references to the UI strings, SMBIOS lookups and record, so it must not outlive what
// describeEvent was given.
class Describer {
  public:
    Describer(const DecodeContext& context, const SelEventRecord& record)
        : ui_(context.ui), smbios_(context.smbios), r_(record) {}

    std::u16string run();

  private:
    void threshold();
    void twoState();
    void multiState();
    void appendSeverity();
    void appendEventData3();
    bool specialReading(RangeTable table);
    void memory(RangeTable table);
    void criticalInterrupt();
    void processorPostCode(RangeTable table);
    void processorCode(RangeTable table);
    bool firmwareData();
    void systemEventData();
    std::u16string postErrorText(std::uint16_t code) const;
    std::u16string widenedName(const std::function<bool(int, std::string&)>& find, int index) const;

    const UiText& ui_;
    const SmbiosNames& smbios_;
    const SelEventRecord& r_;
    EventText text_;
};

std::u16string Describer::run() {
    const std::uint8_t type = r_.eventType();
    // The two-state table is tried before the generic one. 6Fh goes to multi-state even though no
    // generic table lists it.
    if (type == 0x00) {
        text_.set(nameOf(ui_, ui::kUnspecifiedEvent));
    } else if (type == 0x01) {
        threshold();
    } else if (tables::twoStateNames(type)) {
        twoState();
    } else if (tables::genericOffsets(type) || type == kSensorSpecificType) {
        multiState();
    } else if (type >= 0x70) {
        text_.set(ui_.format(ui::kOemEvent, {num(r_.ed1()), num(r_.ed2()), num(r_.ed3())}));
    } else {
        text_.set(nameOf(ui_, ui::kUnknownEvent));
    }
    // Appended on every path, after whatever the decoder left in text_.
    text_.append(ui_.text(r_.deassertion() ? ui::kDeasserted : ui::kAsserted));
    return text_.str();
}

// ED1 bits 7:6 = 01b: ED2 holds the trigger reading; bits 5:4 = 01b: ED3
// holds the trigger threshold (10b: an OEM code).
void Describer::threshold() {
    // An offset beyond the 12 threshold names gets a numbered fallback instead.
    if (!lookupInto(ui_, tables::thresholdOffsets(), r_.offset(), text_))
        text_.set(ui_.format(ui::kUnknownThreshold, {num(r_.offset())}));
    if (ed2Kind(r_) == kEd2TriggerOrPrevious)
        text_.append(ui_.format(ui::kTriggerReading, {num(r_.ed2())}));
    appendEventData3();
}

void Describer::appendEventData3() {
    if (ed3Kind(r_) == kEd3Trigger)
        text_.append(ui_.format(ui::kTriggerThreshold, {num(r_.ed3())}));
    else if (ed3Kind(r_) == kEdOem)
        text_.append(ui_.format(ui::kEventData3Oem, {num(r_.ed3())}));
}

void Describer::appendSeverity() {
    // The high nibble of ED2: ED2 3Fh gives 3, looked up among the severities, while Fh means no
    // severity and adds nothing.
    const std::uint8_t severity = r_.ed2() >> 4;
    if (severity != kNoSeverity && !lookupAppend(ui_, tables::severities(), severity, text_))
        text_.append(ui_.format(ui::kSeverityCode, {num(severity)}));
}

void Describer::twoState() {
    // Bit 0 of ED1 selects state 0 or 1 of the type's two-entry table.
    lookupInto(ui_, *tables::twoStateNames(r_.eventType()), r_.ed1() & 0x01, text_);
    if (ed2Kind(r_) == kEd2TriggerOrPrevious)
        appendSeverity();
    // Only an OEM code in ED3 is shown; unlike threshold events, a trigger-threshold kind adds
    // nothing.
    if (ed3Kind(r_) == kEdOem)
        text_.append(ui_.format(ui::kOemCode, {num(r_.ed3())}));
}

void Describer::multiState() {
    // Preset so that every early return below still leaves a description.
    text_.set(nameOf(ui_, ui::kUnknownEvent));
    // 6Fh picks the sensor type's own table, which may depend on the revision; other types use the
    // event type's generic table.
    const auto table = r_.eventType() == kSensorSpecificType
                           ? tables::sensorSpecificOffsets(r_.sensorType, r_.evmRev)
                           : tables::genericOffsets(r_.eventType());
    // Stops when there is no table, when a sensor-type reading wrote the text, or when the offset
    // has no name; none of these adds ED2 or ED3 detail. specialReading is keyed on the sensor
    // type, so it also runs for generic event types.
    if (!table || specialReading(*table) || !lookupInto(ui_, *table, r_.offset(), text_))
        return;
    if (ed2Kind(r_) == kEd2TriggerOrPrevious) {
        appendSeverity();
        // The low nibble of ED2 is the previous state, with Fh meaning none, so ED2 3Fh shows
        // severity 3 and no previous state.
        if ((r_.ed2() & 0x0F) != 0x0F)
            text_.append(ui_.format(ui::kPreviousState, {num(r_.ed2() & 0x0F)}));
    } else if (specified(ed2Kind(r_)) && (r_.ed2() != kNoData || r_.ed1() == kProcessorCodeEvent)) {
        // Sensor-type reading of ED2 applies only to EvMRev 04h events; older revisions show ED2
        // as a number.
        if (r_.sensorType == kSensorFirmware && r_.evmRev == tables::kEvmRev15) {
            // A complete firmware text skips appendEventData3, because ED3 was already used in the
            // POST error code.
            if (firmwareData())
                return;
        } else if (r_.sensorType == kSensorSystemEvent && r_.evmRev == tables::kEvmRev15) {
            systemEventData();
        } else {
            text_.append(ui_.format(ui::kEventData2, {num(r_.ed2())}));
        }
    }
    appendEventData3();
}

// Readings keyed on the sensor type alone; true when one applied.
bool Describer::specialReading(RangeTable table) {
    if (r_.sensorType == kSensorMemory) {
        memory(table);
        return true;
    }
    if (r_.sensorType == kSensorCriticalInterrupt) {
        criticalInterrupt();
        return true;
    }
    if (r_.sensorType == kSensorProcessor && r_.offset() == 3) {
        processorPostCode(table);
        return true;
    }
    if (r_.sensorType == kSensorProcessor && r_.ed1() == kProcessorCodeEvent) {
        processorCode(table);
        return true;
    }
    return false;
}

// Offset 3 (FRB3): the POST code the processor stopped at, when a BIOS
// (software ID 0) logged it.
void Describer::processorPostCode(RangeTable table) {
    lookupInto(ui_, table, r_.offset(), text_);
    // Both bytes FFh means nothing was logged, so the no-POST-code text is shown instead of a
    // number.
    if (r_.ed2() == kNoData && r_.ed3() == kNoData) {
        text_.append(ui_.text(ui::kNoPostCode));
        return;
    }
    // Bits 3:1 of the generator ID's low byte must be zero; otherwise only the offset name
    // remains.
    if ((r_.generatorLow() & 0x0E) != 0)
        return;
    // ED3 FFh means a one-byte code in ED2; otherwise ED3 is the high byte, so ED2 12h and ED3 34h
    // give 3412h.
    const std::uint32_t value = r_.ed3() == kNoData ? r_.ed2() : r_.ed3() * 256u + r_.ed2();
    text_.append(ui_.format(ui::kPostCode, {num(value)}));
}

void Describer::processorCode(RangeTable table) {
    // ED2 is the processor index passed to the SMBIOS lookup.
    const std::u16string name = widenedName(smbios_.processor, r_.ed2());
    // ED3 picks one of three messages, each replacing the text. Any other value falls back to the
    // offset name plus an unknown-state note.
    switch (r_.ed3()) {
    case 0x00:
        text_.set(ui_.format(ui::kProcessorCode0, {name}));
        break;
    case 0x01:
        text_.set(ui_.format(ui::kProcessorCode1, {name}));
        break;
    case 0x02:
        text_.set(ui_.format(ui::kProcessorCode2, {name}));
        break;
    default:
        lookupInto(ui_, table, r_.offset(), text_);
        text_.append(nameOf(ui_, ui::kUnknownState));
    }
}

void Describer::memory(RangeTable table) {
    // ED1 of exactly 00h or 01h has both extension kinds 00b, so no lookup is needed: correctable
    // or uncorrectable ECC by name.
    if (r_.ed1() == 0x00 || r_.ed1() == 0x01) {
        text_.set(nameOf(ui_, r_.ed1() == 0x00 ? ui::kCorrectableEcc : ui::kUncorrectableEcc));
        return;
    }
    // Offset 0 selects the correctable-ECC wording; every other offset selects the general
    // memory-error wording.
    const bool firstOffset = r_.offset() == 0;
    if (ed2Kind(r_) == kEdOem || ed3Kind(r_) == kEdOem) {
        // ED2 FFh means the device is not known, so the wording without a location is used.
        if (r_.ed2() == kNoData) {
            text_.set(ui_.text(firstOffset ? ui::kCorrectableEccUnknown : ui::kMemoryErrorUnknown));
        } else {
            // ED2 bits 5:0 index the SMBIOS memory device and bits 7:6 give the group, counted
            // from 1; ED2 45h is device 5 in group 2.
            std::u16string device = widenedName(smbios_.memoryDevice, r_.ed2() & 0x3F);
            device += ui_.format(ui::kMemoryGroup, {num((r_.ed2() >> 6) + 1)});
            text_.set(
                ui_.format(firstOffset ? ui::kCorrectableEccOn : ui::kMemoryErrorOn, {device}));
        }
        if (r_.ed3() != kNoData)
            text_.append(ui_.format(ui::kSyndrome, {num(r_.ed3())}));
        return;
    }
    // Without an OEM-coded ED2 or ED3, the offset's own name is used.
    lookupInto(ui_, table, r_.offset(), text_);
}

// The bus in ED2 and the device and function in ED3, as far as ED1 says
// they are there.
void Describer::criticalInterrupt() {
    const std::u16string_view perr = ui_.text(ui::kPciPerr);
    const std::u16string_view serr = ui_.text(ui::kPciSerr);
    // ED1 bit 0 picks SERR when set and PERR when clear.
    const std::u16string_view which = (r_.ed1() & 0x01) != 0 ? serr : perr;
    const std::int64_t bus = r_.ed2();
    // ED3 packs the device in bits 7:3 and the function in bits 2:0; ED3 4Ah is device 9, function
    // 2.
    const std::int64_t device = r_.ed3() >> 3;
    const std::int64_t function = r_.ed3() & 0x07;
    // Bits 7:6 = 10b put the bus in ED2, and bits 5:4 = 10b put device and function in ED3. So 84h
    // has a bus only, 24h a device only, and A4h has both.
    switch (r_.ed1()) {
    case 0x04:
    case 0x05:
        text_.set(ui_.format(ui::kPciNoLocation, {which}));
        return;
    case 0x24:
    case 0x25:
        text_.set(ui_.format(ui::kPciDevice, {which, device, function}));
        return;
    case 0x84:
    case 0x85:
        text_.set(ui_.format(ui::kPciBus, {which, bus}));
        return;
    case 0xA4:
    case 0xA5:
        text_.set(ui_.format(ui::kPciBusDevice, {which, bus, device, function}));
        return;
    // Any other ED1 value falls back to the sensor-specific offset name, or to unknown when that
    // lookup fails.
    default: {
        const auto table = tables::sensorSpecificOffsets(kSensorCriticalInterrupt, r_.evmRev);
        if (!table || !lookupInto(ui_, *table, r_.offset(), text_))
            text_.set(nameOf(ui_, ui::kUnknownEvent));
    }
    }
}

// System firmware events of IPMI 1.5; true when the description is complete.
bool Describer::firmwareData() {
    const std::uint8_t offset = r_.offset();
    // Offset 0 with a coded ED3 other than FFh is a 16-bit POST error code, ED3 high and ED2 low:
    // ED2 04h and ED3 81h give 8104h.
    if (offset == 0 && specified(ed3Kind(r_)) && r_.ed3() != kNoData) {
        text_.append(postErrorText(static_cast<std::uint16_t>(r_.ed3() * 256u + r_.ed2())));
        return true;
    }
    bool named = false;
    // Otherwise ED2 alone names an error (offset 0) or a progress step (offsets 1 and 2). Other
    // offsets, or unnamed values, show ED2 as a number.
    if (offset == 0)
        named = lookupAppend(ui_, tables::firmwareErrors(), r_.ed2(), text_);
    else if (offset == 1 || offset == 2)
        named = lookupAppend(ui_, tables::firmwareProgress(), r_.ed2(), text_);
    if (!named)
        text_.append(ui_.format(ui::kEventData2, {num(r_.ed2())}));
    // Returning false lets multiState still append the ED3 data.
    return false;
}

void Describer::systemEventData() {
    switch (r_.offset()) {
    case 3:
        // Offset 3 tries the boot-event name from ED2's high nibble first. The boot type from the
        // low nibble is tried only when that fails, and ED2 is shown raw only when both fail.
        if (!lookupAppend(ui_, tables::bootEvents(), r_.ed2() >> 4, text_) &&
            !lookupAppend(ui_, tables::bootTypes(), r_.ed2() & 0x0F, text_))
            text_.append(ui_.format(ui::kEventData2, {num(r_.ed2())}));
        break;
    case 4:
        // Offset 4 looks up ED2 bits 5:0, whose entries are single bits, so a mix such as 03h is
        // reported as unknown with the raw byte.
        if (!lookupInto(ui_, tables::pefActions(), r_.ed2() & 0x3F, text_)) {
            text_.set(nameOf(ui_, ui::kPefActionUnknown));
            text_.append(ui_.format(ui::kEventData2, {num(r_.ed2())}));
        }
        break;
    case 5:
        // Offset 5 names only 00h and 80h; any other ED2 adds nothing.
        if (r_.ed2() == 0x00)
            text_.append(ui_.text(ui::kClockFirst));
        else if (r_.ed2() == 0x80)
            text_.append(ui_.text(ui::kClockSecond));
        break;
    default:
        text_.append(ui_.format(ui::kEventData2, {num(r_.ed2())}));
    }
}

std::u16string Describer::postErrorText(std::uint16_t code) const {
    // Each listed code has its own string; an unlisted code is shown only as a number.
    const auto string = rangeLookup(tables::postCodes(), code);
    if (string)
        return ui_.format(ui::kPostErrorNamed, {num(code), ui_.text(*string)});
    return ui_.format(ui::kPostErrorCode, {num(code)});
}

std::u16string Describer::widenedName(const std::function<bool(int, std::string&)>& find,
                                      int index) const {
    std::string name;
    // An unset lookup is skipped and the name stays empty.
    if (find)
        find(index, name);
    return widenText(name);
}

} // namespace

std::u16string describeEvent(const DecodeContext& context, const SelEventRecord& record) {
    // A fresh Describer per record keeps text_ from carrying over between events.
    return Describer(context, record).run();
}

} // namespace vantrel
