/*
 * Loads TrueType faces through FreeType and renders single letters for an atlas as plain grey, as
 * a distance field or as an outline and glyph pair. Fonts share one library, opened on demand, and
 * one copy of each font file's bytes, counted by its users. An atlas first calls getGlyphBitmap
 * for the metrics and pixels of a letter, finds room for it, and then passes the same bitmap to
 * renderCharAt. The two calls must follow each other directly, since the pixels may still lie in
 * the face's glyph slot, which the next load overwrites.
 */
#include "wren/text/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

#include "wren/base/Data.h"
#include "wren/base/Director.h"
#include "wren/base/StringUtils.h"
#include "wren/platform/FileUtils.h"
#include "wren/text/DistanceMap.h"
#include "wren/text/FontAtlas.h"

namespace wren {

namespace {

// Null until a font first needs it, and again after shutdownFreeType.
FT_Library s_library = nullptr;

// FreeType reads faces from memory: the bytes of a file stay while a face of any size
// or style uses them.
struct FontData {
    Data bytes;
    // Fonts using the bytes, including one whose creation is just failing; the entry is erased
    // when the last of them is destroyed.
    int users = 0;
};
std::unordered_map<std::string, FontData>& fontData() {
    static std::unordered_map<std::string, FontData> cache;
    return cache;
}

// Every font with an open face, so that closing the library closes their faces first
// rather than leaving them pointing into freed memory.
std::set<FontFreeType*>& liveFonts() {
    static std::set<FontFreeType*> fonts;
    return fonts;
}

FT_Library library() {
    // Reset to null on failure, so that the next call tries again.
    if (!s_library && FT_Init_FreeType(&s_library) != 0) s_library = nullptr;
    return s_library;
}

float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

}  // namespace

// The font comes back with its creation reference and is not autoreleased; createFontAtlas gives
// that reference up.
FontFreeType* FontFreeType::create(const std::string& fontFile, int fontSize, GlyphSet glyphSet,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outlineSize) {
    auto* font = new FontFreeType(distanceFieldEnabled, outlineSize);
    font->setGlyphSet(glyphSet, customGlyphs);
    if (!font->createFontObject(fontFile, fontSize)) {
        // The destructor also returns the share in the file bytes that createFontObject took
        // before it failed.
        font->release();
        return nullptr;
    }
    return font;
}

void FontFreeType::shutdownFreeType() {
    if (!s_library) return;
    // The fonts outlive this with null handles: their metrics then read 0, their kernings come
    // back empty and no glyph renders. The destructor skips handles that are already null.
    for (FontFreeType* font : liveFonts()) {
        if (font->stroker_) FT_Stroker_Done(font->stroker_);
        if (font->face_) FT_Done_Face(font->face_);
        font->stroker_ = nullptr;
        font->face_ = nullptr;
    }
    liveFonts().clear();
    // Strokers and faces belong to the library, so it closes after them.
    FT_Done_FreeType(s_library);
    s_library = nullptr;
}

bool FontFreeType::isFreeTypeOpen() { return s_library != nullptr; }

size_t FontFreeType::cachedFontFileCount() { return fontData().size(); }

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outlineSize) : distanceFieldEnabled_(distanceFieldEnabled) {
    if (outlineSize > 0) {
        outlineSize_ = static_cast<float>(outlineSize) * contentScale();
        if (FT_Library lib = library()) {
            if (FT_Stroker_New(lib, &stroker_) == 0) {
                // The radius is in 1/64 pixel: an outline of 2 points at a scale factor of 2 is 4
                // pixels, passed as 256.
                FT_Stroker_Set(stroker_, static_cast<FT_Fixed>(outlineSize_ * 64), FT_STROKER_LINECAP_ROUND,
                               FT_STROKER_LINEJOIN_ROUND, 0);
                // Registered from here on, since the stroker too has to be closed before the
                // library, even if no face is ever opened.
                liveFonts().insert(this);
            } else {
                stroker_ = nullptr;
            }
        }
    }
}

FontFreeType::~FontFreeType() {
    if (stroker_) FT_Stroker_Done(stroker_);
    // Closed before the file bytes are given up below, because the face reads from them.
    if (face_) FT_Done_Face(face_);
    liveFonts().erase(this);
    if (holdsFontData_) {
        auto it = fontData().find(fontName_);
        if (it != fontData().end() && --it->second.users <= 0) fontData().erase(it);
    }
}

bool FontFreeType::createFontObject(const std::string& fontFile, int fontSize) {
    fontName_ = fontFile;
    FontData& entry = fontData()[fontFile];
    // Counted before anything can fail; holdsFontData_ tells the destructor to undo it.
    ++entry.users;
    holdsFontData_ = true;
    // Read once per file name. After a failed read the bytes stay null, so another font that finds
    // the entry tries again.
    if (entry.bytes.isNull()) entry.bytes = FileUtils::getInstance()->getDataFromFile(fontFile);
    if (entry.bytes.isNull() || fontSize <= 0) return false;

    FT_Library lib = library();
    if (!lib) return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, entry.bytes.getBytes(), static_cast<FT_Long>(entry.bytes.getSize()), 0, &face) != 0) {
        return false;
    }
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 24 at a scale factor of 2
    // gives 3072, or 48 pixels.
    const auto size = static_cast<FT_F26Dot6>(static_cast<float>(fontSize) * 64.0f * contentScale());
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || FT_Set_Char_Size(face, size, size, 72, 72) != 0) {
        // face_ is not set yet, so the destructor would not close this face.
        FT_Done_Face(face);
        return false;
    }
    face_ = face;
    liveFonts().insert(this);
    return true;
}

FontAtlas* FontFreeType::createFontAtlas() {
    // The atlas retains the font, so the release at the end leaves the atlas as its holder. That
    // release spends the creation reference, so this must run once per created font.
    auto* atlas = new FontAtlas(*this);
    // A DYNAMIC atlas starts without letters, which are rendered when prepareLetters first meets
    // them. If the text of another set cannot be converted, the atlas starts empty as well.
    if (glyphSet_ != GlyphSet::DYNAMIC) {
        std::u16string text;
        if (const char* glyphs = getGlyphSetText(); glyphs && utf8ToUtf16(glyphs, text)) atlas->prepareLetters(text);
    }
    // From here on the atlas holds the font.
    release();
    return atlas;
}

std::vector<int> FontFreeType::getHorizontalKernings(const std::u16string& text) const {
    std::vector<int> kernings;
    if (!face_ || text.empty()) return kernings;
    kernings.assign(text.size(), 0);
    if (!FT_HAS_KERNING(face_)) return kernings;
    // A pair's kerning moves its second letter.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const FT_UInt first = FT_Get_Char_Index(face_, text[i]);
        const FT_UInt second = FT_Get_Char_Index(face_, text[i + 1]);
        // Index 0 means that the face lacks the character, so there is no pair to look up.
        if (!first || !second) continue;
        FT_Vector kerning;
        if (FT_Get_Kerning(face_, first, second, FT_KERNING_DEFAULT, &kerning) != 0) continue;
        // From 1/64 pixel to whole pixels: -128 becomes -2.
        kernings[i + 1] = static_cast<int>(kerning.x >> 6);
    }
    return kernings;
}

int FontFreeType::getFontMaxHeight() const { return face_ ? static_cast<int>(face_->size->metrics.height >> 6) : 0; }

int FontFreeType::getFontAscender() const { return face_ ? static_cast<int>(face_->size->metrics.ascender / 64) : 0; }

namespace {

// The slot's bitmap as one grey byte a pixel, rows packed.
const uint8_t* greyPixels(const FT_Bitmap& bitmap, std::vector<uint8_t>& owned) {
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    // Already in the wanted layout: the slot's own buffer is returned and `owned` stays empty,
    // which getGlyphBitmap uses to tell whether it still needs a copy. Such a pointer is good
    // until the face loads another glyph.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch == w) return bitmap.buffer;
    owned.assign(static_cast<size_t>(w) * h, 0);
    for (int row = 0; row < h; ++row) {
        // Rows are stepped by the pitch, which can differ from the width because of padding.
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (int col = 0; col < w; ++col) {
            uint8_t v = 0;
            // One bit a pixel, highest bit first: column 10 is in byte 1 under the mask 0x20.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) v = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) v = src[col];
            owned[static_cast<size_t>(row) * w + col] = v;
        }
    }
    return owned.data();
}

}  // namespace

bool FontFreeType::getGlyphBitmap(char16_t letter, GlyphBitmap& out) {
    out = GlyphBitmap();
    if (!face_) return false;
    const FT_UInt index = FT_Get_Char_Index(face_, letter);
    if (index == 0) return false;
    // Hinting would bend the outline to the pixel grid of this one size, while a distance field is
    // drawn at many.
    const FT_Int32 flags = distanceFieldEnabled_ ? (FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT) : FT_LOAD_DEFAULT;
    if (FT_Load_Glyph(face_, index, flags) != 0) return false;

    const FT_Glyph_Metrics& metrics = face_->glyph->metrics;
    // Metrics come in 1/64 pixel. They are filled in before the checks below, so that most letters
    // without pixels still report an advance.
    out.rectX = static_cast<int>(metrics.horiBearingX >> 6);
    // FreeType measures up from the baseline and the atlas counts downwards, hence the sign: a top
    // 10 pixels above the baseline gives -10.
    out.rectY = -static_cast<int>(metrics.horiBearingY >> 6);
    out.rectWidth = static_cast<int>(metrics.width >> 6);
    out.rectHeight = static_cast<int>(metrics.height >> 6);
    out.advance = static_cast<int>(metrics.horiAdvance >> 6);
    // A glyph that could never fit a page is not rendered at all: a font file (which
    // can be downloaded) decides how large its outlines are.
    if (face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        // The control box encloses the whole outline and is cheap to get, so the size is known
        // before any bitmap is allocated.
        FT_Outline_Get_CBox(&face_->glyph->outline, &box);
        if ((box.xMax - box.xMin) / 64 > FontAtlas::kPageSize || (box.yMax - box.yMin) / 64 > FontAtlas::kPageSize) {
            // The advance stays, so the letter leaves a gap of its own width.
            out.rectWidth = out.rectHeight = 0;
            return false;
        }
    }
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    const bool hasPixels = out.width > 0 && out.height > 0 && bitmap.buffer;

    if (outlineSize_ <= 0.0f) {
        if (!hasPixels) return false;
        out.pixels = greyPixels(bitmap, out.owned);
        return true;
    }

    // Outlined: the outline ring and the glyph, each centred in one box, two bytes a pixel.
    const int outlineGrowth = static_cast<int>(2 * outlineSize_);
    if (!hasPixels) {
        // Spaces keep their advance, widened like every other letter's.
        out.advance += outlineGrowth;
        out.width = out.height = out.rectWidth = out.rectHeight = 0;
        return false;
    }
    std::vector<uint8_t> glyphCopy;
    const uint8_t* glyphPixels = greyPixels(bitmap, glyphCopy);
    // renderOutline loads the glyph into the same slot again, so pixels that still lie there must
    // be copied first.
    if (glyphCopy.empty()) glyphCopy.assign(glyphPixels, glyphPixels + static_cast<size_t>(out.width) * out.height);
    const int glyphW = out.width, glyphH = out.height;

    std::vector<uint8_t> ring;
    int ringW = 0, ringH = 0, left = 0, top = 0;
    if (!renderOutline(letter, ring, ringW, ringH, left, top)) {
        // This clears the advance too, so the atlas records the letter as invalid.
        out = GlyphBitmap();
        return false;
    }
    const int blendW = std::max(ringW, glyphW);
    const int blendH = std::max(ringH, glyphH);
    out.owned.assign(static_cast<size_t>(blendW) * blendH * 2, 0);
    // A box 18 wide with a glyph 10 wide puts the outline at column 0 and the glyph at column 4.
    const int ringX = (blendW - ringW) / 2, ringY = (blendH - ringH) / 2;
    for (int row = 0; row < ringH; ++row) {
        for (int col = 0; col < ringW; ++col) {
            // The outline goes into the first byte of each pixel, the glyph into the second.
            out.owned[(static_cast<size_t>(row + ringY) * blendW + col + ringX) * 2] = ring[static_cast<size_t>(row) * ringW + col];
        }
    }
    const int glyphX = (blendW - glyphW) / 2, glyphY = (blendH - glyphH) / 2;
    for (int row = 0; row < glyphH; ++row) {
        for (int col = 0; col < glyphW; ++col) {
            out.owned[(static_cast<size_t>(row + glyphY) * blendW + col + glyphX) * 2 + 1] =
                glyphCopy[static_cast<size_t>(row) * glyphW + col];
        }
    }
    out.pixels = out.owned.data();
    // The placement now follows the outline's box instead of the bare glyph's metrics.
    out.rectX = left;
    out.rectY = -top;
    out.rectWidth = out.width = blendW;
    out.rectHeight = out.height = blendH;
    out.advance += outlineGrowth;
    return true;
}

// Strokes a copy of the letter's outline and renders it into a buffer of just its size. `left` and
// `top` are the box's left and top edges in pixels from the pen position and the baseline, with up
// as positive.
bool FontFreeType::renderOutline(char16_t letter, std::vector<uint8_t>& pixels, int& width, int& height, int& left,
                                 int& top) const {
    if (!face_ || !stroker_) return false;
    const FT_UInt index = FT_Get_Char_Index(face_, letter);
    // Embedded bitmaps are turned off, because the stroker needs an outline.
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) != 0) return false;
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face_->glyph, &glyph) != 0) return false;
    // Keeps the outer border alone, so rendering fills the whole enlarged letter and not just a
    // band around it. The last argument frees the unstroked glyph and puts the new one in its
    // place.
    FT_Glyph_StrokeBorder(&glyph, stroker_, 0, 1);
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return false;
    }
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    FT_BBox box;
    // Grid fitting rounds the box outwards to whole pixels, so the shifts below lose nothing: an
    // xMin of -70 becomes -128, or -2 pixels.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
    width = static_cast<int>((box.xMax - box.xMin) >> 6);
    height = static_cast<int>((box.yMax - box.yMin) >> 6);
    if (width > FontAtlas::kPageSize || height > FontAtlas::kPageSize) {
        FT_Done_Glyph(glyph);
        return false;
    }
    left = static_cast<int>(box.xMin >> 6);
    top = static_cast<int>(box.yMax >> 6);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    if (width > 0 && height > 0) {
        FT_Bitmap target{};
        target.rows = static_cast<unsigned>(height);
        target.width = static_cast<unsigned>(width);
        // A positive pitch makes the first row in memory the top one, matching the page.
        target.pitch = width;
        target.buffer = pixels.data();
        target.num_grays = 256;
        target.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Raster_Params params{};
        params.source = outline;
        params.target = &target;
        params.flags = FT_RASTER_FLAG_AA;
        // The bitmap covers coordinates from 0 upwards, so the box's lower left corner is moved to
        // the origin.
        FT_Outline_Translate(outline, -box.xMin, -box.yMin);
        FT_Outline_Render(s_library, outline, &params);
    }
    FT_Done_Glyph(glyph);
    return true;
}

void FontFreeType::renderCharAt(uint8_t* page, int x, int y, const GlyphBitmap& glyph) const {
    constexpr int kPage = FontAtlas::kPageSize;
    if (!glyph.pixels || x < 0 || y < 0) return;
    if (distanceFieldEnabled_) {
        const std::vector<uint8_t> map = makeDistanceMap(glyph.pixels, glyph.width, glyph.height, kDistanceMapSpread);
        // The map is larger than the glyph by the spread on each side, the same padding that
        // FontAtlas adds when it reserves room.
        const int w = glyph.width + 2 * kDistanceMapSpread;
        const int h = glyph.height + 2 * kDistanceMapSpread;
        // Copies are clipped at the right and bottom page edges, so no row runs on into the next
        // one.
        const int cols = std::min(w, kPage - x);
        for (int row = 0; row < h && y + row < kPage; ++row) {
            std::memcpy(page + static_cast<size_t>(y + row) * kPage + x, map.data() + static_cast<size_t>(row) * w,
                        static_cast<size_t>(std::max(cols, 0)));
        }
        return;
    }
    // Must agree with the bytes per pixel FontAtlas chose for its page buffer.
    const int bpp = outlineSize_ > 0.0f ? 2 : 1;
    const int cols = std::min(glyph.width, kPage - x);
    if (cols <= 0) return;
    for (int row = 0; row < glyph.height && y + row < kPage; ++row) {
        // Positions count pixels and are scaled to bytes last: x 3, y 1 in a two-byte page is byte
        // (1024 + 3) * 2 = 2054.
        std::memcpy(page + (static_cast<size_t>(y + row) * kPage + x) * bpp,
                    glyph.pixels + static_cast<size_t>(row) * glyph.width * bpp, static_cast<size_t>(cols) * bpp);
    }
}

}  // namespace wren
