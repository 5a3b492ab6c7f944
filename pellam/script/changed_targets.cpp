/*
 * Reports, after a failed run, each target in the run record that was written by something other
 * than a compare and was not restored. The heading is said once, just before the first such
 * target. Each line names the target from its kind's text, its address, its FRU device and either
 * its file or "(cleared)". It then gives the newest backup name and a command built from the
 * kind's format string, or says that no backup was made. Kinds with no format, and targets with no
 * backup name, always get the no-backup line.
 */
#include "script/changed_targets.h"

#include "console/lib_funct.h"
#include "core/ipmi_numbers.h"
#include "core/text_format.h"

#include <array>
#include <string>

namespace pellam {
namespace {

// What each kind of target is called, and how its backup goes back (%1$s the
// backup, %2$s the device's arguments of /D FRU); none: no backup is made
// of it.
struct ChangedText {
    TargetKind kind;
    const char* name;
    const char* wayBack;
};

// textOf falls back to the first entry, so a kind missing from this table is reported as an SDR
// repository.
constexpr std::array<ChangedText, 5> kChangedTexts = {{
    {TargetKind::Sdr, "SDR repository", "pellam /SDR %1$s"},
    {TargetKind::Fru, "FRU device", "pellam --restore-fru %1$s /D FRU%2$s"},
    {TargetKind::Pef, "PEF table", nullptr},
    {TargetKind::Table, "mBMC table", nullptr},
    {TargetKind::Mbmc, "mBMC flash byte", nullptr},
}};

constexpr const char* kChangedHeading = "** The run failed after writing to the board; these were "
                                        "written (or their writing was tried) and not put back:\n";
constexpr const char* kWithBackup = "**   %s: backup %s (%s puts it back)\n";
constexpr const char* kWithoutBackup = "**   %s: no backup was made\n";

// A linear search over five entries; see the table for what an unlisted kind gets.
const ChangedText& textOf(TargetKind kind) {
    for (const ChangedText& text : kChangedTexts) {
        if (text.kind == kind)
            return text;
    }
    return kChangedTexts.front();
}

// A compare never writes to the board, so it is skipped even when marked written; a target already
// restored is also left out.
bool changed(const TargetRecord& target) {
    return target.written && target.action != TargetAction::Compare &&
           target.restored != Restore::Restored;
}

// The BMC's own FRU needs no device arguments; any other is named as /D FRU
// takes it.
std::string deviceArguments(const FruDeviceId& device) {
    // Only this exact combination gives empty arguments, so the command ends with a bare "/D FRU".
    // For example, IMBDEVICE with lun 2, deviceId 0x10, bus 0x01 and address 0x40 gives "
    // IMBDEVICE L02 10 01 40".
    if (device.nvsType == "IMBDEVICE" && device.bus == ipmi::kOwnFruBus &&
        device.address == ipmi::kBmcAddress && device.deviceId == 0 && device.lun == 0)
        return {};
    std::string text = " " + device.nvsType;
    if (device.lun != 0)
        text += formatText(" L0%u", static_cast<unsigned>(device.lun));
    if (device.deviceId != 0)
        text += formatText(" %02X", static_cast<unsigned>(device.deviceId));
    return text + formatText(" %02X %02X", static_cast<unsigned>(device.bus),
                             static_cast<unsigned>(device.address));
}

// "FRU device IMBDEVICE FF 20 (BOARD.FRU)", "SDR repository (cleared)".
std::string targetName(const TargetRecord& target) {
    // The FRU part shows only the type, bus and address, not the LUN or device ID that
    // deviceArguments adds.
    std::string name = textOf(target.kind).name;
    if (target.address)
        name += formatText(" %04X", static_cast<unsigned>(*target.address));
    if (target.fru)
        name += formatText(" %s %02X %02X", target.fru->nvsType.c_str(),
                           static_cast<unsigned>(target.fru->bus),
                           static_cast<unsigned>(target.fru->address));
    // A file name takes precedence, so a cleared target that has a file shows the file and not
    // "(cleared)".
    if (!target.file.empty())
        return name + " (" + target.file + ")";
    return target.action == TargetAction::Clear ? name + " (cleared)" : name;
}

std::string changedLine(const TargetRecord& target, const std::string& backup) {
    const ChangedText& text = textOf(target.kind);
    // Either the kind has no way back (PEF, mBMC) or no backup name was recorded.
    if (text.wayBack == nullptr || backup.empty())
        return formatText(kWithoutBackup, targetName(target).c_str());
    const std::string device = target.fru ? deviceArguments(*target.fru) : std::string();
    // The format strings use positional arguments, so the SDR format ignores the device text,
    // which is empty for a non-FRU target anyway.
    const std::string wayBack = formatText(text.wayBack, backup.c_str(), device.c_str());
    return formatText(kWithBackup, targetName(target).c_str(), backup.c_str(), wayBack.c_str());
}

} // namespace

void sayChangedTargets(LibFunct& lib) {
    bool first = true;
    for (const TargetRecord& target : lib.run().record.targets()) {
        if (!changed(target))
            continue;
        // The heading goes out only before the first changed target; with none, nothing is said at
        // all.
        if (first)
            lib.say(kChangedHeading);
        first = false;
        // The last backup name recorded is the one reported; an empty list gives an empty name and
        // so the no-backup line.
        const std::string backup =
            target.backupNames.empty() ? std::string() : target.backupNames.back();
        lib.say(changedLine(target, backup));
    }
}

} // namespace pellam
