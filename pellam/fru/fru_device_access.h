#pragma once

#include "core/prg_error.h"
#include "fru/fru_target.h"
#include "ipmi/bridged_request.h"
#include "ipmi/message.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace pellam {

class CProto;
class LibFunct;
class RunContext;

// Byte runs to and from a FRU inventory device, by the target's NVS type
// and bus: Read/Write FRU Data to the BMC, Master Write-Read to an EEPROM on
// a private bus, or byte by byte through another controller over the IPMB.
class FruDeviceAccess {
  public:
    FruDeviceAccess(CProto& transport, LibFunct& console);

    // Reads `count` bytes from `offset` into `buffer` and puts a 00h after
    // the last byte read. 0; kFruStringReadFailed (reported) when the read
    // fails, or kAlreadyReported while the probe quiet flag is set or for a
    // type that cannot be read; kI2cProtocol when an EEPROM never answers;
    // kInvalidBusAddress or kInvalidDeviceAddress (reported) for a target or
    // run this access refuses (an mBMC FRU off bus FEh, an EEPROM run past 255).
    ErrorCode ReadFruBytes(const FruTarget& target, std::uint16_t offset,
                           std::span<std::uint8_t> buffer, std::uint16_t count);
    // Writes the bytes from `offset`: their count on success, 0 on any
    // failure (the caller reports the shortfall).
    std::uint16_t WriteFruBytes(const FruTarget& target, std::uint16_t offset,
                                std::span<const std::uint8_t> bytes);

    // Over the network, the size of a device read with Read FRU Data, as
    // Get FRU Inventory Area Info gives it; 0 on a local interface, for
    // other kinds of device, a device accessed by words, or when the BMC
    // does not answer it (nothing is reported).
    std::size_t lanDeviceSize(const FruTarget& target);
    // The bytes a Read FRU Data over the network carries now.
    std::size_t lanReadPiece() const { return lanReadPiece_; }
    // kSuccess, or the reported refusal of a write WriteFruBytes would not
    // carry out (an mBMC FRU off bus FEh, an EEPROM run past 255).
    ErrorCode writeRefusal(const FruTarget& target, std::uint16_t offset, std::size_t count) {
        return refusal(target, offset, count);
    }
    // The transport object the accesses go through.
    CProto& transport() { return transport_; }

  private:
    // How far a method got, and a failure it reported itself.
    struct Run {
        std::size_t done = 0;
        ErrorCode code = ErrorCode::kSuccess;
    };
    enum class Method : std::uint8_t { BmcFru, Eeprom, ByteWise, Refused, None };

    Method readMethod(const FruTarget& target) const;
    Method writeMethod(const FruTarget& target) const;
    ErrorCode refusal(const FruTarget& target, std::uint16_t offset, std::size_t count);

    Run readBmcFru(const FruTarget& target, std::uint16_t offset, std::span<std::uint8_t> out);
    Run readEeprom(const FruTarget& target, std::uint16_t offset, std::span<std::uint8_t> out);
    Run readByteWise(const FruTarget& target, std::uint16_t offset, std::span<std::uint8_t> out);
    bool writeBmcFru(const FruTarget& target, std::uint16_t offset,
                     std::span<const std::uint8_t> bytes);
    bool writeEeprom(const FruTarget& target, std::uint16_t offset,
                     std::span<const std::uint8_t> bytes);
    bool writeByteWise(const FruTarget& target, std::uint16_t offset,
                       std::span<const std::uint8_t> bytes);

    bool eepromTransfer(const FruTarget& target, std::span<std::uint8_t> data,
                        std::uint8_t writeCount, std::uint8_t readCount);
    bool readByteOnce(const FruTarget& target, std::uint16_t offset, std::uint8_t& byte);
    bool readByteAttempts(const FruTarget& target, std::uint16_t offset, std::uint8_t& byte);
    bool sendByteOnce(const FruTarget& target, std::uint16_t offset, std::uint8_t byte);
    ipmi::BridgedAnswer bridged(const FruTarget& target, std::uint8_t address,
                                ipmi::Request request);
    bool writeOneByte(const FruTarget& target, std::uint16_t offset, std::uint8_t byte);

    // Over the network (fru_lan_pieces.cpp): larger pieces, smaller again
    // when the BMC refuses the size.
    bool overNetwork() const;
    // Read FRU Data on a local interface: a busy or lost answer is asked
    // again, up to four times; only the last attempt's failure is reported.
    ipmi::Response askRead(const ipmi::Request& request, std::size_t asked);
    ipmi::Response lanExchange(const ipmi::Request& request, bool reading, std::size_t asked,
                               std::size_t& piece, std::size_t smallest, bool& refused);

    void progress(std::string_view verb, std::size_t first, std::size_t last, bool show);
    void clearProgress(bool show);
    void pause(std::uint32_t ms);
    bool quiet() const;

    CProto& transport_;
    LibFunct& console_;
    RunContext& run_;
    // The piece sizes the BMC took last over the network (the message
    // buffer's room at first).
    std::size_t lanReadPiece_ = 60;
    std::size_t lanWritePiece_ = 59;
};

} // namespace pellam
