#pragma once

#include "platform/physical_memory.h"
#include "resources/ui_text.h"
#include "sel/sel_record.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vantrel {

// Longest text of one column (the full event description included).
inline constexpr std::size_t kColumnTextMax = 255;
inline constexpr int kDecodedColumns = 5;
// Drawn at the column boundaries of a decoded row (a vertical line in code
// page 437).
inline constexpr char16_t kColumnSeparator = 179;

// Where the names of memory devices and processors come from: the SMBIOS
// table on a live board, a fixed list in tests. Each returns false, leaving
// the name untouched, when there is no such device.
struct SmbiosNames {
    std::function<bool(int index, std::string& name)> memoryDevice;
    std::function<bool(int index, std::string& name)> processor;
};
// The names read from the SMBIOS structure table in physical memory.
SmbiosNames smbiosNamesFrom(platform::PhysicalMemory& memory);

// Everything decoding needs beside the record: the UI strings and the
// SMBIOS names. Decoding does no I/O of its own.
struct DecodeContext {
    const UiText& ui;
    const SmbiosNames& smbios;
};

// A SEL time stamp: unspecified (FFFFFFFFh), relative to BMC start-up (up to
// 20000000h) or seconds since 1970 shown without any time-zone adjustment.
std::u16string formatTimeStamp(const UiText& ui, std::uint32_t timeStamp);
// An absolute time stamp as ISO 8601 date and time ("2026-11-02T10:15:00"),
// without a zone, as the BMC's clock keeps it; empty for "unspecified" and
// for times relative to BMC start-up.
std::string isoTimeStamp(std::uint32_t timeStamp);
// The sensor type's name and the sensor number.
std::u16string sensorText(const UiText& ui, const SelEventRecord& record);
// Who logged the event: system software or an IPMB controller.
std::u16string generatorText(const UiText& ui, const SelEventRecord& record);
// The event description, with the assertion or deassertion suffix.
std::u16string describeEvent(const DecodeContext& context, const SelEventRecord& record);

// One decoded table row: its five column texts (each at most 255
// characters) and the line with column i cut or padded to width[i] + 1.
struct DecodedRow {
    std::array<std::u16string, kDecodedColumns> columns;
    std::u16string line;
};
// A record of type 02h, C0h-DFh or E0h-FFh as the row numbered `rowNumber`.
// Any other record type gives blank columns (the caller skips those).
DecodedRow renderDecodedRow(const DecodeContext& context, const SelRecordBytes& record,
                            int rowNumber, std::span<const std::int32_t, kDecodedColumns> widths);
// The record's bytes in labelled hexadecimal groups.
std::u16string renderRawRow(const UiText& ui, const SelRecordBytes& record);

// Overwrites the last character of columns 0 to 3 with the column separator.
void placeColumnSeparators(std::u16string& row,
                           std::span<const std::int32_t, kDecodedColumns> widths);

} // namespace vantrel
