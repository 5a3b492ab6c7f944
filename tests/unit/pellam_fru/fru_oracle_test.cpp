// FreeIPMI's ipmi-fru, a FRU parser we did not write, reads the areas this
// code rebuilds: its checksums and field values must agree with ours. Runs
// when ipmi-fru is installed (Debian package freeipmi-tools).

#include "fru/area_rebuild.h"
#include "fru/field_value.h"
#include "fru_images.h"
#include "fru_rig.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pellam {
namespace {

using test::Bytes;

// Returns the first of three fixed install paths that exists, or nullopt when none does; the test
// turns nullopt into a skip, not a failure.
std::optional<std::string> ipmiFru() {
    for (const char* path :
         {"/usr/sbin/ipmi-fru", "/usr/bin/ipmi-fru", "/usr/local/sbin/ipmi-fru"}) {
        if (std::filesystem::exists(path))
            return path;
    }
    return std::nullopt;
}

// Runs the command through the shell and collects everything it writes to standard output.
// Standard error is only captured when the command redirects it, as the test does with 2>&1. If
// popen fails, the result is empty, and every expected-line check below then fails.
std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> chunk{};
        // Reads in chunks of up to 256 bytes until fread returns 0 at the end of the stream.
        while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
            output.append(chunk.data(), n);
        pclose(pipe);
    }
    return output;
}

// A file image whose three areas come from the description and are then
// rebuilt with the script's literal values.
struct OracleRig : test::FruRig {
    // The three areas are made with 3, 6 and 8 units, so they are 24, 48 and 64 bytes. In the
    // board, the three zero bytes after 19h leave the date slot empty, so the board date ipmi-fru
    // shows comes from the rig clock the test sets.
    OracleRig() {
        // Not limited to the file's own values, so the script values given to rebuild, such as
        // CH-SERIAL-77, can reach the areas.
        sources.fileValuesOnly = false;
        load(InfoAreaKind::Chassis,
             test::infoArea(3, {0x17}, {test::asciiField("PN-0"), test::asciiField("SN-0")}));
        load(InfoAreaKind::Board,
             test::infoArea(6, {0x19, 0, 0, 0},
                            {test::asciiField("Maker"), test::asciiField("Board"),
                             test::asciiField("BSN"), test::asciiField("BPN")}));
        load(InfoAreaKind::Product,
             test::infoArea(8, {0x19},
                            {test::asciiField("Maker"), test::asciiField("Server"),
                             test::asciiField("PPN"), test::asciiField("V1"),
                             test::asciiField("PSN"), test::asciiField("TAG")}));
    }
    // Copies the area into the file image's raw buffer, records its length and parses its fields.
    // std::copy does not check bounds, so the buffer must hold at least raw.size() bytes.
    void load(InfoAreaKind kind, const Bytes& raw) {
        std::copy(raw.begin(), raw.end(), file.area(kind).raw.begin());
        file.areaLength(kind) = static_cast<std::uint16_t>(raw.size());
        EXPECT_TRUE(extractAreaFields(file.area(kind), raw.size(), false));
    }
    // Builds a fresh field list each call. Codes the list lacks (CT on board or product, for
    // example) are skipped, so the shared defaults never fail SetFieldValue.
    ErrorCode rebuild(InfoAreaKind kind, FieldListKind listKind,
                      const std::vector<std::pair<std::string, std::string>>& values) {
        FruFieldList fields = BuildFieldList(listKind, false);
        // Pairs are set in order, so a later pair for the same code is set after the @DEF default
        // that with() put first.
        for (const auto& [code, value] : values) {
            if (findField(fields, MapFieldCode(code, false)) != nullptr) {
                EXPECT_EQ(SetFieldValue(fields, code, value, false), ErrorCode::kSuccess);
            }
        }
        const FieldResolver resolve = [this](FruField& node, const FieldSlot& fileField,
                                             const FieldSlot& deviceField, EncodedValue& out) {
            return ResolveFieldValue(sources, node, fileField, deviceField, out);
        };
        AreaRebuild r{.resolve = resolve,
                      .clockMinutes = fruClockMinutes(clock.now),
                      .file = file,
                      .device = device,
                      .fields = &fields,
                      .value = encoded};
        // Any kind other than Chassis and Board is rebuilt as the product area.
        if (kind == InfoAreaKind::Chassis)
            return RebuildChassisArea(r);
        return kind == InfoAreaKind::Board ? RebuildBoardArea(r) : RebuildProductArea(r);
    }
    // Header plus the three areas only; internal use and MultiRecord offsets stay 0.
    // bytes.size()/8 is an offset in 8-byte units and is exact only while every area length is a
    // multiple of 8. For example, a 24-byte chassis at byte 8 puts the board at offset 4.
    Bytes image() const {
        Bytes bytes(8, 0);
        bytes[0] = 0x01;
        const std::array<std::pair<InfoAreaKind, std::size_t>, 3> areas = {
            {{InfoAreaKind::Chassis, 2}, {InfoAreaKind::Board, 3}, {InfoAreaKind::Product, 4}}};
        for (const auto& [kind, slot] : areas) {
            bytes[slot] = static_cast<std::uint8_t>(bytes.size() / 8);
            const InfoArea& area = file.area(kind);
            bytes.insert(bytes.end(), area.raw.begin(), area.raw.begin() + file.areaLength(kind));
        }
        // The checksum over the first seven bytes makes the eight header bytes sum to zero.
        bytes[7] = zeroChecksum(std::span(bytes).first(7));
        return bytes;
    }

    FruImage file;
    // Handed to the rebuild as the device image; this test never fills it.
    FruImage device;
    FieldSources sources{console, false};
    EncodedValue encoded;
};

TEST(FruOracle, IpmiFruReadsTheRebuiltAreas) {
    const std::optional<std::string> tool = ipmiFru();
    if (!tool)
        GTEST_SKIP() << "ipmi-fru is not installed (freeipmi-tools)";
    OracleRig rig;
    // The expected board line "12/13/26 - 07:30:00" comes from this time; TZ=UTC in the command
    // keeps ipmi-fru from shifting it.
    rig.clock.now = test::civilTime(2026, 12, 13, 7, 30);
    const std::vector<std::pair<std::string, std::string>> defaults = {
        {"CT", "@DEF"}, {"P#", "@DEF"}, {"S#", "@DEF"}, {"MN", "@DEF"},
        {"PN", "@DEF"}, {"PV", "@DEF"}, {"AT", "@DEF"}};
    auto with = [&](std::vector<std::pair<std::string, std::string>> values) {
        values.insert(values.begin(), defaults.begin(), defaults.end());
        return values;
    };
    ASSERT_EQ(rig.rebuild(InfoAreaKind::Chassis, FieldListKind::Chassis,
                          with({{"CT", "11"}, {"S#", "CH-SERIAL-77"}})),
              ErrorCode::kSuccess);
    // The board value names boardsn in lower case, and the expected line BRD-0042 requires it to
    // find BOARDSN.
    rig.env.set("BOARDSN", "BRD-0042");
    ASSERT_EQ(rig.rebuild(InfoAreaKind::Board, FieldListKind::Board,
                          with({{"S#", "@ENV:ASCII:boardsn"}, {"P#", "@DEF"}})),
              ErrorCode::kSuccess);
    ASSERT_EQ(rig.rebuild(InfoAreaKind::Product, FieldListKind::Product,
                          with({{"AT", "ASSET 1"}, {"PV", ""}})),
              ErrorCode::kSuccess);

    // The process id in the name keeps test runs at the same time from sharing one file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("pellam_oracle_" + std::to_string(::getpid()) + ".fru");
    const Bytes bytes = rig.image();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // 2>&1 brings ipmi-fru's error messages into shown, so the Error and checksum checks below
    // also see them.
    const std::string shown = run("TZ=UTC " + *tool + " --fru-file=" + path.string() + " 2>&1");
    std::filesystem::remove(path);

    for (const std::string line : {
             "FRU Chassis Type: Main Server Chassis",
             "FRU Chassis Part Number: PN-0",
             "FRU Chassis Serial Number: CH-SERIAL-77",
             "FRU Board Manufacturing Date/Time: 12/13/26 - 07:30:00",
             "FRU Board Manufacturer: Maker",
             "FRU Board Serial Number: BRD-0042",
             "FRU Board Part Number: BPN",
             "FRU Product Name: Server",
             "FRU Product Asset Tag: ASSET 1",
         }) {
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    }
    // An error or checksum complaint anywhere in the output fails the test, even when every field
    // line matched.
    EXPECT_EQ(shown.find("Error"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("checksum"), std::string::npos) << shown;
}

} // namespace
} // namespace pellam
