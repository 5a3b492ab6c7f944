#include "common/fuzz_rig.h"
#include "console/lib_funct.h"
#include "input/token_reader.h"

#include <algorithm>
#include <cctype>

// Any file splits into tokens and ends with the empty token: no token is
// longer than a line, a hexadecimal token holds only hex digits, and the
// reader never takes more tokens than the file has bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Rig rig("IN.SDR", {data, size});
    pellam::LibFunct lib(rig.run);
    pellam::FileRecord file;
    if (lib.openInput("IN.SDR", file, pellam::OpenMode::Read) != pellam::ErrorCode::kSuccess)
        return 0;
    pellam::TokenReader tokens(file);
    for (std::size_t count = 0;; ++count) {
        fuzz::require(count <= size);
        const pellam::TokenTbl token = tokens.read();
        if (token.cls == pellam::TokenClass::Empty)
            break;
        fuzz::require(token.text.size() <= pellam::FileRecord::kMaxLine);
        if (token.cls == pellam::TokenClass::HexNumber ||
            token.cls == pellam::TokenClass::HexNumberHash)
            fuzz::require(std::all_of(token.text.begin(), token.text.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            }));
    }
    return 0;
}
