#pragma once

// A script run over in-memory files, scripted keys and captured output.

#include "../pellam_input/fake_platform.h"
#include "script/cfg_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace pellam::test {

// A machine without a BMC: every port floats high, the PCI BIOS knows no
// function. The script's FRU context holds a transport object, which needs
// a machine to drive even when the test sends nothing.
class FloatingPorts final : public platform::Ports {
  public:
    std::uint8_t in8(std::uint16_t) override { return 0xFF; }
    void out8(std::uint16_t, std::uint8_t) override {}
    std::uint32_t in32(std::uint16_t) override { return 0xFFFFFFFF; }
    void out32(std::uint16_t, std::uint32_t) override {}
};

class NoBios final : public platform::Bios {
  public:
    platform::PciBiosWord pciReadConfigWord(std::uint8_t, std::uint8_t, std::uint8_t,
                                            std::uint8_t) override {
        return {0x81, 0};
    }
    std::uint16_t pnpGetSmbiosInfo(const platform::PnpEntry&, platform::PnpSmbiosInfo&) override {
        return platform::kPnpFunctionNotSupported;
    }
    std::uint16_t pnpGetSmbiosStructure(const platform::PnpEntry&, std::uint16_t&,
                                        std::vector<std::uint8_t>&, std::uint16_t) override {
        return platform::kPnpFunctionNotSupported;
    }
    std::uint16_t equipmentWord() override { return 0; }
};

struct ScriptRig {
    ScriptRig() { rig.run.bmcMachine.emplace(BmcPlatform{ports, bios, rig.clock}); }

    FloatingPorts ports;
    NoBios bios;
    Rig rig;
    ScriptHooks hooks;

    // Writes the script as TEST.CFG (lines joined with CR LF) and runs it.
    ErrorCode run(std::string_view text, std::string_view keys = {}) {
        std::string file;
        for (const char c : text)
            file += c == '\n' ? std::string("\r\n") : std::string(1, c);
        rig.dos.put("TEST.CFG", file);
        rig.keyboard.type(keys);
        return runConfigurationScript(rig.run, "TEST.CFG", hooks);
    }
    const std::string& out() const { return rig.out.text(); }
};

} // namespace pellam::test
