/*
 * Wraps a PhysicalMemory and lays byte overlays over it. read fills the buffer from the source,
 * then copies in the overlapping part of each overlay in the order they were added, so where two
 * overlap the later one wins. map serves a range lying wholly inside one overlay as a copy and
 * passes any other to the source.
 */
#include "hw/firmware_view.h"

#include <algorithm>
#include <cstring>

namespace hw {
namespace {

class CopiedRange final : public platform::MappedRange {
  public:
    // The range owns its copy of the bytes, so it does not point into overlays_.
    explicit CopiedRange(Bytes bytes) : bytes_(std::move(bytes)) {}
    std::span<const std::uint8_t> bytes() const override { return bytes_; }

  private:
    Bytes bytes_;
};

} // namespace

FirmwareView::FirmwareView(std::unique_ptr<platform::PhysicalMemory> source)
    : source_(std::move(source)) {}

void FirmwareView::addOverlay(std::uint64_t address, Bytes bytes) {
    overlays_.push_back({address, std::move(bytes)});
}

bool FirmwareView::read(std::uint32_t address, std::span<std::uint8_t> out) {
    std::uint64_t first = address;
    // Computed in 64 bits, so address + size cannot wrap at 4 GB.
    std::uint64_t end = first + out.size();
    bool covered = std::any_of(overlays_.begin(), overlays_.end(), [&](const Overlay& o) {
        return o.address <= first && end <= o.address + o.bytes.size();
    });
    // A range wholly inside an overlay needs nothing of the machine's memory.
    if (!covered && !source_->read(address, out))
        return false;
    // Example: an overlay of 0x20 bytes at 0xF0000 and a read of 0x10 bytes at 0xEFFF8 give from
    // 0xF0000 and to 0xF0008, so 8 overlay bytes go to out offset 8.
    for (const auto& o : overlays_) {
        std::uint64_t from = std::max(first, o.address);
        std::uint64_t to = std::min(end, o.address + o.bytes.size());
        if (from < to)
            std::memcpy(out.data() + (from - first), o.bytes.data() + (from - o.address),
                        static_cast<std::size_t>(to - from));
    }
    return true;
}

std::unique_ptr<platform::MappedRange> FirmwareView::map(std::uint64_t address,
                                                         std::size_t length) {
    for (const auto& o : overlays_) {
        // A zero length is never served from an overlay; it goes to the source.
        if (length != 0 && o.address <= address && address + length <= o.address + o.bytes.size()) {
            auto from = o.bytes.begin() + static_cast<std::ptrdiff_t>(address - o.address);
            return std::make_unique<CopiedRange>(
                Bytes(from, from + static_cast<std::ptrdiff_t>(length)));
        }
    }
    return source_->map(address, length);
}

} // namespace hw
