/*
 * Gives a test its own scratch directory. The constructor creates a uniquely named directory,
 * operator/ and the helpers work on paths inside it, and the destructor deletes the whole tree.
 * Files are read and written in binary mode.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dos-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why it gets a mutable string
        // buffer.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // Owner permissions are restored first so remove_all can delete entries a test made
        // unreadable. The error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    void makeDir(const std::string& relative) const {
        std::filesystem::create_directories(*this / relative);
    }
    void writeFile(const std::string& relative, const std::string& bytes) const {
        std::ofstream out(*this / relative, std::ios::binary);
        out << bytes;
    }
    std::string readFile(const std::string& relative) const {
        std::ifstream in(*this / relative, std::ios::binary);
        // A missing file gives an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(const std::string& relative) const {
        return std::filesystem::exists(*this / relative);
    }

  private:
    std::string path_;
};
