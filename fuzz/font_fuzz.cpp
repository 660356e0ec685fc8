// TrueType files arrive with downloaded data: FreeType reads them, the engine renders
// their glyphs into atlas pages (plain, outlined, distance field) and asks for kerning.
// The first byte picks the style, the rest is the font file.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "wren/text/FontAtlas.h"
#include "wren/text/FontFreeType.h"

namespace {

std::string fontPath() {
    static const std::string path = "/tmp/skyfort_font_fuzz_" + std::to_string(getpid()) + ".ttf";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    {
        std::ofstream out(fontPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const int style = data[0] % 3;
    wren::FontFreeType* font =
        wren::FontFreeType::create(fontPath(), 20, wren::GlyphSet::DYNAMIC, nullptr, style == 2, style == 1 ? 2 : 0);
    if (!font) return 0;
    static std::vector<uint8_t> page(static_cast<size_t>(wren::FontAtlas::kPageSize) * wren::FontAtlas::kPageSize * 2);
    const int padding = font->isDistanceFieldEnabled() ? 2 * wren::FontFreeType::kDistanceMapSpread : 0;
    for (char16_t letter : std::u16string(u"Ag W\u4E2D\u00E9")) {
        wren::FontFreeType::GlyphBitmap glyph;
        if (!font->getGlyphBitmap(letter, glyph)) continue;
        // As the atlas does: only what fits a page is drawn.
        const int w = std::max(glyph.width, glyph.rectWidth) + padding;
        const int h = std::max(glyph.height, glyph.rectHeight) + padding;
        if (w <= wren::FontAtlas::kPageSize && h <= wren::FontAtlas::kPageSize) font->renderCharAt(page.data(), 0, 0, glyph);
    }
    font->getHorizontalKernings(u"AVAW");
    font->getFontMaxHeight();
    font->release();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    // The fonts the project already depends on (fonts-dejavu-core), in each style.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (font.empty()) return;
    seeds.add("plain", std::string(1, '\0') + font);
    seeds.add("outlined", std::string(1, '\1') + font);
    seeds.add("distance-field", std::string(1, '\2') + font);
    seeds.add("cut", std::string(1, '\0') + font.substr(0, 4096));
}
