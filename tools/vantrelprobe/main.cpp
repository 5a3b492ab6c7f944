// vantrelprobe: runs the viewer's BMC transport and SMBIOS lookups on the
// machine the platform layer chooses (BMC_PLATFORM), the way the viewer
// will. Used by the QEMU peer tests and for diagnosing a server by hand.
//
//   vantrelprobe open                   bmcOpen: result, interface state, IPMI version
//   vantrelprobe exchange NETFN CMD [DATA...]   bmcOpen, then one bmcExchange (hex bytes)
//   vantrelprobe names                  memory devices 0..3 and processors 0..1
//   vantrelprobe sel STRINGFILE         reads and decodes the whole SEL: a result
//                                       line, then one line per row, its five
//                                       columns (the full description) joined by " | "
//
// Exit codes: 0 done, 1 the transport failed or no name was found, 2 the
// platform cannot be opened, 3 bad command line.

#include "bmc/bmc_transport.h"
#include "bmc/smbios_lookup.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "sel/sel_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kNoPlatform = 2;
// A command returning kUsage makes main print the usage line, and the platform's finish is then
// skipped.
constexpr int kUsage = 3;

// How many memory devices and processors probeNames asks the SMBIOS lookups for.
constexpr int kMemoryDevices = 4;
constexpr int kProcessors = 2;

using Args = std::span<char* const>;

// Reads one hex byte with no prefix or sign: "1f" gives 0x1F, while "0x10" stops at the 'x' and is
// refused, as are "" and "100".
std::optional<std::uint8_t> parseByte(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFF)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// One line: the result code, the interface state, the IPMI version, the
// SMBus base the search found and how long the open took (milliseconds).
vantrel::BmcResult openAndReport(vantrel::BmcTransport& transport, platform::Clock& clock) {
    std::uint8_t state = 0;
    std::uint8_t version = 0;
    // Only bmcOpen is timed; the print that follows is not.
    const std::uint64_t start = clock.millis();
    const vantrel::BmcResult result = transport.bmcOpen(state, version);
    // smbusBase is read from the transport after the open, so it shows what this open found.
    std::printf("open result %d state %u version %u smbus %04X took %llu ms\n",
                static_cast<int>(result), state, version, transport.state().smbusBase,
                static_cast<unsigned long long>(clock.millis() - start));
    return result;
}

// The open command takes no arguments; any extra ones are ignored.
int probeOpen(platform::Platform& machine, Args) {
    vantrel::BmcTransport transport(machine.ports, machine.clock, vantrel::writeToStdout,
                                    machine.ipmi);
    return openAndReport(transport, machine.clock) == vantrel::BmcResult::Ok ? kDone : kFailed;
}

int probeExchange(platform::Platform& machine, Args args) {
    // args holds NETFN, CMD and the data bytes. The size check runs first, so the subtraction
    // cannot wrap, and at most kBmcMaxData data bytes are allowed.
    if (args.size() < 2 || args.size() - 2 > vantrel::kBmcMaxData)
        return kUsage;
    // Room for NETFN, CMD and the largest data block.
    std::array<std::uint8_t, vantrel::kBmcMaxData + 2> bytes{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto byte = parseByte(args[i]);
        if (!byte)
            return kUsage;
        bytes[i] = *byte;
    }
    vantrel::BmcTransport transport(machine.ports, machine.clock, vantrel::writeToStdout,
                                    machine.ipmi);
    // Every byte is parsed before the BMC is opened, so a bad argument never reaches the
    // transport.
    if (openAndReport(transport, machine.clock) != vantrel::BmcResult::Ok)
        return kFailed;
    vantrel::BmcRequest request;
    request.netFn = bytes[0];
    request.command = bytes[1];
    request.dataLength = static_cast<std::uint32_t>(args.size() - 2);
    std::copy_n(bytes.begin() + 2, request.dataLength, request.data.begin());
    vantrel::BmcResponse response;
    const vantrel::BmcResult result = transport.bmcExchange(request, response);
    // The response is printed whatever the result, so a failed exchange still shows what the
    // transport left in it.
    std::printf("exchange result %d netfn %02X lun %u cmd %02X cc %02X data",
                static_cast<int>(result), response.netFn, response.lun, response.command,
                response.completionCode);
    for (std::uint32_t i = 0; i < response.dataLength; ++i)
        std::printf(" %02X", response.data[i]);
    std::printf("\n");
    return result == vantrel::BmcResult::Ok ? kDone : kFailed;
}

// Names in quotes, so that a trailing blank shows; "none" when the lookup
// found nothing.
int probeNames(platform::Platform& machine, Args) {
    using Lookup = bool (*)(platform::PhysicalMemory&, int, std::string&);
    struct Kind {
        const char* label;
        Lookup lookup;
        int count;
    };
    // Each kind pairs a label with its lookup and the number of indexes to try.
    constexpr std::array kKinds{Kind{"memory", vantrel::memoryDeviceName, kMemoryDevices},
                                Kind{"processor", vantrel::processorName, kProcessors}};
    bool any = false;
    for (const Kind& kind : kKinds) {
        for (int index = 0; index < kind.count; ++index) {
            std::string name;
            if (kind.lookup(machine.memory, index, name)) {
                std::printf("%s %d \"%s\"\n", kind.label, index, name.c_str());
                any = true;
            } else {
                std::printf("%s %d none\n", kind.label, index);
            }
        }
    }
    // kFailed only when no lookup at all found a name.
    return any ? kDone : kFailed;
}

// Drops trailing U+0020 only; an all-blank field gives npos and so an empty string.
std::string trimmed(std::u16string_view text) {
    const auto end = text.find_last_not_of(u' ');
    return vantrel::narrowText(text.substr(0, end == std::u16string_view::npos ? 0 : end + 1));
}

int probeSel(platform::Platform& machine, Args args) {
    if (args.size() != 1)
        return kUsage;
    vantrel::StringFile strings;
    // The string file is loaded before the BMC is opened, so a missing file fails without touching
    // the transport.
    if (vantrel::loadStringFile(strings, machine.dos, args[0]) != vantrel::StringFileStatus::kOk) {
        std::fprintf(stderr, "vantrelprobe: cannot load the string file %s\n", args[0]);
        return kFailed;
    }
    vantrel::BmcTransport transport(machine.ports, machine.clock, vantrel::writeToStdout,
                                    machine.ipmi);
    if (openAndReport(transport, machine.clock) != vantrel::BmcResult::Ok)
        return kFailed;
    const vantrel::UiText ui(strings);
    const vantrel::SmbiosNames names = vantrel::smbiosNamesFrom(machine.memory);
    vantrel::SelAccess access(transport, machine.clock);
    // Each column takes its width plus one separator character in a row. Column 1 starts at 6,
    // column 2 at 26 and column 3 at 87.
    vantrel::SelReadSetup setup{.columnWidths = {5, 19, 60, 200, 60}};
    vantrel::SelModel model;
    const vantrel::ViewerResult result =
        vantrel::readLogDecoded(access, vantrel::DecodeContext{ui, names}, setup, model);
    std::printf("read result %d rows %d\n", static_cast<int>(result), model.shownRows);
    for (std::int32_t i = 0; i < model.shownRows; ++i) {
        const std::u16string& row = model.rows[static_cast<std::size_t>(i)];
        std::size_t at = 0;
        std::string line;
        for (std::size_t column = 0; column < setup.columnWidths.size(); ++column) {
            const auto width = static_cast<std::size_t>(setup.columnWidths[column]) + 1;
            line += column == 0 ? "" : " | ";
            // Column 3 is taken from the details entry one past the row index, not from the row
            // text.
            line += column == 3 ? vantrel::narrowText(
                                      model.details[static_cast<std::size_t>(i) + 1].description())
                                : trimmed(std::u16string_view(row).substr(at, width));
            at += width;
        }
        std::printf("%s\n", line.c_str());
    }
    return result == vantrel::ViewerResult::kOk ? kDone : kFailed;
}

struct Command {
    std::string_view name;
    int (*run)(platform::Platform&, Args);
};

constexpr std::array kCommands{
    Command{"open", probeOpen},
    Command{"exchange", probeExchange},
    Command{"names", probeNames},
    Command{"sel", probeSel},
};

int usage() {
    std::fprintf(
        stderr,
        "usage: vantrelprobe open | exchange NETFN CMD [DATA...] | names | sel STRINGFILE\n");
    return kUsage;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const std::string_view name = argv[1];
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (c.name == name)
            command = &c;
    if (command == nullptr)
        return usage();
    // The platform is opened only after the command name matched, so a bad name never touches it.
    const platform::ProcessEnvironment env;
    std::string error;
    const auto session = platform::openPlatform(env, error);
    if (!session) {
        std::fprintf(stderr, "vantrelprobe: %s\n", error.c_str());
        return kNoPlatform;
    }
    const int code = command->run(session->platform(), Args(argv + 2, argv + argc));
    // Flushed before usage or error text goes to standard error and before the platform is
    // finished.
    std::fflush(stdout);
    if (code == kUsage)
        return usage();
    // A failing finish replaces the command's own code with kNoPlatform.
    if (!session->finish(error)) {
        std::fprintf(stderr, "vantrelprobe: %s\n", error.c_str());
        return kNoPlatform;
    }
    return code;
}
