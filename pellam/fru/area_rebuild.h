#pragma once

#include "core/prg_error.h"
#include "fru/field_value.h"
#include "fru/fru_field.h"
#include "fru/fru_image.h"

namespace pellam {

// What an information area is rebuilt from: the file image (its extracted
// fields are the template and receive the result), the device image (the
// current contents), the area's field list (empty when no FRUAREA selected
// it), and the run's settings.
struct AreaRebuild {
    FieldSources& sources;
    FruImage& file;
    const FruImage& device;
    bool deviceRead = false; // the device image holds what the device has
    FruFieldList* fields = nullptr;
    bool keepFileDate = false; // /MD: the board keeps the file's manufacturing date
    bool newFormat = false;
    EncodedValue& value; // the encoded bytes of the field being placed
};

// Rebuild the file image's raw area from its fields, each resolved through
// its node: type/length bytes, C1h, 00h padding, zero checksum. 0 (also when
// the file has no such area) or the first fault: kInvalidChassisType,
// kFieldLengthOne and the resolution's codes; kChassisDataTooLarge,
// kBoardDataTooLarge, kProductDataTooLarge when the fields do not fit;
// kChassisLengthInFile, kBoardLengthInFile, kInvalidProductArea when the
// area's own length byte does not fit an area's 256 bytes.
ErrorCode RebuildChassisArea(AreaRebuild& rebuild);
ErrorCode RebuildBoardArea(AreaRebuild& rebuild);
ErrorCode RebuildProductArea(AreaRebuild& rebuild);

} // namespace pellam
