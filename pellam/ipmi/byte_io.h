#pragma once

// Reading and writing the data bytes of IPMI messages. Multi-byte fields are
// LS byte first on the wire, everywhere in IPMI.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pellam::ipmi {

class ByteWriter {
  public:
    ByteWriter& u8(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    // LS byte first.
    ByteWriter& u16(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
        return *this;
    }
    ByteWriter& bytes(std::span<const std::uint8_t> values) {
        bytes_.insert(bytes_.end(), values.begin(), values.end());
        return *this;
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Reads fields in order; a read past the end gives 0 and marks the reader
// as overrun, so a caller checks once after reading every field.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() {
        if (at_ >= bytes_.size()) {
            overrun_ = true;
            return 0;
        }
        return bytes_[at_++];
    }
    // LS byte first.
    std::uint16_t u16() {
        const std::uint8_t low = u8();
        const std::uint8_t high = u8();
        return static_cast<std::uint16_t>(low | high << 8);
    }
    // The bytes not read yet.
    std::span<const std::uint8_t> rest() const {
        return bytes_.subspan(std::min(at_, bytes_.size()));
    }
    bool overrun() const { return overrun_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool overrun_ = false;
};

} // namespace pellam::ipmi
