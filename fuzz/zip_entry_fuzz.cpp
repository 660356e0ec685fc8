// Zip archives come with downloads; the engine reads their entries by name.
#include <minizip/zip.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "wren/platform/FileUtils.h"

// Writes each input as an archive and asks FileUtils for two fixed entry names, touching the last
// byte of what comes back. The seeds are real archives made with minizip under those same names,
// so the names in the loop and in the seeds must stay in step for the search to start inside entry
// data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = skyfort::fuzz::ScratchFiles::write("input.zip", data, size);
    for (const char* name : {"entry", "data/more.txt"}) {
        ssize_t length = 0;
        unsigned char* bytes = wren::FileUtils::getInstance()->getFileDataFromZip(path, name, &length);
        if (bytes && length > 0) {
            // The volatile store keeps the read from being optimised away, so a length beyond the
            // buffer can show under a memory checker.
            volatile unsigned char sink = bytes[length - 1];
            (void)sink;
        }
        // The caller owns the buffer; free accepts null, so a missing entry needs no test.
        std::free(bytes);
    }
    return 0;
}

namespace {

// A zip archive of the given entries, written with minizip.
std::string zipOf(std::initializer_list<std::pair<const char*, std::string>> entries, int method) {
    const std::string path = skyfort::fuzz::ScratchFiles::folder() + "/seed.zip";
    // Every seed reuses this path; APPEND_STATUS_CREATE starts the archive afresh, without the
    // previous seed's entries.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, method, Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so it must come before the file is read back.
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    std::string repeated;
    for (int i = 0; i < 40; ++i) repeated += "the same line again\n";
    seeds.add("deflated", zipOf({{"entry", repeated}, {"data/more.txt", "more"}}, Z_DEFLATED));
    seeds.add("stored", zipOf({{"entry", "stored bytes"}}, 0));
}
