#pragma once

#include "core/prg_error.h"
#include "fru/field_codec.h"
#include "fru/fru_field.h"
#include "fru/fru_image.h"

namespace pellam {

class LibFunct;

// What a field resolution may draw on: the console services (operator
// prompts, and through the run the environment, the DOS files and the clock)
// and the file-values-only flag (every field keeps the FRU file's value).
struct FieldSources {
    LibFunct& console;
    bool fileValuesOnly = true;
};

// Decides the contents of one field while its area is rebuilt and encodes
// them into `out`: the FRU file's field (`fileField`) when the file's values
// rule or the value is "@DEF", the device's current field (`deviceField`,
// with the file field's length for binary) when no FRUFIELD named it, else
// the node's value: empty, "@CLOCK", a literal, or a source (@FILE, @ENVFILE,
// @ENV, @STDIN, the ORVIK test-station file). May change the node's type and,
// for a source, its value (the fetched text is kept and used again). 0 or an
// unreported code; only the console's warnings are reported on the spot.
ErrorCode ResolveFieldValue(FieldSources& sources, FruField& node, const FieldSlot& fileField,
                            const FieldSlot& deviceField, EncodedValue& out);

} // namespace pellam
