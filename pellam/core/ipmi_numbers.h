#pragma once

// The numbers of the IPMI world the program speaks: NetFn/LUN bytes, command
// numbers, the controllers' addresses and the buses behind them. Every
// folder takes them from here; the typed requests that use them are in
// ipmi/.

#include <cstdint>

namespace pellam::ipmi {

// NetFn/LUN bytes (NetFn << 2, LUN 0) of the requests the program sends.
inline constexpr std::uint8_t kNetFnSensorEvent = 0x10;
inline constexpr std::uint8_t kNetFnApp = 0x18;
inline constexpr std::uint8_t kNetFnFirmware = 0x20;
inline constexpr std::uint8_t kNetFnStorage = 0x28;
inline constexpr std::uint8_t kNetFnTransport = 0x30;
inline constexpr std::uint8_t kNetFnOem = 0xC0;
inline constexpr std::uint8_t kNetFnOemConfig = 0xC8; // NetFn 32h
// The NetFn/LUN bits of the NetFn alone, and what an answer adds to it (the
// response NetFn is the request's plus one).
inline constexpr std::uint8_t kNetFnMask = 0xFC;
inline constexpr std::uint8_t kLunMask = 0x03;
inline constexpr std::uint8_t kResponseNetFn = 0x04;

// NetFn App.
inline constexpr std::uint8_t kGetDeviceId = 0x01;
inline constexpr std::uint8_t kSetUserPassword = 0x47;
inline constexpr std::uint8_t kMasterWriteRead = 0x52;
inline constexpr std::uint8_t kLegacyMasterWrite = 0x50; // before IPMI 1.0 messaging
// Message bridging: the pair used under IPMI 1.0 messaging (BMCs of IPMI
// 1.0 and later), and the older pair.
inline constexpr std::uint8_t kGetMessage = 0x33;
inline constexpr std::uint8_t kSendMessage = 0x34;
inline constexpr std::uint8_t kOlderGetMessage = 0x37;
inline constexpr std::uint8_t kOlderSendMessage = 0x50;

// NetFn Storage: FRU inventory devices.
inline constexpr std::uint8_t kGetFruInventoryAreaInfo = 0x10;
inline constexpr std::uint8_t kReadFruData = 0x11;
inline constexpr std::uint8_t kWriteFruData = 0x12;

// NetFn Storage: the SDR repository.
inline constexpr std::uint8_t kReserveSdrRepository = 0x22;
inline constexpr std::uint8_t kGetSdr = 0x23;
inline constexpr std::uint8_t kAddSdr = 0x24;
inline constexpr std::uint8_t kPartialAddSdr = 0x25;
inline constexpr std::uint8_t kClearSdrRepository = 0x27;
inline constexpr std::uint8_t kEnterSdrUpdateMode = 0x2A;
inline constexpr std::uint8_t kExitSdrUpdateMode = 0x2B;

// NetFn Sensor/Event: Set PEF Configuration Parameters.
inline constexpr std::uint8_t kSetPefParameters = 0x12;

// NetFn OEM: the mBMC's access password and its direct SMBus access.
inline constexpr std::uint8_t kOemPassword = 0x20;
inline constexpr std::uint8_t kOemSmbusAccess = 0x25;

// NetFn Firmware: enter and leave firmware transfer mode.
inline constexpr std::uint8_t kEnterFirmwareTransfer = 0x00;
inline constexpr std::uint8_t kExitFirmwareTransfer = 0x04;

// NetFn Transport: Get LAN Configuration Parameters.
inline constexpr std::uint8_t kGetLanParameter = 0x02;

// NetFn 32h: a board setting by its key.
inline constexpr std::uint8_t kConfigQuery = 0x10;

// Completion codes the transport itself gives back through the driver.
inline constexpr std::uint8_t kCodeNoMessage = 0x80;
inline constexpr std::uint8_t kCodeNotAcknowledged = 0x83;
inline constexpr std::uint8_t kCodeInvalidField = 0xCC;

// Controllers on the IPMB: the BMC (also our own address as requester of
// forwarded requests) and the mini-BMC.
inline constexpr std::uint8_t kBmcAddress = 0x20;
inline constexpr std::uint8_t kMbmcAddress = 0x84;
// The mBMC's write address on the chipset SMBus.
inline constexpr std::uint16_t kMbmcSmbusAddress = 0x84;

// Buses of a FRU target: the controller's own FRU, and a device on the IPMB
// (for the mBMC: its FRU, written byte-wise).
inline constexpr std::uint8_t kOwnFruBus = 0xFF;
inline constexpr std::uint8_t kIpmbBus = 0xFE;
// The mBMC's memory: Master Write-Read on bus 12h to slave 00h.
inline constexpr std::uint8_t kMbmcMemoryBus = 0x12;
inline constexpr std::uint8_t kMbmcMemorySlave = 0x00;

} // namespace pellam::ipmi
