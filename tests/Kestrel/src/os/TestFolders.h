#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/TempDir.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/PackedFormats.h"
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

// A packed data file: the header, then `body` as given; the sizes may be set to
// disagree with the body on purpose.
inline std::string packedFile(uint32_t storedSize, uint32_t unpackedSize, const std::string& body,
                              const std::string& digest = "") {
    wren::PackedFileHeader header;
    header.magic = wren::PackedFileHeader::kMagic;
    header.storedSize = storedSize;
    header.unpackedSize = unpackedSize;
    digest.copy(header.digest, sizeof header.digest - 1);
    uint8_t bytes[wren::PackedFileHeader::kSize];
    wren::writePackedFileHeader(header, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes) + body;
}

inline std::string storedPackedFile(const std::string& contents, const std::string& digest = "");

// `contents` deflated with zlib's compress, in a packed file with matching sizes.
// Contents that do not shrink are stored instead, as the packer does.
inline std::string deflatedPackedFile(const std::string& contents, const std::string& digest = "") {
    uLongf length = compressBound(static_cast<uLong>(contents.size()));
    std::string body(length, '\0');
    compress(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(contents.data()),
             static_cast<uLong>(contents.size()));
    body.resize(length);
    if (body.size() >= contents.size()) return storedPackedFile(contents, digest);
    return packedFile(static_cast<uint32_t>(body.size()), static_cast<uint32_t>(contents.size()), body, digest);
}

// `contents` stored as they are.
inline std::string storedPackedFile(const std::string& contents, const std::string& digest) {
    return packedFile(static_cast<uint32_t>(contents.size()), static_cast<uint32_t>(contents.size()), contents,
                      digest);
}

}  // namespace kestrel::test
