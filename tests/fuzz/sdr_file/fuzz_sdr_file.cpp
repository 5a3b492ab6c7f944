#include "common/fuzz_rig.h"
#include "console/lib_funct.h"
#include "sdr/sdr_parser.h"

// Any SDR description file parses or is refused with a code; every record
// kept fits the record area and was selected (no names: untagged only).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Rig rig("IN.SDR", {data, size});
    pellam::LibFunct lib(rig.run);
    pellam::FileRecord file;
    if (lib.openInput("IN.SDR", file, pellam::OpenMode::Read) != pellam::ErrorCode::kSuccess)
        return 0;
    pellam::TokenReader tokens(file);
    pellam::SdrRecordList records;
    pellam::RepositoryHeader header;
    const pellam::SdrParseResult parsed =
        pellam::parseSdrDescription(tokens, rig.run, {}, records, header);
    if (parsed.recordError != pellam::ErrorCode::kSuccess)
        fuzz::require(parsed.code != pellam::ErrorCode::kSuccess && parsed.recordNumber > 0);
    for (const pellam::SdrRecord& record : records) {
        fuzz::require(record.recordLength <= pellam::SdrRecord::kMaxBodyLength);
        fuzz::require(record.tag.empty());
    }
    return 0;
}
