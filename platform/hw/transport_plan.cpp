/*
 * Chooses how the programs reach the BMC, from the BMC_TRANSPORT setting and from what the device
 * nodes and sysfs under root show. planTransport honours an explicit choice first. With no choice
 * it prefers an existing IPMI device node, refuses when ipmi_si is loaded without one, and
 * otherwise plans port access. In that last case it records the I/O range of the PCI device the
 * i801_smbus driver is bound to. The helpers only read files and directories, and a failed read
 * gives no node or no range rather than an error.
 */
#include "hw/transport_plan.h"

#include "hw/ipmi_dev.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace hw {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIpmiSiModule = "/sys/module/ipmi_si";
constexpr const char* kSmbusDriver = "/sys/bus/pci/drivers/i801_smbus";
constexpr const char* kPciDevices = "/sys/bus/pci/devices/";
// The SMBus host controller's registers sit behind base address register 4.
constexpr int kSmbusBar = 4;

bool exists(const std::string& path) {
    // The error_code overload makes a failed check answer false instead of throwing.
    std::error_code ignored;
    return fs::exists(path, ignored);
}

// The PCI device (domain:bus:device.function) the SMBus driver is bound to.
std::optional<std::string> smbusDriverDevice(const std::string& root) {
    std::error_code failed;
    // With the error_code overload, a missing driver directory gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(root + kSmbusDriver, failed)) {
        const std::string name = entry.path().filename().string();
        // Bound devices appear as entries such as 0000:00:1f.3. The colon after a four-character
        // domain tells them apart from the driver's other entries.
        if (name.size() > 4 && name[4] == ':')
            return name;
    }
    return std::nullopt;
}

// The I/O range of a PCI device's base address register, from sysfs.
std::optional<std::pair<std::uint16_t, std::uint16_t>> ioRange(const std::string& root,
                                                               const std::string& device) {
    std::ifstream resource(root + kPciDevices + device + "/resource");
    std::string line;
    // The sysfs resource file has one line per resource, starting with BAR 0. Each line holds the
    // start, end and flags in hex, so the line index is the BAR number.
    for (int bar = 0; std::getline(resource, line); ++bar) {
        if (bar != kSmbusBar)
            continue;
        std::istringstream fields(line);
        unsigned long long first = 0;
        unsigned long long last = 0;
        fields >> std::hex >> first >> last;
        // A zero start, an end before the start, or an end above FFFFh does not describe a usable
        // I/O port range.
        if (!fields || first == 0 || last < first || last > 0xFFFF)
            return std::nullopt;
        return std::make_pair(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last));
    }
    return std::nullopt;
}

std::vector<std::string> nodesUnder(const std::string& root) {
    std::vector<std::string> nodes;
    for (const char* node : kIpmiDeviceNodes)
        nodes.push_back(root + node);
    return nodes;
}

std::string deviceNode(const std::string& root) {
    // The strings in nodes must outlive names, which points into them.
    const std::vector<std::string> nodes = nodesUnder(root);
    std::vector<const char*> names;
    for (const std::string& node : nodes)
        names.push_back(node.c_str());
    return findIpmiDeviceNode(names);
}

} // namespace

std::optional<TransportPlan> planTransport(const std::optional<std::string>& setting,
                                           const std::string& root, std::string& error) {
    const std::string choice = setting.value_or("");
    TransportPlan plan;
    // These choices take the port plan as is, with no SMBus range, whatever the kernel holds.
    if (choice == "kcs" || choice == "smbus")
        return plan;
    const std::string node = deviceNode(root);
    if (choice == "dev") {
        if (node.empty()) {
            error = "BMC_TRANSPORT=dev: no IPMI device (/dev/ipmi0, /dev/ipmi/0, /dev/ipmidev/0); "
                    "load the kernel's ipmi_devintf module";
            return std::nullopt;
        }
        plan.transport = Transport::Device;
        plan.deviceNode = node;
        return plan;
    }
    // Any other non-empty choice is refused here.
    if (!choice.empty()) {
        error = "BMC_TRANSPORT=" + choice + ": unknown transport (kcs, smbus, dev or lan)";
        return std::nullopt;
    }
    if (!node.empty()) {
        plan.transport = Transport::Device;
        plan.deviceNode = node;
        return plan;
    }
    // The kernel's module is loaded but there is no device node, so the ports are refused rather
    // than shared with that driver.
    if (exists(root + kIpmiSiModule)) {
        error = "the kernel's ipmi_si driver holds the BMC interface and there is no /dev/ipmi0: "
                "load ipmi_devintf, or set BMC_TRANSPORT=kcs to use the ports anyway";
        return std::nullopt;
    }
    // A range is set only while the SMBus driver is bound, so port accesses can be kept out of the
    // range that driver uses.
    if (const auto device = smbusDriverDevice(root))
        plan.smbusRange = ioRange(root, *device);
    return plan;
}

} // namespace hw
