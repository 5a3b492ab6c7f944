/*
 * Routes the host's port reads and writes to the device whose claimed range holds the port. Each
 * access first charges the virtual clock one port-access time and lets every timed device catch
 * up. Ranges are searched newest first, so a later attach overrides an earlier one. An unclaimed
 * port reads as all ones and ignores writes.
 */
#include "sim/devices/port_bus.h"

namespace sim {

std::uint32_t PortDevice::in32(std::uint16_t port) {
    std::uint32_t value = 0;
    for (unsigned lane = 0; lane < 4; ++lane) {
        // Lane 0 becomes the least significant byte: bytes 11h, 22h, 33h, 44h at port to port+3
        // give 44332211h.
        value |= std::uint32_t{in8(static_cast<std::uint16_t>(port + lane))} << (8 * lane);
    }
    return value;
}

void PortDevice::out32(std::uint16_t port, std::uint32_t value) {
    for (unsigned lane = 0; lane < 4; ++lane) {
        out8(static_cast<std::uint16_t>(port + lane),
             static_cast<std::uint8_t>(value >> (8 * lane)));
    }
}

void PortBus::attach(std::uint16_t first, std::uint16_t count, PortDevice& device) {
    // The end is kept in 32 bits, so first FFFFh with count 1 gives end 10000h instead of wrapping
    // to 0.
    ranges_.push_back({first, std::uint32_t{first} + count, &device});
}

PortDevice* PortBus::find(std::uint16_t port) const {
    // Walking backwards makes the most recent attach win where ranges overlap.
    for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it) {
        if (port >= it->first && port < it->end) {
            return it->device;
        }
    }
    return nullptr;
}

void PortBus::detach(PortDevice& device) {
    std::erase_if(ranges_, [&](const Range& r) { return r.device == &device; });
    // The device also leaves the timed list, so tick() never calls catchUp() on a detached device.
    std::erase(timed_, &device);
}

void PortBus::tick() {
    // The clock moves before the device is looked up, so any work a timed device has due by now is
    // done before it answers.
    clock_.advance(VirtualClock::kPortAccessNanos);
    for (PortDevice* device : timed_) {
        device->catchUp();
    }
}

std::uint8_t PortBus::in8(std::uint16_t port) {
    tick();
    PortDevice* device = find(port);
    return device ? device->in8(port) : std::uint8_t{0xFF};
}

void PortBus::out8(std::uint16_t port, std::uint8_t value) {
    tick();
    if (PortDevice* device = find(port)) {
        device->out8(port, value);
    }
}

std::uint32_t PortBus::in32(std::uint16_t port) {
    tick();
    PortDevice* device = find(port);
    // Only the first port picks the device. The default in32 then reads the other three lanes from
    // that same device, not through the bus, and the whole access costs one tick.
    return device ? device->in32(port) : 0xFFFFFFFFu;
}

void PortBus::out32(std::uint16_t port, std::uint32_t value) {
    tick();
    if (PortDevice* device = find(port)) {
        device->out32(port, value);
    }
}

} // namespace sim
