// Bitmap-font descriptions, text and binary ("BMF"), arrive with downloaded fonts.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "fuzz/PathChecks.h"
#include "tests/wren/text/BMFontFixture.h"
#include "wren/text/BMFontConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* configuration = new wren::BMFontConfiguration();
    if (configuration->initWithData(data, size, "fuzz/font.fnt")) {
        // Every character read is found again by its id, and kept in the set.
        for (const wren::BMFontCharDefinition& c : configuration->getDefinitionsInOrder()) {
            if (!configuration->findCharacter(c.charId) || !configuration->getCharacterSet().count(c.charId)) {
                std::abort();
            }
        }
        // A page name never leads out of the data folders.
        if (skyfort::fuzz::climbsOut(configuration->getAtlasName())) std::abort();
    }
    configuration->release();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    using namespace wren::test;
    seeds.add("text", fntText("\n"));
    seeds.add("crlf", fntText("\r\n"));
    seeds.add("binary", fntBinary());
    seeds.add("escaping-page", fntText("\n", "../../outside.png"));
    const std::string binary = fntBinary();
    seeds.add("binary-cut", binary.substr(0, binary.size() / 2));
    std::string longBlock = "BMF\x03";
    putBlock(longBlock, 4, std::string(30, '\x01'));
    longBlock[5] = '\x7F';  // the chars block claims far more than there is
    seeds.add("long-block", longBlock);
}
