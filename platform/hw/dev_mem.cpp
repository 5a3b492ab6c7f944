/*
 * Reads and maps physical memory through a device file. read tries pread first and, when that
 * falls short, falls back to map. map widens the request to whole pages with pageWindow, maps them
 * read-only, and returns an MmapRange that shows only the bytes asked for and unmaps the whole
 * window when it is destroyed. DevMem owns its descriptor and closes it when destroyed.
 */
#include "hw/dev_mem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hw {
namespace {

// base_ and length_ describe the whole mapped window; skip_ and size_ pick the requested slice out
// of it.
class MmapRange final : public platform::MappedRange {
  public:
    MmapRange(void* base, std::size_t length, std::size_t skip, std::size_t size)
        : base_(base), length_(length), skip_(skip), size_(size) {}
    ~MmapRange() override { munmap(base_, length_); }
    MmapRange(const MmapRange&) = delete;
    MmapRange& operator=(const MmapRange&) = delete;
    std::span<const std::uint8_t> bytes() const override {
        return {static_cast<const std::uint8_t*>(base_) + skip_, size_};
    }

  private:
    void* base_;
    std::size_t length_;
    std::size_t skip_;
    std::size_t size_;
};

std::size_t systemPageSize() {
    long size = sysconf(_SC_PAGESIZE);
    // Falls back to 4096 when sysconf gives no positive value.
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

} // namespace

std::optional<PageWindow> pageWindow(std::uint64_t address, std::size_t length,
                                     std::size_t pageSize) {
    // pageSize & (pageSize - 1) is zero only for powers of two, which the masks below need.
    if (length == 0 || pageSize == 0 || (pageSize & (pageSize - 1)) != 0)
        return std::nullopt;
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // Ensures that both address + length and rounding it up by one page stay within 64 bits.
    if (address > kMax - length || address + length > kMax - pageSize)
        return std::nullopt;
    PageWindow w;
    // Example: address 0xF0010, length 0x20, page 0x1000: base 0xF0000, skip 0x10, end 0xF1000,
    // window length 0x1000.
    w.base = address & ~static_cast<std::uint64_t>(pageSize - 1);
    w.skip = static_cast<std::size_t>(address - w.base);
    std::uint64_t end =
        (address + length + pageSize - 1) & ~static_cast<std::uint64_t>(pageSize - 1);
    w.length = static_cast<std::size_t>(end - w.base);
    return w;
}

std::unique_ptr<DevMem> DevMem::open(const std::string& path, std::string& error) {
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<DevMem>(fd);
}

DevMem::DevMem(int fd) : fd_(fd) {}

DevMem::~DevMem() {
    ::close(fd_);
}

bool DevMem::read(std::uint32_t address, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // Partial reads are accumulated at address + done, EINTR is retried, and end of file or
        // any other error stops the loop.
        ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                            static_cast<off_t>(address) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (done == out.size())
        return true;
    // Memory the kernel will not read(2) may still be mapped.
    auto mapped = map(address, out.size());
    if (!mapped)
        return false;
    std::memcpy(out.data(), mapped->bytes().data(), out.size());
    return true;
}

std::unique_ptr<platform::MappedRange> DevMem::map(std::uint64_t address, std::size_t length) {
    auto window = pageWindow(address, length, systemPageSize());
    // mmap takes the window base as an off_t, so a base beyond its range is refused.
    if (!window || window->base > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return nullptr;
    // A regular file (an image standing in for /dev/mem) faults when pages
    // beyond its end are touched: refuse such ranges instead.
    struct stat st {};
    // When fstat fails, the size check is skipped and mmap is tried anyway.
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
        address + length > static_cast<std::uint64_t>(st.st_size))
        return nullptr;
    void* base =
        mmap(nullptr, window->length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(window->base));
    if (base == MAP_FAILED)
        return nullptr;
    // The requested length, not the window length, becomes the visible size of bytes().
    return std::make_unique<MmapRange>(base, window->length, window->skip, length);
}

} // namespace hw
