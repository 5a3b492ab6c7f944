#include "tables/pef_file.h"

#include "core/text_format.h"
#include "ipmi/oem_commands.h"

#include <array>
#include <vector>

namespace pellam {
CPEFFile::CPEFFile(LibFunct& lib, CProto& proto) : lib_(lib), proto_(proto), run_(lib.run()) {}

void CPEFFile::releaseRecords() {
    records_.clear();
    records_.shrink_to_fit();
}

ErrorCode CPEFFile::loadPefFile(std::string_view fileName, std::span<const std::string> names) {
    releaseRecords();
    header_ = {};
    return loadTableFile(lib_, fileName, kPefFileKind, names, header_.identification,
                         header_.storage, records_);
}

ErrorCode CPEFFile::programPefFile(std::string_view fileName, std::span<const std::string> names) {
    const std::size_t index = run_.record.open(TargetKind::Pef, std::string(fileName));
    const ActiveTarget active(run_.record, index);
    ErrorCode result = loadPefFile(fileName, names);
    if (result == ErrorCode::kSuccess)
        result = writeRecords();
    releaseRecords();
    return result;
}

// A record too long for one request, a transport failure or a refusal by
// the BMC ends the table, with the PEF write failure said.
ErrorCode CPEFFile::writeRecords() {
    bool written = true;
    int number = 1;
    TargetRecord& target = *run_.record.current();
    for (const TableRecord& record : records_) {
        lib_.progress(formatText("Writing PEF Record #%d    \r", number++));
        target.written = true;
        if (!sendRecord(record)) {
            written = false;
            break;
        }
        ++target.records;
    }
    lib_.progressEnd();
    if (!written)
        return run_.report(ErrorCode::kPefWriteFailed);
    return lib_.say("PEF file was successfully written!\n\n");
}

bool CPEFFile::sendRecord(const TableRecord& record) {
    if (record.data.size() > kMaxPefRecord)
        return false;
    // Over the SMBus the transport leaves the completion code to the caller.
    return ipmi::exchange(proto_, ipmi::setPefParameters(record.data)).succeeded();
}

} // namespace pellam
