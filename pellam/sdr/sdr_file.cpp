#include "sdr/sdr_file.h"

namespace pellam {

SDRFile::SDRFile(RunContext& run) : CProto(run, kKcsBase) {}

SDRFile::~SDRFile() = default;

void SDRFile::releaseRecords() {
    fileRecords_.clear();
    repositoryRecords_.clear();
}

} // namespace pellam
