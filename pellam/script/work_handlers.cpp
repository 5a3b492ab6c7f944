// Handlers that name SDR, table and PEF work (SDRNAME, TABLENAME, PEFNAME,
// BMC_REFRESH) and the commands that act on the BMC at once (CLEARSDR,
// MBMC_PGM, MBMC_RMW).
#include "input/hex_parse.h"
#include "script/argument_checks.h"
#include "script/handlers.h"
#include "script/interpreter.h"
#include "script/work_file.h"

#include <array>

namespace pellam {
namespace {

constexpr std::size_t kFlashAddressDigits = 4;
constexpr std::size_t kFlashByteDigits = 2;

// The words after an SDR file name: alone, one of COMPARE, FIRST and LAST,
// or COMPARE with one of FIRST and LAST in either order.
ErrorCode sdrOptions(const ScriptLine& line, SdrWorkEntry& entry) {
    int compares = 0;
    int passes = 0;
    for (std::size_t i = 1; i < line.argumentCount(); ++i) {
        const std::string& word = line.argument(i);
        if (isWord(word, "COMPARE")) {
            ++compares;
        } else if (isWord(word, "FIRST") || isWord(word, "LAST")) {
            ++passes;
            entry.firstPass = isWord(word, "FIRST");
        } else {
            return ErrorCode::kBadSdrNameArgument;
        }
    }
    if (compares > 1 || passes > 1)
        return ErrorCode::kBadSdrNameArgument;
    entry.compareOnly = compares == 1;
    return ErrorCode::kSuccess;
}

// A file name line of TABLENAME or PEFNAME, appended to `list`.
ErrorCode recordFile(ScriptInterpreter& script, const ScriptLine& line, std::string_view extension,
                     ErrorCode openFailed, std::vector<std::string>& list) {
    std::string name;
    if (const ErrorCode bad =
            acceptWorkFile(script, line, line.argument(0), extension, openFailed, name);
        bad != ErrorCode::kSuccess)
        return bad;
    list.push_back(std::move(name));
    return ErrorCode::kSuccess;
}

// An mBMC flash address (4 hex digits) and bytes (2 hex digits each);
// the lengths are checked first, then the digits (kBadScriptArgument for either).
bool flashArguments(const ScriptLine& line, std::uint16_t& address, std::span<std::uint8_t> bytes) {
    if (line.argument(0).size() != kFlashAddressDigits)
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (line.argument(i + 1).size() != kFlashByteDigits)
            return false;
    }
    const auto word = parseHexWord(line.argument(0));
    if (!word)
        return false;
    address = *word;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (hexBytes(line.argument(i + 1), bytes.subspan(i, 1)) != ErrorCode::kSuccess)
            return false;
    }
    return true;
}

bool lengthsFit(const ScriptLine& line, std::size_t byteCount) {
    if (line.argument(0).size() != kFlashAddressDigits)
        return false;
    for (std::size_t i = 1; i <= byteCount; ++i) {
        if (line.argument(i).size() != kFlashByteDigits)
            return false;
    }
    return true;
}

// The mBMC's SMBus commands have no form over the network: said once per
// line, and the script ends there.
bool noLanForm(ScriptInterpreter& script, std::string_view command) {
    const auto& machine = script.run().bmcMachine;
    if (!machine || !machine->overNetwork())
        return false;
    script.lib().print(std::string(command) +
                       ": the mini-BMC's SMBus has no LAN form (BMC_TRANSPORT=lan)\n");
    return true;
}

} // namespace

// The pass is decided by the messaging flag as the line is reached.
ErrorCode handleSdrName(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    SdrWorkEntry entry;
    entry.firstPass = script.run().bmc.ipmi10Messaging;
    if (const ErrorCode bad = acceptWorkFile(script, line, line.argument(0), "sdr",
                                             ErrorCode::kSdrOpenFailed, entry.fileName);
        bad != ErrorCode::kSuccess)
        return bad;
    if (const ErrorCode bad = sdrOptions(line, entry); bad != ErrorCode::kSuccess)
        return bad;
    script.work().sdrFiles.push_back(std::move(entry));
    return ErrorCode::kSuccess;
}

// Tables exist only on the mBMC: elsewhere the line is passed over.
ErrorCode handleTableName(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    if (script.run().bmc.interfaceKind != InterfaceKind::Mbmc)
        return ErrorCode::kSuccess;
    if (const ErrorCode bad = checkArguments(line, kMaxNameArgument, 1); bad != ErrorCode::kSuccess)
        return bad;
    return recordFile(script, line, "tbl", ErrorCode::kTblOpenFailed, script.work().tableFiles);
}

ErrorCode handlePefName(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    return recordFile(script, line, "pef", ErrorCode::kPefOpenFailed, script.work().pefFiles);
}

ErrorCode handleBmcRefresh(ScriptInterpreter& script, const ScriptLine&, const BlockState&) {
    script.work().bmcRefresh = true;
    return ErrorCode::kSuccess;
}

ErrorCode handleClearSdr(ScriptInterpreter& script, const ScriptLine&, const BlockState&) {
    ScriptServices& services = script.hooks().services;
    return callService(
        services.unlockedForSdr, [&] { return callService(services.clearSdrRepository); },
        Failures::Returned);
}

ErrorCode handleMbmcPgm(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    if (noLanForm(script, "MBMC_PGM"))
        return ErrorCode::kAlreadyReported;
    if (line.argumentCount() == 0)
        return ErrorCode::kNoValidArgument;
    if (line.argumentCount() != 2)
        return ErrorCode::kMbmcPgmArgumentCount;
    if (!lengthsFit(line, 1))
        return ErrorCode::kBadScriptArgument;
    ScriptServices& services = script.hooks().services;
    return callService(services.onMbmcInterface, [&] {
        std::uint16_t address = 0;
        std::array<std::uint8_t, 1> byte{};
        if (!flashArguments(line, address, byte))
            return ErrorCode::kBadScriptArgument;
        return callService(services.writeMbmcByte, address, byte[0]);
    });
}

ErrorCode handleMbmcRmw(ScriptInterpreter& script, const ScriptLine& line, const BlockState&) {
    if (noLanForm(script, "MBMC_RMW"))
        return ErrorCode::kAlreadyReported;
    if (script.run().bmc.interfaceKind != InterfaceKind::Mbmc)
        return ErrorCode::kSuccess;
    if (line.argumentCount() == 0)
        return ErrorCode::kNoValidArgument;
    if (line.argumentCount() != 3)
        return ErrorCode::kMbmcRmwArgumentCount;
    std::uint16_t address = 0;
    std::array<std::uint8_t, 2> masks{};
    if (!flashArguments(line, address, masks))
        return ErrorCode::kBadScriptArgument;
    return callService(script.hooks().services.modifyMbmcByte, address, masks[0], masks[1]);
}

} // namespace pellam
