/*
 * Holds references to console and transport; releaseRecords empties both record lists.
 */
#include "sdr/sdr_file.h"

namespace pellam {

SDRFile::SDRFile(LibFunct& lib, CProto& proto) : lib_(lib), proto_(proto) {}

SDRFile::~SDRFile() = default;

void SDRFile::releaseRecords() {
    fileRecords_.clear();
    repositoryRecords_.clear();
}

} // namespace pellam
