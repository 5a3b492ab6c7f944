/*
 * Raises the process to I/O privilege level 3, then returns a Ports object whose calls each issue
 * one in or out instruction on the given port.
 */
#include "hw/io_ports.h"

#include <cerrno>
#include <cstring>
#include <sys/io.h>

namespace hw {
namespace {

class IoPorts final : public platform::Ports {
  public:
    std::uint8_t in8(std::uint16_t port) override { return inb(port); }
    void out8(std::uint16_t port, std::uint8_t value) override { outb(value, port); }
    std::uint32_t in32(std::uint16_t port) override { return inl(port); }
    void out32(std::uint16_t port, std::uint32_t value) override { outl(value, port); }
};

} // namespace

std::unique_ptr<platform::Ports> openIoPorts(std::string& error) {
    // This fails when the process lacks the privilege; errno's text ends the one-line error, and
    // no object is made.
    if (iopl(3) != 0) {
        error = std::string("cannot get I/O port access (iopl): ") + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<IoPorts>();
}

} // namespace hw
