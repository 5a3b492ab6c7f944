#include "common/fuzz_rig.h"
#include "console/lib_funct.h"
#include "tables/table_record.h"

// Any PEF file loads or is refused with a code, and what it keeps was
// selected: with no names, untagged records only.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Rig rig("IN.PEF", {data, size});
    pellam::LibFunct lib(rig.run);
    pellam::FlInfo identification;
    pellam::RepositoryHeader storage;
    pellam::TableRecordList records;
    const pellam::ErrorCode result = pellam::loadTableFile(lib, "IN.PEF", pellam::kPefFileKind, {},
                                                           identification, storage, records);
    if (result != pellam::ErrorCode::kSuccess)
        fuzz::require(records.empty() || result == pellam::ErrorCode::kAlreadyReported);
    for (const pellam::TableRecord& record : records)
        fuzz::require(!record.tag.has_value());
    return 0;
}
