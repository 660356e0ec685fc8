#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/Kestrel/src/os/PackedFiles.h"
#include "tests/support/TempDir.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace kestrel::test {

// The layer's file system keeps the writable folder it first saw for the whole
// process, so every test of this program shares one writable folder and one bundle,
// both temporary. Tests empty them when they finish. Both lie in one temporary
// folder of their own, so that even a path that climbs out of either ("..") stays
// among the test's files.
class TestFolders {
public:
    static TestFolders& get() {
        static TestFolders folders;
        return folders;
    }

    const std::string& writable() const { return writable_; }
    const std::string& bundle() const { return bundle_; }
    bool writeWritable(const std::string& name, const std::string& bytes) const {
        return root_.write("writable/" + name, bytes);
    }
    bool writeBundle(const std::string& name, const std::string& bytes) const {
        return root_.write("bundle/" + name, bytes);
    }
    std::string readWritable(const std::string& name) const { return root_.read("writable/" + name); }
    std::string readBundle(const std::string& name) const { return root_.read("bundle/" + name); }

    // Empties both folders, points the engine at them again (a test that ran the
    // program pointed it at the sample data) and forgets its resolved names.
    void clear() const {
        wren::FileUtilsLinux::setWritableFolder(writable_);
        wren::FileUtilsLinux::setBundleRoot(bundle_);
        for (const std::string* folder : {&writable_, &bundle_}) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(*folder, ec)) {
                std::error_code ignored;
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
        wren::FileUtils::getInstance()->purgeCachedEntries();
    }

private:
    TestFolders() : writable_(root_.file("writable")), bundle_(root_.file("bundle")) {
        std::error_code ignored;
        std::filesystem::create_directories(writable_, ignored);
        std::filesystem::create_directories(bundle_, ignored);
        wren::FileUtilsLinux::setWritableFolder(writable_);
        wren::FileUtilsLinux::setBundleRoot(bundle_);
    }

    wren::test::TempDir root_;
    const std::string writable_;
    const std::string bundle_;
};

// The folders are set before the first test of the program runs, whichever runs first:
// a test that starts the program (or the layer) would otherwise fix the layer's
// writable folder somewhere else for every later test of the same process.
class TestFoldersFirst : public ::testing::Environment {
public:
    void SetUp() override { TestFolders::get(); }
};
inline ::testing::Environment* const kTestFoldersFirst = ::testing::AddGlobalTestEnvironment(new TestFoldersFirst);

}  // namespace kestrel::test
