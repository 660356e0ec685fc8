// The engine layer's files arrive with the asset update: plain, or packed (a 76-byte
// header and a zlib or stored body), read streamed from disk or whole from memory.
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/FileSystem.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "tests/Kestrel/src/os/PackedFiles.h"

namespace {

void readAll(kestrel::XFile& file) {
    char buffer[256];
    while (file.read(buffer, sizeof buffer, 1) == 1) {
    }
    file.seek(0, SEEK_SET);
    while (file.gets(buffer, sizeof buffer)) {
    }
    file.getMd5();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::Logger::instance()->setEnabled(false);
    // From disk, where a packed file is recognised by its first bytes ...
    const std::string path = skyfort::fuzz::ScratchFiles::write("input.bin", data, size);
    kestrel::ref_ptr<kestrel::XFile> file = kestrel::FileSystem::instance()->open(path, "rb");
    if (file) readAll(*file);
    // ... and from memory, the header taken as it is.
    wren::PackedFileHeader header;
    if (wren::readPackedFileHeader(data, size, header)) {
        kestrel::XFile memory;
        if (memory.openAsXFile(data, size, header)) readAll(memory);
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line of a data table,1,2,3\n";
    seeds.add("deflated", kestrel::test::deflatedPackedFile(text, "0123456789abcdef0123456789abcdef"));
    seeds.add("stored", kestrel::test::storedPackedFile("stored body"));
    seeds.add("plain", text);
}
