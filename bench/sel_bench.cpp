// Reading and decoding the SEL on the simulated board with the viewer's own
// walk: the CPU time and the board (virtual) time of a 3,000-entry SEL,
// decoding alone per record, and the peak memory of a 65,535-entry SEL.
#include "common/host_dos.h"
#include "platform/environment.h"
#include "sel/sel_reader.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"
#include "sim/machine/presets.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux. It never decreases during
// the run.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The preset's result is not checked. fillSel then puts `entries` records in the SEL. Members rely
// on declaration order, as each one uses the one before.
struct Board {
    explicit Board(std::uint32_t entries) {
        sim::makePreset("server", state);
        sim::fillSel(state.sel, entries);
    }
    sim::MachineState state;
    sim::BmcModel model{state};
    sim::SimMachine machine{state, model};
    vantrel::BmcTransport transport{machine.ports(), machine.clock(), [](std::string_view) {}};
    vantrel::SelAccess access{transport, machine.clock()};
    vantrel::SmbiosNames names = vantrel::smbiosNamesFrom(machine.memory());
};

struct ReadFigures {
    vantrel::ViewerResult result;
    std::int32_t rows;
    double cpu;
    double boardSeconds;
};

// Opens the transport before the walk. The state and version it returns are not used.
ReadFigures readWhole(Board& board, const vantrel::UiText& ui) {
    std::uint8_t state = 0, version = 0;
    board.transport.bmcOpen(state, version);
    // The same column widths as decodeMicros, so the two figures decode the same way.
    vantrel::SelReadSetup setup{.columnWidths = {4, 19, 50, 146, 27}};
    vantrel::SelModel model;
    const auto boardStart = board.machine.clock().micros();
    const double start = cpuSeconds();
    const auto result = vantrel::readLogDecoded(
        board.access, vantrel::DecodeContext{ui, board.names}, setup, model);
    // Board microseconds to seconds.
    return {result, model.shownRows, cpuSeconds() - start,
            static_cast<double>(board.machine.clock().micros() - boardStart) / 1e6};
}

// Every record of the board's SEL decoded `rounds` times; microseconds each.
double decodeMicros(Board& board, const vantrel::UiText& ui, int rounds) {
    // Decodes straight from the model's SEL entries, with no transport, so only the decode cost is
    // timed.
    const vantrel::DecodeContext context{ui, board.names};
    const std::array<std::int32_t, vantrel::kDecodedColumns> widths{4, 19, 50, 146, 27};
    std::size_t characters = 0;
    std::size_t decoded = 0;
    const double start = cpuSeconds();
    for (int round = 0; round < rounds; ++round) {
        for (const sim::Bytes& entry : board.state.sel.entries) {
            vantrel::SelRecordBytes record{};
            // Each entry is copied into the fixed-size record the decoder takes.
            std::copy(entry.begin(), entry.end(), record.begin());
            characters += vantrel::renderDecodedRow(context, record, 1, widths).line.size();
            ++decoded;
        }
    }
    const double seconds = cpuSeconds() - start;
    // With 3000 entries and 20 rounds, the time is divided by 60,000 decodes. Zero characters in
    // total returns 0.
    return characters == 0 ? 0 : seconds * 1e6 / static_cast<double>(decoded);
}

} // namespace

int main() {
    platform::ProcessEnvironment env;
    // The UI strings come from the build's language directory. A failed load exits with 1.
    common::HostDos dos(env, LANG_BIN_DIR);
    vantrel::StringFile strings;
    if (vantrel::loadStringFile(strings, dos, "vivurir.str") != vantrel::StringFileStatus::kOk) {
        std::fprintf(stderr, "sel_bench: cannot load %s/vivurir.str\n", LANG_BIN_DIR);
        return 1;
    }
    const vantrel::UiText ui(strings);
    bool ok = true;

    auto board = std::make_unique<Board>(3000);
    const ReadFigures read = readWhole(*board, ui);
    std::printf("3000-entry SEL: result %d, %d rows, %.3f s CPU (aim: under 0.3 s), %.2f s on the "
                "board\n",
                static_cast<int>(read.result), read.rows, read.cpu, read.boardSeconds);
    ok = ok && read.result == vantrel::ViewerResult::kOk && read.rows == 3000;
    std::printf("decoding alone: %.2f us per record (aim: under 5 us)\n",
                decodeMicros(*board, ui, 20));
    // Frees the 3000-entry board before the large one is built.
    board.reset();

    // The peak so far, for comparison, since the later reading can only be this or higher.
    const long before = peakKilobytes();
    // 0xFFFF = 65535 entries.
    auto full = std::make_unique<Board>(0xFFFF);
    const ReadFigures whole = readWhole(*full, ui);
    std::printf("65535-entry SEL: result %d, %d rows, %.3f s CPU, %.1f s on the board, peak "
                "memory %.1f MB (before: %.1f MB; aim: under 64 MB)\n",
                static_cast<int>(whole.result), whole.rows, whole.cpu, whole.boardSeconds,
                static_cast<double>(peakKilobytes()) / 1024.0,
                static_cast<double>(before) / 1024.0);
    ok = ok && whole.result == vantrel::ViewerResult::kOk && whole.rows == 0xFFFF;
    return ok ? 0 : 1;
}
