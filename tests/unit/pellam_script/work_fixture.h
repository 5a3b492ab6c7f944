#pragma once

// A script run whose BMC work goes to a recording stand-in: each service
// call and each single mBMC step under the real mBMC sequences is logged by
// name, and any call can be made to fail.

#include "app/script_services.h"
#include "core/text_format.h"
#include "script_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pellam::test {

inline std::string exampleFile(std::string_view relative) {
    std::ifstream in(std::filesystem::path(EXAMPLES_DIR) / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct WorkRig : ScriptRig {
    std::vector<std::string> calls;
    // A call of this name answers with this code instead of 0.
    std::map<std::string, ErrorCode> failures;
    // The FRU targets as the programming saw them.
    std::vector<FruTarget> programmed;
    // What MBMC_PGM and MBMC_RMW wrote, and the byte a read finds.
    std::vector<std::vector<std::uint8_t>> writes;
    std::uint8_t memoryByte = 0x5A;
    // The transport's state the switch to the mBMC's interface saves and
    // restores.
    TransportState transport;
    // Interface kind and SMBus slave address seen by the last write.
    InterfaceKind kindAtWrite = InterfaceKind::Kcs;
    std::uint16_t slaveAtWrite = 0;
    // Whether the run's compare-only setting was on at each SDR file.
    std::vector<bool> sdrCompare;

    ErrorCode log(const std::string& call) {
        calls.push_back(call);
        const auto it = failures.find(call);
        return it == failures.end() ? ErrorCode::kSuccess : it->second;
    }

    WorkRig() {
        RunContext& run = rig.run;
        ScriptServices& s = hooks.services;
        MbmcSteps mbmc;
        mbmc.unlock = [this] { return log("unlock"); };
        mbmc.relock = [this] { return log("relock"); };
        mbmc.setOption = [this](bool on) { return log(on ? "option on" : "option off"); };
        mbmc.memory = [this, &run](std::uint16_t address, std::span<std::uint8_t> bytes,
                                   MemoryAccess access, std::uint8_t& cc,
                                   ReadBack readBack) -> ErrorCode {
            cc = 0;
            if (access == MemoryAccess::Read) {
                bytes[0] = memoryByte;
                return log(formatText("read %04X", address));
            }
            writes.emplace_back(bytes.begin(), bytes.end());
            kindAtWrite = run.bmc.interfaceKind;
            slaveAtWrite = transport.smbusSlaveAddress;
            return log(formatText("write %04X %zu%s", address, bytes.size(),
                                  readBack == ReadBack::SkipPassword ? " short" : ""));
        };
        mbmc.enableSmbusAccess = [this] { return log("enable smbus"); };
        mbmc.disableSmbusAccess = [this] { return log("disable smbus"); };
        mbmc.findSmbusController = [this] {
            log("find smbus");
            transport.smbusBase = 0x0400;
            return true;
        };
        wireMbmcServices(s, rig.lib, transport, mbmc);
        s.cycleFirmwareTransferMode = [this] { return log("cycle"); };
        s.clearSdrRepository = [this] { return log("clear sdr"); };
        s.programSdrFile = [this, &run](std::string_view name, ScriptServices::Names) {
            sdrCompare.push_back(run.compareOnly);
            return log("sdr " + std::string(name));
        };
        s.programTblFile = [this](std::string_view name, ScriptServices::Names names) {
            return log("tbl " + std::string(name) + flagsText(names));
        };
        s.programPefFile = [this](std::string_view name, ScriptServices::Names) {
            return log("pef " + std::string(name));
        };
        s.checkFile = [this](TargetKind, std::string_view name, ScriptServices::Names) {
            return log("check " + std::string(name));
        };
        s.prepareFru = [this](FruTarget& target) {
            FruTarget seen;
            seen.fileName = target.fileName;
            seen.deviceAsFile = target.deviceAsFile;
            seen.skipIfDifferent = target.skipIfDifferent;
            seen.nvsType = target.nvsType;
            seen.controller = target.controller;
            seen.startAddress = target.startAddress;
            seen.dataLength = target.dataLength;
            seen.deviceId = target.deviceId;
            seen.lun = target.lun;
            seen.bus = target.bus;
            seen.addresses = target.addresses;
            seen.areaVerification = target.areaVerification;
            seen.headerSelected = target.headerSelected;
            seen.chassisFields = target.chassisFields;
            seen.boardFields = target.boardFields;
            seen.productFields = target.productFields;
            seen.multiRecordFields = target.multiRecordFields;
            programmed.push_back(std::move(seen));
            return log("fru " + target.fileName);
        };
        // Writing is a step of its own: every target is prepared first.
        s.commitFru = [this, &run](bool write) {
            const ErrorCode result = log(write ? "fru write" : "fru drop");
            if (write && result == ErrorCode::kSuccess)
                run.programmed = true;
            return result;
        };
        rig.dos.put("BOARD.FRU", exampleFile("fru/BOARD.FRU"));
        rig.dos.put("PANEL.FRU", exampleFile("fru/PANEL.FRU"));
        rig.dos.put("BAD.FRU", "not a description\n");
        rig.dos.put("A.SDR", "sdr");
        rig.dos.put("B.SDR", "sdr");
        rig.dos.put("T.TBL", "tbl");
        rig.dos.put("P.PEF", "pef");
    }

    static std::string flagsText(ScriptServices::Names names) {
        std::string text;
        for (const std::string& name : names)
            text += " +" + name;
        return text;
    }

    void onMbmc() {
        rig.run.bmc.interfaceKind = InterfaceKind::Mbmc;
        transport.smbusBase = 0x0500;
        transport.smbusSlaveAddress = 0x84;
    }

    std::string callText() const {
        std::string text;
        for (const std::string& call : calls)
            text += call + "\n";
        return text;
    }
};

} // namespace pellam::test
