#include "common/memory_dos.h"
#include "common/require.h"
#include "resources/string_file.h"
#include "resources/ui_text.h"
#include "sel/saved_file.h"

#include <fstream>
#include <iterator>
#include <string>

// Any file offered to the viewer's Open: it is read into the table or
// refused with one of Open's codes; a table that opened with rows of text
// can be saved again in its own mode, and that file opens to as many rows. (A file
// whose header promises rows that are not there opens as an empty table;
// saved, that is a file of 0 entries, which Open refuses.)
namespace {

struct Strings {
    Strings() {
        std::ifstream in(std::string(LANG_BIN_DIR) + "/vivurir.str", std::ios::binary);
        dos.files["VIVURIR.STR"].assign(std::istreambuf_iterator<char>(in), {});
        file.load(dos, "vivurir.str");
    }
    fuzz::MemoryDos dos;
    vantrel::StringFile file;
    vantrel::UiText ui{file};
};

bool openCode(vantrel::ViewerResult result) {
    using R = vantrel::ViewerResult;
    switch (result) {
    case R::kOk:
    case R::kFileOpenFailed:
    case R::kNotASavedFile:
    case R::kSavedFileEmpty:
    case R::kSavedRowsTooWide:
    case R::kSavedRowMisaligned:
    case R::kOutOfMemory:
        return true;
    default:
        return false;
    }
}

bool printable(const vantrel::SelModel& model) {
    for (std::int32_t i = 0; i < model.shownRows; ++i)
        for (const char16_t c : model.rows[static_cast<std::size_t>(i)])
            if (c < u' ' || c == 0x7F)
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Strings strings;
    fuzz::MemoryDos dos;
    dos.files["IN.TXT"] = std::string(reinterpret_cast<const char*>(data), size);
    vantrel::SelModel model;
    vantrel::SavedLayout layout;
    const vantrel::ViewerResult opened =
        vantrel::openSavedFile(dos, "IN.TXT", strings.ui, model, layout);
    fuzz::require(openCode(opened));
    fuzz::require(model.shownRows >= 0 &&
                  static_cast<std::size_t>(model.shownRows) <= model.rows.size());
    if (opened != vantrel::ViewerResult::kOk || model.shownRows == 0)
        return 0;
    if (vantrel::saveTable(dos, "OUT.TXT", strings.ui, model, layout) != vantrel::ViewerResult::kOk)
        return 0;
    vantrel::SelModel again;
    vantrel::SavedLayout againLayout;
    const vantrel::ViewerResult reopened =
        vantrel::openSavedFile(dos, "OUT.TXT", strings.ui, again, againLayout);
    fuzz::require(openCode(reopened));
    // Rows of text as the viewer writes it come back as they went; rows that
    // hold control characters (which no save of the viewer's own produces)
    // need not.
    if (printable(model))
        fuzz::require(reopened == vantrel::ViewerResult::kOk && again.shownRows == model.shownRows);
    return 0;
}
