// Programming a 120-record SDR package on the simulated server: the utility's
// own SDRFile::programSdrFile (clear, Partial Add in 16-byte pieces, read back
// with Get SDR, compare) against the BMC model, register by register over KCS.
// Counts the requests the BMC receives by command and compares them with the
// count the programming procedure implies for these record lengths; reports
// the real time of the run and the virtual (board) time it takes.
#include "bmc/cproto.h"
#include "common/host_dos.h"
#include "core/output_sink.h"
#include "core/run_context.h"
#include "ipmi/detect_bmc.h"
#include "sdr/sdr_file.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kRecordCount = 120;
constexpr std::size_t kPiece = 16;    // Partial Add and Get SDR piece
constexpr std::size_t kFirstRead = 5; // Get SDR header read (format 1.5 file)
constexpr std::uint8_t kStorage = 0x0A;

// Requests by (NetFn, command); Clear SDR Repository split by its action byte.
enum class Counted { Reserve, Enter, Exit, ClearInitiate, ClearStatus, PartialAdd, GetSdr, Other };
constexpr std::array<const char*, 8> kCountedNames{"Reserve SDR Repository",
                                                   "Enter SDR Update Mode",
                                                   "Exit SDR Update Mode",
                                                   "Clear SDR (initiate)",
                                                   "Clear SDR (status)",
                                                   "Partial Add SDR",
                                                   "Get SDR",
                                                   "other"};

Counted classify(std::span<const std::uint8_t> request) {
    if (request.size() < 2 || (request[0] >> 2) != kStorage)
        return Counted::Other;
    switch (request[1]) {
    case 0x22:
        return Counted::Reserve;
    case 0x2A:
        return Counted::Enter;
    case 0x2B:
        return Counted::Exit;
    case 0x27: // reservation (2), 'C' 'L' 'R', action
        return request.size() > 7 && request[7] == 0xAA ? Counted::ClearInitiate
                                                        : Counted::ClearStatus;
    case 0x25:
        return Counted::PartialAdd;
    case 0x23:
        return Counted::GetSdr;
    default:
        return Counted::Other;
    }
}

// The BMC model with a request counter in front of it.
class CountingBmc final : public sim::BmcEndpoint {
  public:
    explicit CountingBmc(sim::BmcEndpoint& inner) : inner_(inner) {}
    sim::BmcReply handle(std::span<const std::uint8_t> request) override {
        ++counts[static_cast<std::size_t>(classify(request))];
        return inner_.handle(request);
    }
    void firmwareTransferCommand(std::uint8_t hostCommand,
                                 std::span<const std::uint8_t> data) override {
        inner_.firmwareTransferCommand(hostCommand, data);
    }
    bool messageWaiting() const override { return inner_.messageWaiting(); }

    std::array<std::uint64_t, kCountedNames.size()> counts{};

  private:
    sim::BmcEndpoint& inner_;
};

class NoKeys final : public platform::Keyboard {
  public:
    platform::KeyWord readKey() override { return platform::kEndOfInput; }
    bool keyAvailable() override { return true; }
    void flush() override {}
};

// 120 records of the kinds a board carries, 17 to 64 bytes each: record ID
// left 0000h (the repository assigns it), SDR version 51h, type, length of
// the rest, then the body. The bytes are varied but never end in C0h, which
// the description file would take as an empty ID string.
Bytes makeRecord(int index) {
    static constexpr std::array<std::uint8_t, 5> kTypes{0x01, 0x02, 0x10, 0x12, 0xC0};
    const std::size_t length = 17 + static_cast<std::size_t>(index * 29 % 48);
    Bytes record{0x00, 0x00, 0x51, kTypes[static_cast<std::size_t>(index) % kTypes.size()],
                 static_cast<std::uint8_t>(length - 5)};
    for (std::size_t i = record.size(); i < length; ++i)
        record.push_back(static_cast<std::uint8_t>(0x20 + (index * 7 + i * 13) % 0x5F));
    return record;
}

std::string hexByte(std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

// The package as an SDR description file: format 1.5, so the read-back
// asks for 5-byte headers first.
std::string packageText(const std::vector<Bytes>& records) {
    std::string text = "_LF_NAME       'SDR, bench package'\n_LF_VERSION    '1.00'\n"
                       "_LF_FMT_VER    '1.50'\n_IPMI_VERSION  '1.50'\n\n_SDR (\n"
                       "_START_ADDR    0000\n_DATA_LEN      0000\n_NVS_TYPE      'IMBDEVICE'\n"
                       "_DEV_BUS       FF\n_DEV_ADDRESS   20\n";
    for (const Bytes& record : records) {
        text += "\n_SDR_TYPE  " + hexByte(record[3]) + "\n_REC_LEN   00" +
                hexByte(static_cast<std::uint8_t>(record.size())) + "\n";
        for (std::size_t at = 0; at < record.size(); at += kPiece) {
            text += " ";
            for (std::size_t i = at; i < record.size() && i < at + kPiece; ++i)
                text += " " + hexByte(record[i]);
            text += "\n";
        }
    }
    return text + ")\n";
}

std::size_t pieces(std::size_t bytes) {
    return (bytes + kPiece - 1) / kPiece;
}

// What programming implies: one clear (reserve, enter, initiate, status
// polls until the erase reports completion, exit); per record reserve, enter,
// one Partial Add per 16 bytes, exit; then the read-back, per record a
// reservation, the 5-byte header and the rest in 16-byte pieces. The model
// answers the initiate with "in progress" and the first poll with
// "completed": one poll.
std::array<std::uint64_t, kCountedNames.size()> expectedCounts(const std::vector<Bytes>& records) {
    constexpr std::uint64_t kStatusPolls = 1;
    std::array<std::uint64_t, kCountedNames.size()> expected{};
    auto at = [&expected](Counted counted) -> std::uint64_t& {
        return expected[static_cast<std::size_t>(counted)];
    };
    at(Counted::Reserve) = 1 + 2 * records.size();
    at(Counted::Enter) = 1 + records.size();
    at(Counted::Exit) = 1 + records.size();
    at(Counted::ClearInitiate) = 1;
    at(Counted::ClearStatus) = kStatusPolls;
    for (const Bytes& record : records) {
        at(Counted::PartialAdd) += pieces(record.size());
        at(Counted::GetSdr) += 1 + pieces(record.size() - kFirstRead);
    }
    return expected;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The repository after the run must hold the package, IDs aside.
bool repositoryHolds(const sim::MachineState& state, const std::vector<Bytes>& records) {
    if (state.sdr.records.size() != records.size())
        return false;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!std::equal(records[i].begin() + 2, records[i].end(), state.sdr.records[i].begin() + 2,
                        state.sdr.records[i].end()))
            return false;
    return true;
}

struct Bench {
    sim::MachineState state;
    std::unique_ptr<sim::BmcModel> model;
    std::unique_ptr<CountingBmc> counter;
    std::unique_ptr<sim::SimMachine> machine;
    NoKeys keys;
    platform::MapEnvironment env;
    std::unique_ptr<common::HostDos> dos;
    pellam::StringSink out;
    std::unique_ptr<pellam::RunContext> run;

    // The package's directory is drive C.
    bool start(const std::string& directory) {
        env.set("DOS_DRIVE_C", directory);
        if (!sim::makePreset("server", state))
            return false;
        model = std::make_unique<sim::BmcModel>(state);
        counter = std::make_unique<CountingBmc>(*model);
        machine = std::make_unique<sim::SimMachine>(state, *counter);
        dos = std::make_unique<common::HostDos>(env, directory);
        run = std::make_unique<pellam::RunContext>(
            pellam::ConsolePlatform{keys, *dos, env, machine->clock()}, out);
        run->bmcMachine.emplace(
            pellam::BmcPlatform{machine->ports(), machine->bios(), machine->clock()});
        pellam::CProto proto(*run);
        return pellam::detectBmc(proto) == pellam::ErrorCode::kSuccess;
    }
};

void printCounts(const std::array<std::uint64_t, kCountedNames.size()>& counted,
                 const std::array<std::uint64_t, kCountedNames.size()>& expected) {
    std::uint64_t total = 0;
    std::uint64_t expectedTotal = 0;
    std::printf("%-24s %8s %8s %6s\n", "request", "counted", "expected", "ratio");
    for (std::size_t i = 0; i < counted.size(); ++i) {
        total += counted[i];
        expectedTotal += expected[i];
        if (counted[i] == 0 && expected[i] == 0)
            continue;
        std::printf("%-24s %8llu %8llu %6.3f\n", kCountedNames[i],
                    static_cast<unsigned long long>(counted[i]),
                    static_cast<unsigned long long>(expected[i]),
                    expected[i] ? static_cast<double>(counted[i]) / static_cast<double>(expected[i])
                                : 0.0);
    }
    std::printf("%-24s %8llu %8llu %6.3f\n", "all", static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(expectedTotal),
                static_cast<double>(total) / static_cast<double>(expectedTotal));
}

} // namespace

int main() {
    std::vector<Bytes> records;
    std::size_t bytes = 0;
    for (int i = 0; i < kRecordCount; ++i) {
        records.push_back(makeRecord(i));
        bytes += records.back().size();
    }
    char directory[] = "/tmp/sdr_bench.XXXXXX";
    if (!mkdtemp(directory) ||
        !writeFile(std::string(directory) + "/BENCH.SDR", packageText(records))) {
        std::fprintf(stderr, "sdr_bench: cannot write the package\n");
        return 1;
    }
    Bench bench;
    if (!bench.start(directory)) {
        std::fprintf(stderr, "sdr_bench: the simulated BMC was not detected\n");
        return 1;
    }
    bench.counter->counts = {};
    const std::uint64_t virtualStart = bench.machine->clock().nanos();
    const auto realStart = std::chrono::steady_clock::now();
    pellam::ErrorCode result = pellam::ErrorCode::kSuccess;
    {
        pellam::LibFunct lib(*bench.run);
        pellam::CProto proto(*bench.run);
        pellam::SDRFile sdr(lib, proto);
        result = sdr.programSdrFile("BENCH.SDR", {});
    }
    const std::chrono::duration<double> real = std::chrono::steady_clock::now() - realStart;
    const double virtualSeconds =
        static_cast<double>(bench.machine->clock().nanos() - virtualStart) / 1e9;
    std::remove((std::string(directory) + "/BENCH.SDR").c_str());
    rmdir(directory);

    const bool written =
        result == pellam::ErrorCode::kSuccess &&
        bench.out.text().find("SDR file was successfully written!") != std::string::npos &&
        repositoryHolds(bench.state, records);
    std::printf("%d records, %zu bytes (17 to 64 each): %s\n", kRecordCount, bytes,
                written ? "written and verified" : "NOT written as given");
    const auto& counted = bench.counter->counts;
    printCounts(counted, expectedCounts(records));
    std::printf("real time %.1f ms (aim: under 1 s); board time %.3f s (with the clear's 10 s "
                "settle and 500 ms erase poll)\n",
                real.count() * 1e3, virtualSeconds);
    return written && real.count() < 1.0 ? 0 : 1;
}
