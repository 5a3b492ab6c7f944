// Throughput of the simulated KCS interface at register level, driven by the
// viewer's own transport: Get Device ID requests per second, and the real CPU
// time and the virtual (board) time of reading 2 KB of FRU data in 8-byte
// Read FRU Data requests.
#include "bmc/bmc_transport.h"
#include "sim/bmc/bmc_model.h"
#include "sim/devices/sim_machine.h"

#include <cstdio>
#include <ctime>

namespace {

// Process CPU time in seconds, not wall time.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A KCS board with no preset, holding a 2048-byte FRU image of the pattern i * 7 (low byte).
sim::MachineState benchMachine() {
    sim::MachineState state;
    state.interface = sim::InterfaceKind::Kcs;
    sim::Bytes fru(2048);
    for (std::size_t i = 0; i < fru.size(); ++i)
        fru[i] = static_cast<std::uint8_t>(i * 7);
    state.fru[0].data = fru;
    return state;
}

// Members are initialised in declaration order, and each one refers to the one before it: model to
// state, machine to model, transport to machine.
struct Bench {
    sim::MachineState state = benchMachine();
    sim::BmcModel model{state};
    sim::SimMachine machine{state, model};
    vantrel::BmcTransport transport{machine.ports(), machine.clock(), [](std::string_view) {}};
};

// NetFn 06h, command 01h (Get Device ID). It succeeds only on a clean exchange with completion
// code 0.
bool getDeviceId(vantrel::BmcTransport& transport) {
    vantrel::BmcRequest request;
    request.netFn = 0x06;
    request.command = 0x01;
    vantrel::BmcResponse response;
    return transport.bmcExchange(request, response) == vantrel::BmcResult::Ok &&
           response.completionCode == 0;
}

// Read FRU Data: device ID, offset (LS byte first), count.
bool readFru(vantrel::BmcTransport& transport, std::uint16_t offset, std::uint8_t count) {
    vantrel::BmcRequest request;
    request.netFn = 0x0A;
    request.command = 0x11;
    // Offset 0408h is sent as 08h, 04h.
    request.data = {0x00, static_cast<std::uint8_t>(offset & 0xFF),
                    static_cast<std::uint8_t>(offset >> 8), count};
    request.dataLength = 4;
    vantrel::BmcResponse response;
    // The reply is the count byte followed by the data, so an 8-byte read must return 9 bytes.
    return transport.bmcExchange(request, response) == vantrel::BmcResult::Ok &&
           response.completionCode == 0 && response.dataLength == 1u + count;
}

} // namespace

int main() {
    Bench bench;
    // The transport is put into KCS state directly, without detection.
    bench.transport.state().interfaceState = vantrel::kInterfaceKcs;

    constexpr int kRequests = 20000;
    double start = cpuSeconds();
    std::uint64_t virtualStart = bench.machine.clock().micros();
    for (int i = 0; i < kRequests; ++i) {
        if (!getDeviceId(bench.transport)) {
            std::fprintf(stderr, "kcs_bench: Get Device ID failed\n");
            return 1;
        }
    }
    double cpu = cpuSeconds() - start;
    // Board time advanced by the simulated clock, in microseconds.
    double virtualUs = static_cast<double>(bench.machine.clock().micros() - virtualStart);
    std::printf("Get Device ID: %d requests, %.0f requests/s (CPU), %.1f us each on the board\n",
                kRequests, kRequests / cpu, virtualUs / kRequests);

    start = cpuSeconds();
    virtualStart = bench.machine.clock().micros();
    // 2048 / 8 = 256 requests. The first failure stops the run with exit 1.
    for (std::uint16_t offset = 0; offset < 2048; offset += 8) {
        if (!readFru(bench.transport, offset, 8)) {
            std::fprintf(stderr, "kcs_bench: Read FRU Data failed at %u\n", offset);
            return 1;
        }
    }
    cpu = cpuSeconds() - start;
    virtualUs = static_cast<double>(bench.machine.clock().micros() - virtualStart);
    std::printf("2 KB FRU read in 8-byte pieces: %.2f ms CPU, %.2f ms on the board (aim: CPU under "
                "20 ms)\n",
                cpu * 1e3, virtualUs / 1e3);
    return 0;
}
