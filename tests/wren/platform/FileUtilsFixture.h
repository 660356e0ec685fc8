#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace wren::test {

// A fresh file-utilities instance over a bundle, a writable and a caches folder made
// for the test. The folders go back to their defaults afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        bundle_ = dir_.path() + "/bundle";
        writable_ = dir_.path() + "/writable";
        caches_ = dir_.path() + "/caches";
        ASSERT_TRUE(dir_.write("bundle/.keep", ""));
        FileUtilsLinux::setBundleRoot(bundle_);
        FileUtilsLinux::setWritableFolder(writable_);
        FileUtilsLinux::setCachesFolder(caches_);
        FileUtils::destroyInstance();
        files_ = FileUtils::getInstance();
        ASSERT_NE(files_, nullptr);
    }

    void TearDown() override {
        FileUtils::destroyInstance();
        FileUtilsLinux::setBundleRoot("");
        FileUtilsLinux::setWritableFolder("");
        FileUtilsLinux::setCachesFolder("");
    }

    bool inBundle(const std::string& name, const std::string& bytes) { return dir_.write("bundle/" + name, bytes); }
    bool inWritable(const std::string& name, const std::string& bytes) {
        return dir_.write("writable/" + name, bytes);
    }
    // A folder outside the bundle, for absolute search paths.
    bool onDisk(const std::string& name, const std::string& bytes) { return dir_.write("disk/" + name, bytes); }
    std::string disk() const { return dir_.path() + "/disk"; }

    TempDir dir_;
    std::string bundle_;
    std::string writable_;
    std::string caches_;
    FileUtils* files_ = nullptr;
};

}  // namespace wren::test
