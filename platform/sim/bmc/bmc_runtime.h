#pragma once

#include "sim/machine/machine_state.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <tuple>

// What the command handlers share: request and reply shapes, completion
// codes, the addressed controller and the BMC's volatile state.
namespace sim::bmc {

// Generic completion codes; command-specific ones (80h-BEh) are named where
// they are used.
enum class Cc : std::uint8_t {
    Ok = 0x00,
    InvalidCommand = 0xC1,
    OutOfSpace = 0xC4,
    ReservationCancelled = 0xC5,
    InvalidLength = 0xC7,
    OutOfRange = 0xC9,
    CannotReturnCount = 0xCA,
    NotPresent = 0xCB,
    InvalidField = 0xCC,
    InsufficientPrivilege = 0xD4,
    NotInPresentState = 0xD5,
};

// Network functions (not shifted; the wire byte is NetFn << 2 | LUN).
namespace netfn {
inline constexpr std::uint8_t kSensorEvent = 0x04;
inline constexpr std::uint8_t kApp = 0x06;
inline constexpr std::uint8_t kFirmware = 0x08;
inline constexpr std::uint8_t kStorage = 0x0A;
inline constexpr std::uint8_t kTransport = 0x0C;
inline constexpr std::uint8_t kOemMbmc = 0x30;
inline constexpr std::uint8_t kOemConfig = 0x32;
} // namespace netfn

// A whole reply over KCS is at most this many bytes (NetFn, command,
// completion code and data); handlers never build a longer one.
inline constexpr std::size_t kMaxReplyBytes = 32;

struct Request {
    std::uint8_t netfn = 0;
    std::uint8_t lun = 0;
    std::uint8_t cmd = 0;
    std::span<const std::uint8_t> data;
};

struct Reply {
    std::uint8_t cc = 0;
    Bytes data; // sent only with completion code 00h
};

inline Reply fail(Cc cc) {
    return {static_cast<std::uint8_t>(cc), {}};
}
inline Reply fail(std::uint8_t cc) {
    return {cc, {}};
}
inline Reply ok(Bytes data = {}) {
    return {0, std::move(data)};
}

inline void putLe16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void putLe32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}
inline std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The controller a request is addressed to: the BMC itself or a satellite
// reached over the IPMB. Handlers shared by both work on these views.
struct Controller {
    std::map<std::uint8_t, FruDevice>* fru = nullptr;
    std::vector<I2cDevice>* i2c = nullptr;
    const BmcIdentity* identity = nullptr;
    std::uint8_t address = 0x20;
    bool isBmc = true;
    std::size_t maxReplyData = kMaxReplyBytes - 3; // data bytes after the completion code
};

// A reservation of the SDR repository or the SEL. `eraseId` is the
// reservation that started the running erase: its status polls stay valid
// although the erase cancelled it.
struct Reservation {
    std::uint16_t id = 0;
    bool valid = false;
    std::optional<std::uint16_t> eraseId;
};

// A request's reservation ID holds while it is the current one.
inline bool reservationHolds(const Reservation& reservation, std::uint16_t id) {
    return reservation.valid && reservation.id == id;
}

// The request data of Clear SDR Repository and Clear SEL: reservation ID
// (LS byte first), 'C', 'L', 'R', then the action.
inline constexpr std::uint8_t kEraseInitiate = 0xAA;
inline constexpr std::uint8_t kEraseGetStatus = 0x00;
inline constexpr std::uint8_t kEraseInProgress = 0x00;
inline constexpr std::uint8_t kEraseCompleted = 0x01;

// An SDR being assembled by Partial Add SDR.
struct PendingSdr {
    std::uint16_t recordId = 0;
    Bytes bytes;
};

// A bridged response waiting in the receive message queue: the IPMB frame
// from the NetFn/LUN byte on (the requester's address is not kept).
struct QueuedMessage {
    std::uint8_t channel = 0;
    Bytes frame;
};

// The BMC's volatile state, lost when the machine stops.
struct Runtime {
    explicit Runtime(MachineState& machine) : state(machine) {}

    MachineState& state;
    Reservation sdrReservation;
    Reservation selReservation;
    // The SEL entry Get SEL Entry gave last: a walk asks for the one after
    // it next, found without a search.
    std::size_t selCursor = 0;
    std::uint16_t lastReservation = 0;
    std::optional<PendingSdr> pendingSdr;
    bool sdrUpdateMode = false;
    std::deque<QueuedMessage> messages;
    bool passwordAccepted = false; // the mBMC's protection is lifted until relocked
    bool smbusAccess = false;
    // Current address of each EEPROM: (controller, bus, slave address).
    std::map<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>, std::uint8_t> eepromPointer;
    bool changed = false;
    std::uint32_t (*secondsSource)(void*) = nullptr;
    void* secondsContext = nullptr;

    std::uint32_t seconds() const { return secondsSource ? secondsSource(secondsContext) : 0; }
    // A fresh reservation ID, never 0000h.
    std::uint16_t nextReservationId() {
        if (++lastReservation == 0)
            lastReservation = 1;
        return lastReservation;
    }
    // Pre-1.0 controllers address FRU data without a device ID byte.
    bool legacyFruAddressing() const {
        const std::uint8_t version = state.bmc.ipmiVersion;
        return version != 0x01 && version != 0x51 && version != 0x02;
    }
};

using Handler = Reply (*)(Runtime&, const Controller&, const Request&);

// One row of a command table: the request data length must lie within
// [minLength, maxLength] (C7h otherwise) before the handler runs.
struct Command {
    std::uint8_t netfn;
    std::uint8_t cmd;
    std::uint8_t minLength;
    std::uint8_t maxLength;
    Handler handler;
};

inline constexpr std::uint8_t kAnyLength = 0xFF;

// The command families.
std::span<const Command> appCommands();
std::span<const Command> fruCommands();
std::span<const Command> i2cCommands();
std::span<const Command> bridgeCommands();
std::span<const Command> sdrCommands();
std::span<const Command> selCommands();
std::span<const Command> pefCommands();
std::span<const Command> oemCommands();
std::span<const Command> firmwareCommands();
std::span<const Command> lanCommands();
// What a satellite controller answers.
std::span<const Command> satelliteCommands();

// Finds the command in the tables, checks the length and runs the handler;
// C1h for a command no table knows.
Reply dispatch(std::span<const std::span<const Command>> tables, Runtime& runtime,
               const Controller& target, const Request& request);

// Shared handlers that satellites answer too.
Reply getDeviceId(Runtime& runtime, const Controller& target, const Request& request);
Reply readFruData(Runtime& runtime, const Controller& target, const Request& request);
Reply writeFruData(Runtime& runtime, const Controller& target, const Request& request);
Reply fruInventoryAreaInfo(Runtime& runtime, const Controller& target, const Request& request);
Reply masterWriteRead(Runtime& runtime, const Controller& target, const Request& request);
Reply legacyByteWrite(Runtime& runtime, const Controller& target, const Request& request);

// The mBMC's configuration memory behind Master Write-Read bus 12h slave
// 00h: the write part is the address (LS byte first) and for a write the
// data; `readCount` bytes are read from the address.
Reply mbmcMemoryTransfer(Runtime& runtime, std::size_t readCount,
                         std::span<const std::uint8_t> write);
inline constexpr std::uint8_t kMbmcMemoryBus = 0x12;
inline constexpr std::uint8_t kMbmcMemorySlave = 0x00;

// The 16-byte access password of the mBMC (configuration memory 3Bh-4Ah)
// or of user 1 on a full BMC.
std::span<std::uint8_t> userOnePassword(Runtime& runtime);
// True while the mBMC's configuration byte has its protection bit set and no
// password test has lifted it.
bool mbmcProtected(const Runtime& runtime);

} // namespace sim::bmc
