#pragma once

#include <string>

namespace wren::test {

// A fresh, empty folder for the files a test generates; removed with everything in
// it when the object goes. path() is empty when the folder could not be made.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a trailing slash.
    const std::string& path() const { return path_; }
    // path() + "/" + name.
    std::string file(const std::string& name) const;
    // Writes `bytes` to path()/name, making the folders on the way; false on failure.
    bool write(const std::string& name, const std::string& bytes) const;
    // The bytes of path()/name; empty when it cannot be read.
    std::string read(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace wren::test
