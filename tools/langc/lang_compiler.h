#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Compilers from readable UTF-8 sources to the viewer's binary language
// files (string, help and splash files). The syntax of each source is told
// in docs/language-files.md.
namespace langc {

struct CompileError {
    std::string file;
    int line = 0; // 1-based; 0 when the error concerns the whole file
    std::string message;
    // "FILE:LINE: message"
    std::string text() const;
};

struct CompileResult {
    std::vector<std::uint8_t> bytes;
    std::optional<CompileError> error;
    bool ok() const { return !error.has_value(); }
};

CompileResult compileStrings(std::string_view source, std::string_view fileName);
CompileResult compileHelp(std::string_view source, std::string_view fileName);
CompileResult compileSplash(std::string_view source, std::string_view fileName);

} // namespace langc
