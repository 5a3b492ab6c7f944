#pragma once

#include "core/prg_error.h"
#include "fru/field_codec.h"
#include "fru/fru_field.h"
#include "fru/fru_image.h"

#include <cstdint>
#include <functional>

namespace pellam {

// Decides one field's contents while its area is rebuilt and encodes them
// into `out`, from the FRU file's field, the device's current field and the
// node's value (the run resolves them with ResolveFieldValue, which may ask
// the operator). 0 or an unreported code.
using FieldResolver = std::function<ErrorCode(FruField& node, const FieldSlot& fileField,
                                              const FieldSlot& deviceField, EncodedValue& out)>;

// What an information area is rebuilt from: the field resolver, the time
// (FRU minutes) a board area takes when the device holds no date, the file
// image (its extracted fields are the template and receive the result), the
// device image (the current contents), the area's field list (empty when no
// FRUAREA selected it), and the run's settings.
struct AreaRebuild {
    const FieldResolver& resolve;
    std::uint32_t clockMinutes = 0;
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
