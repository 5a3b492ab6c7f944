// Reading and rebuilding a 2 KB FRU image on the simulated server: the
// utility's own ReadFruDevice (Read FRU Data in 8-byte pieces, area lengths
// and MultiRecord headers byte by byte), the rebuild of the chassis, board and
// product areas, and the write of the whole image with Write FRU Data in
// 16-byte pieces, against the BMC model over KCS. Counts the Read and Write
// FRU Data requests and compares them with what those chunk sizes imply;
// reports the CPU time of each step and the virtual (board) time it takes.
#include "bmc/cproto.h"
#include "console/lib_funct.h"
#include "core/output_sink.h"
#include "core/run_context.h"
#include "fru/area_rebuild.h"
#include "fru/field_value.h"
#include "fru/fru_device_access.h"
#include "fru/fru_device_reader.h"
#include "ipmi/detect_bmc.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The image is padded with FFh up to this size, and the write step sends all of it: 2048 / 16 =
// 128 Write FRU Data requests.
constexpr std::size_t kImageSize = 2048;
// The expected read count uses this size: 176 area bytes / 8 = 22 requests, and 1840 MultiRecord
// bytes rounded up to 8-byte pieces = 230 requests.
constexpr std::size_t kReadPiece = 8;
constexpr std::size_t kWritePiece = 16;
// Each record takes this many data bytes plus a 5-byte header, so 230 bytes per record, and 8
// records take 1840 bytes.
constexpr std::size_t kRecordData = 225; // MultiRecord data bytes (new format)
constexpr std::size_t kRecords = 8;

// Zero-sum checksum: the returned byte brings the sum of the bytes to 0 mod 256. Bytes summing to
// 1F3h give 100h - F3h = 0Dh. A low byte of 0 gives 100h, which the cast turns into 0.
std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (const std::uint8_t b : bytes)
        sum += b;
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

// Type/length byte C0h | length, then the text. "CH-PART-0001" (12 characters) gives CCh followed
// by 12 bytes. The length shares the byte with the C0h bits, so only lengths below 64 stay intact.
Bytes field(const std::string& text) {
    Bytes out(text.size() + 1);
    out[0] = static_cast<std::uint8_t>(0xC0 | text.size());
    std::copy(text.begin(), text.end(), out.begin() + 1);
    return out;
}

// Builds one information area: format 01h, length in 8-byte units, the leading bytes, the fields,
// the C1h end marker, then zero padding up to units*8-1 bytes and a checksum as the last byte.
// Chassis: 2+1+13+15+1 = 32 bytes, padded to 39, then the checksum, for 40 bytes in all.
Bytes area(std::uint8_t units, Bytes leading, const std::vector<std::string>& fields) {
    Bytes bytes = {0x01, units};
    bytes.insert(bytes.end(), leading.begin(), leading.end());
    for (const std::string& text : fields) {
        const Bytes f = field(text);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    bytes.push_back(0xC1);
    bytes.resize(units * 8U - 1, 0x00);
    bytes.push_back(checksum(bytes));
    return bytes;
}

// Holds the byte counts that main turns into the expected number of Read FRU Data requests.
struct Layout {
    Bytes image;
    std::size_t areaBytes = 0;   // internal use + the three information areas
    std::size_t recordBytes = 0; // MultiRecord area
};

// Header, internal use (8), chassis (40), board (64), product (64), then
// MultiRecords up to 2 KB.
Layout makeImage() {
    Layout layout;
    Bytes& image = layout.image;
    // The 8-byte common header starts as zeros. Its offsets and checksum are filled in below.
    image.assign(8, 0);
    const std::vector<Bytes> areas = {
        {0x01, 'B', 'E', 'N', 'C', 'H', 0, 0},
        area(5, {0x17}, {"CH-PART-0001", "CH-SERIAL-0001"}),
        area(8, {0x19, 0, 0, 0}, {"Maker", "Server board", "BRD-SERIAL-1", "BRD-PART-1"}),
        area(8, {0x19}, {"Maker", "Server", "PRD-PART-1", "1.0", "PRD-SERIAL-1", "ASSET-1"}),
    };
    // Each area's header offset is taken before the area is appended, so it is the area's start in
    // 8-byte units: internal use 8→1, chassis 16→2, board 56→7, product 120→15.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        image[1 + i] = static_cast<std::uint8_t>(image.size() / 8);
        image.insert(image.end(), areas[i].begin(), areas[i].end());
    }
    // 8 + 40 + 64 + 64 = 176.
    layout.areaBytes = image.size() - 8;
    // The MultiRecord area starts at byte 184, so the offset is 184 / 8 = 23.
    image[5] = static_cast<std::uint8_t>(image.size() / 8);
    for (std::size_t r = 0; r < kRecords; ++r) {
        Bytes data(kRecordData);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(r * 31 + i);
        // Record type C0h. The format byte is version 2 with the end-of-list bit 80h set only on
        // the last record, then the data length, the data checksum, and a header checksum
        // placeholder.
        Bytes header = {0xC0, static_cast<std::uint8_t>((r + 1 == kRecords ? 0x80 : 0) | 2),
                        static_cast<std::uint8_t>(kRecordData), checksum(data), 0};
        // The header checksum covers the first four header bytes, so it is computed after the data
        // checksum is in place.
        header[4] = checksum(std::span(header).first(4));
        image.insert(image.end(), header.begin(), header.end());
        image.insert(image.end(), data.begin(), data.end());
    }
    // 8 records * 230 = 1840.
    layout.recordBytes = image.size() - 8 - layout.areaBytes;
    // The common header checksum is computed last, after all five offsets are set, and covers
    // header bytes 0 to 6.
    image[7] = checksum(std::span(image).first(7));
    // 184 + 1840 = 2024 used bytes, so the last 24 bytes are FFh.
    image.resize(kImageSize, 0xFF);
    return layout;
}

// Passes every request to the wrapped endpoint. It counts those whose first byte is 28h (NetFn 0Ah
// shifted left by 2, LUN 0) with command 11h (Read FRU Data) or 12h (Write FRU Data).
class CountingBmc final : public sim::BmcEndpoint {
  public:
    explicit CountingBmc(sim::BmcEndpoint& inner) : inner_(inner) {}
    sim::BmcReply handle(std::span<const std::uint8_t> request) override {
        if (request.size() >= 2 && request[0] == 0x28 && request[1] == 0x11)
            ++reads;
        if (request.size() >= 2 && request[0] == 0x28 && request[1] == 0x12)
            ++writes;
        return inner_.handle(request);
    }
    // Firmware transfer commands pass through uncounted.
    void firmwareTransferCommand(std::uint8_t command,
                                 std::span<const std::uint8_t> data) override {
        inner_.firmwareTransferCommand(command, data);
    }
    bool messageWaiting() const override { return inner_.messageWaiting(); }
    // Public so that main can zero the counters after BMC detection.
    std::uint64_t reads = 0;
    std::uint64_t writes = 0;

  private:
    sim::BmcEndpoint& inner_;
};

// Every key read reports end of input, and a key is always reported available, so no wait for
// input blocks.
class NoKeys final : public platform::Keyboard {
  public:
    platform::KeyWord readKey() override { return platform::kEndOfInput; }
    bool keyAvailable() override { return true; }
    void flush() override {}
};

// Every file operation fails with FileNotFound. The drive and directory queries answer C and the
// root.
class NoFiles final : public platform::Dos {
  public:
    platform::OpenResult open(std::string_view, platform::FileMode,
                              platform::Translation) override {
        return {nullptr, platform::DosError::FileNotFound};
    }
    platform::DosError remove(std::string_view) override {
        return platform::DosError::FileNotFound;
    }
    platform::DosError rename(std::string_view, std::string_view) override {
        return platform::DosError::FileNotFound;
    }
    std::optional<std::uint64_t> fileSize(std::string_view) override { return std::nullopt; }
    std::vector<platform::DirEntry> find(std::string_view) override { return {}; }
    char currentDrive() override { return 'C'; }
    bool selectDrive(char) override { return true; }
    bool driveExists(char) override { return true; }
    std::optional<std::string> currentDirectory(char) override { return "\\"; }
    platform::DosError changeDirectory(std::string_view) override { return {}; }
    std::optional<std::string> hostPath(std::string_view) override { return std::nullopt; }
};

// Process CPU time since `from`, in milliseconds, from std::clock.
double cpuMs(std::clock_t from) {
    return 1000.0 * static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC;
}

} // namespace

int main() {
    using namespace pellam;
    const Layout layout = makeImage();
    sim::MachineState state;
    if (!sim::makePreset("server", state))
        return 1;
    // The image must be in FRU device 0 before the BMC model is built on this state.
    state.fru[0].data = layout.image;
    sim::BmcModel model(state);
    // The machine talks to the counter, and the counter forwards to the model, so every request
    // the machine sends is classified.
    CountingBmc counter(model);
    sim::SimMachine machine(state, counter);
    NoKeys keys;
    NoFiles dos;
    platform::MapEnvironment env;
    StringSink out;
    RunContext run(ConsolePlatform{keys, dos, env, machine.clock()}, out);
    run.bmcMachine.emplace(BmcPlatform{machine.ports(), machine.bios(), machine.clock()});
    CProto detector(run);
    // Detection runs before the measured steps. Its requests are counted too, which is why the
    // counters are zeroed below.
    if (detectBmc(detector) != ErrorCode::kSuccess) {
        std::fprintf(stderr, "fru_bench: the simulated BMC was not detected\n");
        return 1;
    }
    CProto proto(run);
    LibFunct console(run);
    FruDeviceAccess access(proto, console);
    FruTarget target;
    counter.reads = counter.writes = 0;

    // Read.
    FruImage device;
    // Two clocks: the simulated board clock in nanoseconds, and the host process CPU time.
    std::uint64_t board = machine.clock().nanos();
    std::clock_t cpu = std::clock();
    const ErrorCode read = ReadFruDevice(access, console, target, device, true);
    const double readCpu = cpuMs(cpu);
    // Nanoseconds to milliseconds.
    const double readBoard = static_cast<double>(machine.clock().nanos() - board) / 1e6;
    // 1 + 3 + 5 * 8 + 176 / 8 + 1840 / 8 = 1 + 3 + 40 + 22 + 230 = 296 requests.
    const std::uint64_t expectedReads = 1 + 3 + 5 * kRecords + layout.areaBytes / kReadPiece +
                                        (layout.recordBytes + kReadPiece - 1) / kReadPiece;

    // Rebuild the three areas with the script's values, then write the image.
    FruImage file = device;
    FieldSources sources{console, false};
    // Forwards each field to ResolveFieldValue with the one shared `sources`.
    const FieldResolver resolve = [&sources](FruField& node, const FieldSlot& fileField,
                                             const FieldSlot& deviceField, EncodedValue& out) {
        return ResolveFieldValue(sources, node, fileField, deviceField, out);
    };
    const std::uint32_t now = fruClockMinutes(console.run().clock.localTime());
    EncodedValue value;
    FruFieldList chassis = BuildFieldList(FieldListKind::Chassis, true);
    FruFieldList boardFields = BuildFieldList(FieldListKind::Board, true);
    FruFieldList product = BuildFieldList(FieldListKind::Product, true);
    // In all three lists the same six codes are set to "@DEF". Only S# gets new text per area
    // below.
    for (FruFieldList* list : {&chassis, &boardFields, &product})
        for (const char* code : {"CT", "MN", "PN", "P#", "PV", "AT"})
            SetFieldValue(*list, code, "@DEF", true);
    SetFieldValue(chassis, "S#", "CH-SERIAL-0002", true);
    SetFieldValue(boardFields, "S#", "BRD-SERIAL-2", true);
    SetFieldValue(product, "S#", "PRD-SERIAL-2", true);
    // This timing covers the rebuild and the write together.
    board = machine.clock().nanos();
    cpu = std::clock();
    AreaRebuild rc{.resolve = resolve,
                   .clockMinutes = now,
                   .file = file,
                   .device = device,
                   .deviceRead = true,
                   .fields = &chassis,
                   .newFormat = true,
                   .value = value};
    AreaRebuild rb{.resolve = resolve,
                   .clockMinutes = now,
                   .file = file,
                   .device = device,
                   .deviceRead = true,
                   .fields = &boardFields,
                   .newFormat = true,
                   .value = value};
    AreaRebuild rp{.resolve = resolve,
                   .clockMinutes = now,
                   .file = file,
                   .device = device,
                   .deviceRead = true,
                   .fields = &product,
                   .newFormat = true,
                   .value = value};
    // The && chain stops at the first failed rebuild, so the later areas are then not rebuilt and
    // `rebuilt` is false.
    const bool rebuilt = RebuildChassisArea(rc) == ErrorCode::kSuccess &&
                         RebuildBoardArea(rb) == ErrorCode::kSuccess &&
                         RebuildProductArea(rp) == ErrorCode::kSuccess;
    // Starts from the original image and copies each rebuilt area to the offset its header byte
    // gives: image[2] = 2 → 16, image[3] = 7 → 56, image[4] = 15 → 120.
    Bytes image = layout.image;
    const std::array<std::pair<InfoAreaKind, std::size_t>, 3> areas = {
        {{InfoAreaKind::Chassis, 2}, {InfoAreaKind::Board, 3}, {InfoAreaKind::Product, 4}}};
    for (const auto& [kind, slot] : areas)
        std::copy_n(file.area(kind).raw.begin(), file.areaLength(kind),
                    image.begin() + image[slot] * 8);
    // Writes the whole 2048 bytes from offset 0. The result is compared with kImageSize below.
    const std::uint16_t written = access.WriteFruBytes(target, 0, image);
    const double writeCpu = cpuMs(cpu);
    const double writeBoard = static_cast<double>(machine.clock().nanos() - board) / 1e6;
    // (2048 + 15) / 16 = 128.
    const std::uint64_t expectedWrites = (kImageSize + kWritePiece - 1) / kWritePiece;

    // Passes only if the read succeeded with 8 MultiRecords, all three rebuilds succeeded, all
    // bytes were written, the device now holds exactly `image`, and both request counts match.
    const bool ok = read == ErrorCode::kSuccess && device.multiRecords.count() == kRecords &&
                    rebuilt && written == kImageSize && state.fru[0].data == image &&
                    counter.reads == expectedReads && counter.writes == expectedWrites;
    std::printf("2 KB FRU image: %zu bytes of areas, %zu of MultiRecords (%zu records): %s "
                "(read %d)\n",
                layout.areaBytes, layout.recordBytes, kRecords,
                ok ? "read, rebuilt and written" : "NOT as expected", toNumber(read));
    std::printf("%-26s %8s %8s %10s %12s\n", "step", "requests", "expected", "CPU ms", "board ms");
    std::printf("%-26s %8llu %8llu %10.2f %12.1f\n", "read (Read FRU Data)",
                static_cast<unsigned long long>(counter.reads),
                static_cast<unsigned long long>(expectedReads), readCpu, readBoard);
    std::printf("%-26s %8llu %8llu %10.2f %12.1f\n", "rebuild + write (Write FRU)",
                static_cast<unsigned long long>(counter.writes),
                static_cast<unsigned long long>(expectedWrites), writeCpu, writeBoard);
    std::printf("CPU time per run %.2f ms (aim: under 20 ms)\n", readCpu + writeCpu);
    // Exit 0 also needs the combined CPU time under 20 ms.
    return ok && readCpu + writeCpu < 20.0 ? 0 : 1;
}
