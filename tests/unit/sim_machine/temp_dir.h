/*
 * Creates a uniquely named directory under the system temporary directory for one test and removes
 * it with all its contents on destruction. file() builds paths inside it, and the static read and
 * write copy whole files as raw bytes.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh directory for one test, removed with everything in it afterwards.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sim_machine.XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer itself and creates the directory, so
        // it needs the writable copy in pattern.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Names of the directory's entries, in directory order.
    std::string listing() const {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            // Each name gets a trailing space, so entries "a" and "b" give "a b ", and an empty
            // directory gives "".
            names += entry.path().filename().string() + " ";
        }
        return names;
    }

  private:
    std::filesystem::path path_;
};
