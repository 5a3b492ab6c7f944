#pragma once

#include "platform/physical_memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Physical memory through the /dev/mem device. Current kernels refuse
// read(2) of most memory above 1 MB (EFAULT) but allow mmap(2) of firmware
// areas, so map() always goes through mmap and read() falls back to it.
namespace hw {

// The page-aligned mmap window that covers [address, address + length).
struct PageWindow {
    std::uint64_t base = 0; // page-aligned file offset to map
    std::size_t skip = 0;   // offset of `address` inside the window
    std::size_t length = 0; // whole pages
};

// None for an empty range, a zero or non-power-of-two page size, or a
// range whose end overflows the address space.
std::optional<PageWindow> pageWindow(std::uint64_t address, std::size_t length,
                                     std::size_t pageSize);

class DevMem final : public platform::PhysicalMemory {
  public:
    // Opens `path` read-only. Null with `error` set (one line) when it cannot.
    static std::unique_ptr<DevMem> open(const std::string& path, std::string& error);
    // Takes ownership of the open descriptor `fd`.
    explicit DevMem(int fd);
    ~DevMem() override;
    DevMem(const DevMem&) = delete;
    DevMem& operator=(const DevMem&) = delete;

    bool read(std::uint32_t address, std::span<std::uint8_t> out) override;
    std::unique_ptr<platform::MappedRange> map(std::uint64_t address, std::size_t length) override;

  private:
    int fd_;
};

} // namespace hw
