// langc: compiles the viewer's language sources (UTF-8 text) into its binary
// string, help and splash files.
//   langc strings SOURCE OUTPUT
//   langc help SOURCE OUTPUT
//   langc splash SOURCE OUTPUT
#include "lang_compiler.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Pairs a command word with the compiler it runs; main compares argv[1] with each name in turn.
struct Command {
    std::string_view name;
    langc::CompileResult (*compile)(std::string_view, std::string_view);
};

constexpr std::array kCommands{
    Command{"strings", langc::compileStrings},
    Command{"help", langc::compileHelp},
    Command{"splash", langc::compileSplash},
};

// Exit status 2 marks a usage error, set apart from the 1 returned for read, compile or write
// failures.
int usage() {
    std::cerr << "usage: langc strings|help|splash SOURCE OUTPUT\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return usage();
    const std::string_view kind = argv[1];
    const std::string source = argv[2];
    const std::string output = argv[3];
    for (const auto& command : kCommands) {
        if (command.name != kind)
            continue;
        // Binary mode keeps CR LF bytes as they are for splitLines to handle; the whole file is
        // read into one string before compiling.
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            std::cerr << "langc: " << source << ": cannot be read\n";
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // The source path is passed as the file name that error messages show.
        const auto result = command.compile(text.str(), source);
        if (!result.ok()) {
            std::cerr << "langc: " << result.error->text() << "\n";
            return 1;
        }
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(result.bytes.data()),
                  static_cast<std::streamsize>(result.bytes.size()));
        out.close();
        // The stream is checked after close so that a failed flush counts as well; a partly
        // written output is then removed.
        if (!out) {
            std::remove(output.c_str());
            std::cerr << "langc: " << output << ": cannot be written\n";
            return 1;
        }
        return 0;
    }
    // A first argument that matches no command gets the usage text.
    return usage();
}
