#include "common/require.h"
#include "hw/firmware_scan.h"
#include "hw/machine_memory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>

namespace {

// A scratch directory standing for /sys/firmware/dmi/tables, made once.
const std::string& tablesDirectory() {
    static const std::string path = [] {
        std::string pattern = "/tmp/fuzz_kernel_smbios.XXXXXX";
        const char* made = mkdtemp(pattern.data());
        return std::string(made ? made : "/tmp");
    }();
    return path;
}

void put(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(tablesDirectory() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

// The kernel's smbios_entry_point (its length in the first byte) and DMI
// (the rest). Either the tables are refused, or the programs' view built
// from them leads the "_SM_" scan to exactly the table's structures and
// holds a "$PnP" header.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t entryLength = std::min<std::size_t>(data[0], size - 1);
    put("smbios_entry_point", data + 1, entryLength);
    put("DMI", data + 1 + entryLength, size - 1 - entryLength);
    std::string note;
    auto memory = hw::presentKernelOnly(tablesDirectory(), note);
    if (!memory) {
        fuzz::require(!note.empty());
        return 0;
    }
    const auto entry = hw::findSmbiosEntryPoint(*memory);
    fuzz::require(entry.has_value());
    const hw::Bytes table = hw::readStructureTable(*memory, entry->info);
    const std::span<const std::uint8_t> dmi(data + 1 + entryLength, size - 1 - entryLength);
    fuzz::require(table.size() == hw::usedLength(dmi) &&
                  std::equal(table.begin(), table.end(), dmi.begin()));
    fuzz::require(hw::findPnpHeader(*memory).has_value());
    return 0;
}
