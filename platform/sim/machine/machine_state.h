#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The simulated board: its description and its non-volatile state, as held in
// the machine file. Plain data; the devices and the BMC model work on it.
namespace sim {

using Bytes = std::vector<std::uint8_t>;

enum class InterfaceKind { Kcs, Mbmc, None };

struct BmcIdentity {
    std::uint8_t deviceId = 0x20;
    std::uint8_t deviceRevision = 0x01;
    std::uint8_t firmwareMajor = 0x01; // bits 6-0; bit 7 is the transfer-mode flag
    std::uint8_t firmwareMinor = 0x10; // BCD
    std::uint8_t ipmiVersion = 0x51;   // BCD, LS nibble major: 51h = 1.5, 02h = 2.0
    std::uint8_t additionalSupport = 0xBF;
    std::uint32_t manufacturerId = 0x000157; // 20 bits, LS byte first on the wire
    std::uint16_t productId = 0x0021;
    bool firmwareTransfer = false; // reported as firmware revision 1 bit 7

    bool operator==(const BmcIdentity&) const = default;
};

struct FruDevice {
    Bytes data; // its size is the device size

    bool operator==(const FruDevice&) const = default;
};

// An I2C EEPROM behind Master Write-Read. AT24C02: 1-byte offset, 8-byte
// write pages. DS1624S: the offset follows a 17h command byte.
struct I2cDevice {
    std::uint8_t bus = 0;     // bus ID byte as sent in Master Write-Read
    std::uint8_t address = 0; // 8-bit slave address (write form)
    std::string type = "AT24C02";
    Bytes data;
    // The part's write-protect input is held: writes are acknowledged and lost.
    bool writeProtected = false;

    bool operator==(const I2cDevice&) const = default;
};

// A satellite management controller on the IPMB, reached by Send Message.
struct Satellite {
    std::uint8_t address = 0;   // IPMB slave address
    BmcIdentity identity{0x01}; // answered to a bridged Get Device ID
    std::map<std::uint8_t, FruDevice> fru;
    std::vector<I2cDevice> i2c;

    bool operator==(const Satellite&) const = default;
};

struct SdrRepository {
    std::vector<Bytes> records; // whole records; bytes 0-1 record ID, LS byte first
    std::uint32_t addTimestamp = 0;
    std::uint32_t eraseTimestamp = 0;
    std::uint16_t capacity = 0x2000; // free-space bytes reported when empty

    bool operator==(const SdrRepository&) const = default;
};

struct SelLog {
    std::vector<Bytes> entries;     // 16 bytes each; bytes 0-1 record ID, LS byte first
    std::uint16_t firstId = 0x0000; // ID given to the first entry after a clear
    std::uint16_t capacity = 512;   // entries
    std::uint32_t addTimestamp = 0;
    std::uint32_t eraseTimestamp = 0;

    bool operator==(const SelLog&) const = default;
};

struct PefConfig {
    std::map<std::uint8_t, Bytes> parameters;                    // by parameter selector
    std::map<std::pair<std::uint8_t, std::uint8_t>, Bytes> sets; // (selector, set) -> data

    bool operator==(const PefConfig&) const = default;
};

// The mini-BMC's internal memory (configuration byte at 003Ah, its access
// password at 003Bh-004Ah), reached by Master Write-Read to bus 12h slave 00h.
struct MbmcState {
    Bytes memory = Bytes(0x800, 0xFF);

    bool operator==(const MbmcState&) const = default;
};

struct LanParameter {
    std::uint8_t channel = 1;
    std::uint8_t selector = 0;
    Bytes data;

    bool operator==(const LanParameter&) const = default;
};

struct SmbiosStructure {
    std::uint8_t type = 0;
    std::uint16_t handle = 0;
    Bytes fields; // formatted area after the 4-byte header (type, length, handle)
    std::vector<std::string> strings;

    bool operator==(const SmbiosStructure&) const = default;
};

struct Smbios {
    bool present = true;     // false: no "_SM_" anchor
    bool aboveOneMb = false; // structure table above 1 MB
    std::uint8_t major = 2, minor = 4;
    std::vector<SmbiosStructure> structures;

    bool operator==(const Smbios&) const = default;
};

struct PciFunction {
    std::uint8_t bus = 0, device = 0, function = 0;
    std::uint16_t vendor = 0, deviceId = 0;
    std::uint16_t command = 0x0103;
    std::uint32_t bar20 = 0; // configuration register 20h (SMBus I/O base | 1)
    std::uint8_t classCode = 0x0C, subclass = 0x05;

    bool operator==(const PciFunction&) const = default;
};

// A fault rule: which requests it matches and what happens instead of the
// normal answer. Rules are tried in order; the first that matches applies.
// The WRITE_START kinds (StaleByte, ErrorOnWriteStart) act before the request
// is known: they match every request (NetFn, command and data prefix are not
// looked at), and `skip` and `times` count WRITE_STARTs. They are tried, in
// order, apart from the other kinds.
enum class FaultKind {
    CompletionCode,    // reply with `cc` and no data
    ShortReply,        // cut the normal reply to `length` bytes (header included)
    LongReply,         // pad the normal reply with `length` extra bytes
    WrongCommand,      // reply with command byte + 1
    NoAnswer,          // the BMC never answers (KCS read phase / SMBus time-out)
    IbfStuck,          // KCS IBF stays set from this request on (while the rule lasts)
    ErrorState,        // KCS enters the error state instead of answering
    ObfStuck,          // KCS: answered, but reading the data register never clears OBF
    NoReadState,       // KCS: the interface stays in the write state after the last byte
    ErrorOnRead,       // KCS: answered; the error state after the first response byte
    IbfBusy,           // KCS: answered after IBF was held `length` microseconds more
    StaleByte,         // KCS, at WRITE_START: a byte in the output register to drain
    ErrorOnWriteStart, // KCS, at WRITE_START: the error state instead of the write state
    SmbusDeviceError,  // host status device error (04h) on this request
    SmbusBusError,     // host status bus error (08h)
    PciBiosFail,       // the PCI BIOS Read Configuration Word returns 87h
    NoSmbiosAnchor,    // no "_SM_" entry point in the F segment
    NoPnp,             // no "$PnP" installation structure
    PnpFail,           // the PnP BIOS SMBIOS functions return 82h
    Answer,            // reply with completion code 00h and the bytes of `answer`
};

struct FaultRule {
    FaultKind kind = FaultKind::CompletionCode;
    std::optional<std::uint8_t> netfn; // NetFn (not shifted), any when absent
    std::optional<std::uint8_t> cmd;
    Bytes dataPrefix;                   // request data must start with these bytes
    std::uint32_t skip = 0;             // matching requests let through before the rule acts
    std::optional<std::uint32_t> times; // how often it acts; forever when absent
    std::uint8_t cc = 0xC0;
    std::uint32_t length = 0; // bytes (ShortReply, LongReply), microseconds (IbfBusy)
    Bytes answer = {};        // the data bytes of an Answer reply
    // When set, netfn, cmd and data look at the request a Send Message
    // carries onto the IPMB to this controller address (the rule then acts
    // on the Send Message itself).
    std::optional<std::uint8_t> bridged;

    bool operator==(const FaultRule&) const = default;
};

struct MachineState {
    InterfaceKind interface = InterfaceKind::Kcs;
    BmcIdentity bmc;
    std::map<std::uint8_t, FruDevice> fru; // the BMC's own FRU devices by ID
    std::vector<I2cDevice> i2c;
    std::vector<Satellite> ipmb;
    SdrRepository sdr;
    SelLog sel;
    PefConfig pef;
    MbmcState mbmc;
    Bytes userPassword = Bytes(16, 0); // user 1, for Set User Password test
    std::vector<LanParameter> lan;
    // Board settings answered to the OEM configuration query (NetFn 32h,
    // command 10h) by key; the value's bytes are the reply data.
    std::map<std::string, std::string> oemConfig;
    Smbios smbios;
    bool pnpBios = true;
    std::vector<PciFunction> pci;
    std::uint8_t diskettes = 1;
    std::vector<FaultRule> faults;

    bool operator==(const MachineState&) const = default;
};

} // namespace sim
