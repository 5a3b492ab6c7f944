// Handlers that name the FRU work: FRUNAME, FRUADDRESS, FRUAREA and
// FRUFIELD. They fill the FRU targets of the script's work; the devices are
// not touched until the work is carried out.
#include "core/ipmi_numbers.h"
#include "core/text_format.h"
#include "fru/fru_file.h"
#include "input/hex_parse.h"
#include "script/argument_checks.h"
#include "script/handlers.h"
#include "script/interpreter.h"
#include "script/work_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace pellam {
namespace {

// FRUNAME SYSTEM names the device itself rather than a file: no work file is accepted and no
// header is read.
constexpr std::string_view kSystemName = "SYSTEM";
// The only second argument FRUNAME accepts; it marks every area for compare and sets
// skipIfDifferent.
constexpr std::string_view kIfDiffSkip = "IFDIFFSKIP";
// The command table lets FRUAREA and FRUADDRESS take any count, so these limits are enforced by
// the handlers.
constexpr std::size_t kMaxAreaArguments = 3;
constexpr std::size_t kMaxAddressArguments = 4;
// A LUN is two bits, so 0 to 3.
constexpr std::uint8_t kMaxLun = 3;
using ipmi::kBmcAddress;
using ipmi::kMbmcAddress;
// On these two buses an IMBDEVICE must be the BMC or the mBMC.
constexpr std::uint8_t kPrimaryBus = ipmi::kOwnFruBus;
constexpr std::uint8_t kSecondaryBus = ipmi::kIpmbBus;

// The information areas FRUAREA names, with their flag index and the code
// for naming one twice after one FRUNAME.
struct AreaEntry {
    std::string_view name;
    std::size_t index;
    // Returned when the same area is named a second time after one FRUNAME.
    ErrorCode twice;
};

constexpr std::array<AreaEntry, 5> kInfoAreas = {{
    {"HEADER", area_flag::kHeader, ErrorCode::kHeaderAreaTwice},
    {"INTERNALUSE", area_flag::kInternalUse, ErrorCode::kInternalUseAreaTwice},
    {"CHASSIS", area_flag::kChassis, ErrorCode::kChassisAreaTwice},
    {"BOARD", area_flag::kBoard, ErrorCode::kBoardAreaTwice},
    {"PRODUCT", area_flag::kProduct, ErrorCode::kProductAreaTwice},
}};

// Whether the area was already selected for the target, and selects it.
// The field list of an information area is made here and becomes current.
bool selectInfoArea(ScriptInterpreter& script, FruTarget& target, std::size_t index) {
    // The format flag chooses how the field lists are built.
    const bool newFormat = script.run().bmc.newFormat;
    const auto selectList = [&](std::optional<FruFieldList>& list, FieldListKind kind) {
        // An existing list is left alone, and currentFields is not moved to it, so a repeated area
        // only reports the repeat.
        if (list)
            return true;
        list = BuildFieldList(kind, newFormat);
        script.work().currentFields = &*list;
        return false;
    };
    switch (index) {
    case area_flag::kHeader:
        // The header and internal-use areas have no field list; std::exchange returns whether the
        // area was already selected.
        return std::exchange(target.headerSelected, true);
    case area_flag::kInternalUse:
        return std::exchange(target.internalUseSelected, true);
    case area_flag::kChassis:
        return selectList(target.chassisFields, FieldListKind::Chassis);
    case area_flag::kBoard:
        return selectList(target.boardFields, FieldListKind::Board);
    // Only PRODUCT reaches this case from kInfoAreas.
    default:
        return selectList(target.productFields, FieldListKind::Product);
    }
}

// The record number of FRUAREA MULTIREC: decimal digits only. A sign, other
// characters, 0 and a negative number are refused.
std::optional<int> multiRecordNumber(std::string_view text) {
    // Five digits at most keep the value within 99999, so the int cannot overflow. Leading zeros
    // pass ("007" is 7), but "00" is 0 and is refused.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value == 0)
        return std::nullopt;
    return value;
}

ErrorCode onlyOneMultiRecord(ScriptInterpreter& script, int number) {
    script.lib().say(formatText(
        "** Only one FRUAREA MULTIREC %d command allowed per FRUNAME command.\n", number));
    return ErrorCode::kBadFruAreaArgument;
}

ErrorCode noneCanBeVerified(ScriptInterpreter& script) {
    script.lib().say("** If programming a MULTIREC area, then none can be verified.\n");
    return ErrorCode::kBadFruAreaArgument;
}

ErrorCode multiRecordArea(ScriptInterpreter& script, const ScriptLine& line, FruTarget& target) {
    const auto number = multiRecordNumber(line.argument(1));
    // A line with any count other than 2 or 3 is refused with the same code as a bad number.
    if ((line.argumentCount() != 2 && line.argumentCount() != 3) || !number)
        return ErrorCode::kBadFruAreaArgument;
    // The target's one MultiRecord list takes the values of every MULTIREC
    // line after it.
    if (!target.multiRecordFields)
        target.multiRecordFields =
            BuildFieldList(FieldListKind::MultiRecord, script.run().bmc.newFormat);
    // The MultiRecord list becomes current even if a later check on this line fails.
    script.work().currentFields = &*target.multiRecordFields;
    // Numbers beyond 16 reach the marking, which says so and marks nothing.
    const std::size_t index = area_flag::kFirstMultiRecord - 1 + static_cast<std::size_t>(*number);
    OutputSink& out = script.run().out;
    // Two arguments mean a write. Writes and verifies of MULTIREC areas exclude each other on one
    // target, checked both ways.
    if (line.argumentCount() == 2) {
        if (AnyMultiRecordVerify(target))
            return noneCanBeVerified(script);
        if (IsAreaWrite(target, index))
            return onlyOneMultiRecord(script, *number);
        SetAreaWrite(target, index, out);
        return ErrorCode::kSuccess;
    }
    const std::string& how = line.argument(2);
    const bool compare = isWord(how, "COMPARE");
    const bool validate = isWord(how, "VALIDATE");
    if (!compare && !validate && !isWord(how, "DMI") && !isWord(how, "SMB"))
        return ErrorCode::kBadFruAreaArgument;
    if (AnyMultiRecordWrite(target))
        return noneCanBeVerified(script);
    // DMI and SMB are accepted but mark nothing; they only pass the write-conflict check.
    if (!compare && !validate)
        return ErrorCode::kSuccess;
    // Compare and validate of the same record are counted as one verify, so either one blocks the
    // other.
    if (IsAreaCompare(target, index) || IsAreaValidate(target, index))
        return onlyOneMultiRecord(script, *number);
    if (compare)
        SetAreaCompare(target, index, out);
    else
        SetAreaValidate(target, index, out);
    return ErrorCode::kSuccess;
}

// A target the FRU commands may add to: current and named by a FRUNAME.
FruTarget* namedTarget(ScriptInterpreter& script) {
    FruTarget* target = script.work().currentTarget();
    // An empty fileName means no FRUNAME has named this target yet.
    return target != nullptr && !target->fileName.empty() ? target : nullptr;
}

// FRUADDRESS with one argument: 0x and two hex digits, an even address
// other than 0, stored in the next address slot.
ErrorCode addressSlot(ScriptInterpreter& script, const ScriptLine& line, FruTarget& target) {
    // For example, "0xA0" is read as 0xA0; "A0" or "0xA" fails the format check.
    const std::string& text = line.argument(0);
    if (text.size() != 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return ErrorCode::kInvalidFruAddressFormat;
    const auto high = hexDigitValue(text[2]);
    const auto low = hexDigitValue(text[3]);
    if (!high || !low)
        return ErrorCode::kInvalidFruAddressFormat;
    const auto address = static_cast<std::uint8_t>(*high << 4 | *low);
    std::size_t& count = script.work().addressCount;
    // A zero or odd address clears the slot and does not advance the count, so the next FRUADDRESS
    // reuses the same slot.
    if (address == 0 || (address & 1) != 0) {
        target.addresses[count] = 0;
        return ErrorCode::kInvalidFruAddress;
    }
    // The caller has already checked that count is below kAddressSlots, so the index is in range.
    target.addresses[count] = address;
    ++count;
    return ErrorCode::kSuccess;
}

// FRUADDRESS with an NVS type and a device ID.
ErrorCode deviceIdForm(const ScriptLine& line, FruTarget& target) {
    // The second slot is cleared before the type is checked, so a failing line still clears it.
    target.addresses[1] = 0;
    target.nvsType = nvsTypeFromName(line.argument(0));
    if (target.nvsType != NvsType::ImbDevice)
        return ErrorCode::kBadScriptArgument;
    if (hexByte(line.argument(1), target.deviceId) != ErrorCode::kSuccess)
        return ErrorCode::kInvalidDeviceId;
    return ErrorCode::kSuccess;
}

// FRUADDRESS with an NVS type, (a LUN,) a bus and a device address.
ErrorCode busAddressForm(const ScriptLine& line, FruTarget& target) {
    const std::size_t count = line.argumentCount();
    // With four arguments the second one is the LUN; with three the LUN keeps its earlier value.
    if (count == 4) {
        target.lun = 0;
        if (hexByte(line.argument(1), target.lun) != ErrorCode::kSuccess || target.lun > kMaxLun)
            return ErrorCode::kInvalidLun;
    }
    // The bus and the address are always the last two arguments, whatever the count.
    if (hexByte(line.argument(count - 2), target.bus) != ErrorCode::kSuccess ||
        hexByte(line.argument(count - 1), target.addresses[0]) != ErrorCode::kSuccess)
        return ErrorCode::kBadScriptArgument;
    target.addresses[1] = 0;
    const std::uint8_t address = target.addresses[0];
    // Parity is checked before the NVS type, so an odd address with a bad type reports the odd
    // address.
    if ((address & 1) != 0)
        return ErrorCode::kOddDeviceAddress;
    target.nvsType = nvsTypeFromName(line.argument(0));
    if (target.nvsType == NvsType::Processor || target.nvsType == NvsType::Slot2Cpu ||
        target.nvsType == NvsType::Unknown)
        return ErrorCode::kBadScriptArgument;
    if (target.nvsType == NvsType::ImbDevice &&
        (target.bus == kPrimaryBus || target.bus == kSecondaryBus) && address != kBmcAddress &&
        address != kMbmcAddress)
        return ErrorCode::kInvalidBmcAddress;
    return ErrorCode::kSuccess;
}

} // namespace

ErrorCode handleFruName(ScriptInterpreter& script, const ScriptLine& line,
                        const BlockState& block) {
    ScriptWork& work = script.work();
    // The count restarts even on inactive lines, which is why FRUNAME reaches its handler for them
    // (AlsoInactive).
    work.addressCount = 0;
    if (!block.lineActive())
        return ErrorCode::kSuccess;
    const bool system = isWord(line.argument(0), kSystemName);
    std::string name(kSystemName);
    if (!system) {
        if (const ErrorCode bad = acceptWorkFile(script, line, line.argument(0), "fru",
                                                 ErrorCode::kFruOpenFailed, name);
            bad != ErrorCode::kSuccess)
            return bad;
    }
    FruTarget* first = work.firstTarget();
    FruTarget* current = work.currentTarget();
    // Target choice: with no targets yet a new one is appended; if the first is still unnamed, or
    // nothing is current, the first is reused; a named current target makes a new one. An unnamed
    // current target is kept.
    if (first == nullptr)
        current = &work.appendTarget(script.run());
    else if (first->fileName.empty() || current == nullptr)
        current = first;
    else if (!current->fileName.empty())
        current = &work.appendTarget(script.run());
    work.setCurrentTarget(*current);
    // FRUFIELD values belong to the areas of this target from here on.
    work.currentFields = nullptr;
    FruTarget& target = *current;
    target.deviceAsFile = system;
    // The name is stored before the second argument is checked, so a bad second argument still
    // leaves the target named.
    target.fileName = name;
    if (line.argumentCount() == 2) {
        if (!isWord(line.argument(1), kIfDiffSkip))
            return ErrorCode::kBadFruNameArgument;
        SetAllAreasCompare(target);
        target.skipIfDifferent = true;
    }
    // Any header read failure is reported as a description-file parse error.
    if (!system && ReadFruHeader(script.lib(), target) != ErrorCode::kSuccess)
        return ErrorCode::kParsingDescriptionFile;
    // Slot 0 survives, because a later FRUADDRESS form writes it directly; the other slots are
    // cleared.
    std::fill(target.addresses.begin() + 1, target.addresses.end(), std::uint8_t{0});
    return ErrorCode::kSuccess;
}

ErrorCode handleFruAddress(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    FruTarget* target = namedTarget(script);
    if (target == nullptr)
        return ErrorCode::kFruNameBeforeAddress;
    // The check is done before the form is known, so even the device-ID and bus forms are refused
    // once the slots are full.
    if (script.work().addressCount >= FruTarget::kAddressSlots)
        return ErrorCode::kTooManyFruAddresses;
    switch (line.argumentCount()) {
    case 1:
        return addressSlot(script, line, *target);
    case 2:
        return deviceIdForm(line, *target);
    case 3:
    case kMaxAddressArguments:
        return busAddressForm(line, *target);
    default:
        return ErrorCode::kTooManyScriptArguments;
    }
}

ErrorCode handleFruArea(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    FruTarget* target = namedTarget(script);
    if (target == nullptr)
        return ErrorCode::kFruNameBeforeArea;
    // The command table allows any count, so the limit of three is enforced here.
    if (line.argumentCount() > kMaxAreaArguments)
        return ErrorCode::kTooManyScriptArguments;
    const std::string& name = line.argument(0);
    if (isWord(name, "MULTIREC"))
        return multiRecordArea(script, line, *target);
    const auto* area = std::find_if(kInfoAreas.begin(), kInfoAreas.end(),
                                    [&](const AreaEntry& each) { return isWord(name, each.name); });
    if (area == kInfoAreas.end())
        return ErrorCode::kInvalidFruArea;
    // A repeated info area returns that area's own twice code before anything is marked.
    if (selectInfoArea(script, *target, area->index))
        return area->twice;
    OutputSink& out = script.run().out;
    // Every newly named info area is marked for writing; COMPARE or VALIDATE adds to that mark and
    // does not replace it.
    SetAreaWrite(*target, area->index, out);
    // Only a second argument alone is looked at; beside a third it is not.
    if (line.argumentCount() != 2)
        return ErrorCode::kSuccess;
    const std::string& how = line.argument(1);
    if (isWord(how, "COMPARE"))
        SetAreaCompare(*target, area->index, out);
    else if (isWord(how, "VALIDATE"))
        SetAreaValidate(*target, area->index, out);
    else if (!isWord(how, "DMI") && !isWord(how, "SMB"))
        return ErrorCode::kBadFruAreaArgument;
    return ErrorCode::kSuccess;
}

ErrorCode handleFruField(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    ScriptWork& work = script.work();
    FruTarget* target = work.currentTarget();
    // The checks run in order: a current target, then a FRUNAME, then a selected area.
    if (target == nullptr)
        return ErrorCode::kAreaBeforeField;
    if (target->fileName.empty())
        return ErrorCode::kFruNameBeforeArea;
    if (work.currentFields == nullptr)
        return ErrorCode::kAreaBeforeField;
    const std::string& code = line.argument(0);
    std::string value = line.argument(1);
    // MD (manufacturing date) takes no value and always gets "@CLOCK"; any other code given alone
    // gets "@DEF".
    if (isWord(code, "MD")) {
        if (line.argumentCount() > 1)
            return ErrorCode::kArgumentsAfterMfgDate;
        value = "@CLOCK";
    } else if (line.argumentCount() == 1) {
        value = "@DEF";
    }
    // One character is a value only for the chassis type.
    if (value.size() == 1 && !isWord(code, "CT"))
        return ErrorCode::kFieldLengthOne;
    // Any refusal from SetFieldValue is reported as kInvalidFruField, whatever the reason.
    if (SetFieldValue(*work.currentFields, code, value, script.run().bmc.newFormat) !=
        ErrorCode::kSuccess)
        return ErrorCode::kInvalidFruField;
    return ErrorCode::kSuccess;
}

} // namespace pellam
