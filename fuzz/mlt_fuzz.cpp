// Language files (.mlt) arrive with the asset update: a count, then key and text
// fields of 16-bit lengths; plain or packed.
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MutiLanguageSet.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/ScratchFiles.h"
#include "tests/Kestrel/src/os/PackedFiles.h"

// Feeds each input to the language file loader as en.mlt in a scratch language folder. Every input
// gets a fresh set of texts, and one text is looked up only after a load that succeeds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::Logger::instance()->setEnabled(false);
    const std::string path = skyfort::fuzz::ScratchFiles::write("language/en.mlt", data, size);
    kestrel::MutiLanguageSet texts;
    texts.setFolder(skyfort::fuzz::ScratchFiles::folder() + "/language");
    if (texts.load("en")) texts.text(kestrel::HashString("greeting"));
    return 0;
}

namespace {

std::string field(const std::string& bytes) {
    // The low byte goes first: "hello" becomes 05 00 and then its five bytes.
    return std::string{char(bytes.size() & 0xFF), char(bytes.size() >> 8)} + bytes;
}

}  // namespace

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    const std::string records = field("greeting") + field("hello") + field("TID_OK") + field("OK \xE7\xA1\xAE\xE5\xAE\x9A");
    // The explicit length of 4 keeps the count's zero bytes; read as a C string, the literal would
    // end after its first byte.
    const std::string file = std::string("\x02\x00\x00\x00", 4) + records;
    seeds.add("two-texts", file);
    // The doubled body still begins with a count of two, so a whole second copy trails the counted
    // records.
    seeds.add("packed", kestrel::test::deflatedPackedFile(file + file));
}
