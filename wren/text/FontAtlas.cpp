/*
 * Packs letters into page textures and records where each one lies and how it sits on a line. For
 * a TrueType font, prepareLetters asks the font for each missing glyph, reserves room in rows from
 * left to right and top to bottom, has the font draw into a memory copy of the current page, and
 * uploads the changed rows at the end. Other fonts hand in finished definitions and textures
 * instead. The write position, row height and dirty row range all describe the current page, so
 * they change together when a page fills up.
 */
#include "wren/text/FontAtlas.h"

#include <algorithm>
#include <cstring>

#include "wren/base/Director.h"
#include "wren/renderer/Texture2D.h"
#include "wren/text/Font.h"
#include "wren/text/FontFreeType.h"

namespace wren {

namespace {

// Outlined letters take two bytes a pixel, outline and glyph; the others a single alpha byte.
Texture2D::PixelFormat pageFormat(int bytesPerPixel) {
    return bytesPerPixel == 2 ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8;
}

}  // namespace

FontAtlas::FontAtlas(Font& font) : font_(&font) {
    font_->retain();
    commonLineHeight_ = static_cast<float>(font_->getFontMaxHeight());
    freeType_ = dynamic_cast<FontFreeType*>(font_);
    // Without a TrueType font the page buffer stays empty and prepareLetters refuses to run.
    if (!freeType_) return;

    fontAscender_ = freeType_->getFontAscender();
    letterPadding_ = freeType_->isDistanceFieldEnabled() ? 2 * FontFreeType::kDistanceMapSpread : 0;
    bytesPerPixel_ = freeType_->getOutlineSize() > 0 ? 2 : 1;
    currentPageData_.assign(static_cast<size_t>(kPageSize) * kPageSize * bytesPerPixel_, 0);
    openPage();
}

FontAtlas::~FontAtlas() {
    font_->release();
    for (auto& page : pageTextures_) page.second->release();
}

void FontAtlas::openPage() {
    auto* texture = new Texture2D();
    // The buffer is all zeros at both calls, so a page starts out blank.
    texture->initWithData(currentPageData_.data(), static_cast<int64_t>(currentPageData_.size()),
                          pageFormat(bytesPerPixel_), kPageSize, kPageSize, Size(kPageSize, kPageSize));
    addPageTexture(texture, currentPage_);
    // addPageTexture took its own reference, so the creation reference is dropped here.
    texture->release();
}

void FontAtlas::addLetterDefinition(const LetterDefinition& definition) {
    letterDefinitions_[definition.letter] = definition;
}

bool FontAtlas::getLetterDefinition(char16_t letter, LetterDefinition& out) const {
    auto it = letterDefinitions_.find(letter);
    if (it == letterDefinitions_.end()) {
        out.valid = false;
        return false;
    }
    out = it->second;
    return true;
}

void FontAtlas::addPageTexture(Texture2D* texture, int page) {
    // Retained before the old texture is released, so that setting the same texture again cannot
    // destroy it.
    texture->retain();
    auto it = pageTextures_.find(page);
    if (it != pageTextures_.end()) {
        it->second->release();
        it->second = texture;
    } else {
        pageTextures_.emplace(page, texture);
    }
}

Texture2D* FontAtlas::getPageTexture(int page) const {
    auto it = pageTextures_.find(page);
    return it == pageTextures_.end() ? nullptr : it->second;
}

bool FontAtlas::reserve(int w, int h, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    // With the pen at x 1000 in a row 40 pixels tall, a glyph 30 wide would end at 1030, past
    // 1024, so it starts a new row at x 0, 40 pixels further down.
    if (currentPageOrigX_ + w > kPageSize) {
        currentPageOrigY_ += currentRowHeight_;
        currentPageOrigX_ = 0;
        currentRowHeight_ = 0;
    }
    if (currentPageOrigY_ + h > kPageSize) {
        // The full page must reach its texture before the buffer is cleared for the next one.
        uploadRows(dirtyRowsBegin_, dirtyRowsEnd_);
        std::fill(currentPageData_.begin(), currentPageData_.end(), 0);
        ++currentPage_;
        currentPageOrigX_ = currentPageOrigY_ = currentRowHeight_ = 0;
        openPage();
    }
    x = currentPageOrigX_;
    y = currentPageOrigY_;
    // The x position is not advanced here: prepareLetters does that once the glyph is drawn.
    currentRowHeight_ = std::max(currentRowHeight_, h);
    dirtyRowsBegin_ = std::min(dirtyRowsBegin_, y);
    dirtyRowsEnd_ = std::max(dirtyRowsEnd_, y + h);
    return true;
}

void FontAtlas::uploadRows(int firstRow, int endRow) {
    if (firstRow < endRow) {
        // Whole rows are sent, because the buffer is laid out in rows of the full page width.
        const size_t rowBytes = static_cast<size_t>(kPageSize) * bytesPerPixel_;
        getPageTexture(currentPage_)->updateWithData(currentPageData_.data() + firstRow * rowBytes, 0, firstRow,
                                                     kPageSize, endRow - firstRow);
    }
    // An empty range, begin past end, lets the next min and max in reserve take over its first
    // rows.
    dirtyRowsBegin_ = kPageSize;
    dirtyRowsEnd_ = 0;
}

bool FontAtlas::prepareLetters(const std::u16string& text) {
    if (!freeType_) return false;
    if (text.empty()) return true;
    const float csf = Director::getInstance()->getContentScaleFactor();
    const int halfPadding = letterPadding_ / 2;
    bool added = false;

    for (char16_t unit : text) {
        // Also skips repeats within the text and letters recorded earlier as invalid.
        if (letterDefinitions_.count(unit)) continue;
        FontFreeType::GlyphBitmap glyph;
        const bool hasBitmap = freeType_->getGlyphBitmap(unit, glyph);

        LetterDefinition definition;
        definition.letter = unit;
        definition.xAdvance = glyph.advance;
        // A letter without pixels (a space, one the font lacks) still moves the pen.
        definition.valid = glyph.advance != 0;
        if (hasBitmap) {
            // The page keeps room for whichever is larger: the pixels drawn or the
            // rectangle the quads show.
            const int footprintW = std::max(glyph.width, glyph.rectWidth) + letterPadding_;
            const int footprintH = std::max(glyph.height, glyph.rectHeight) + letterPadding_;
            int x = 0, y = 0;
            if (reserve(footprintW, footprintH, x, y)) {
                freeType_->renderCharAt(currentPageData_.data(), x, y, glyph);
                definition.offsetX = static_cast<float>(halfPadding + glyph.rectX);
                // From the baseline up to the line top and back down: with ascender 20, rectY -15
                // and no padding, the rectangle starts 5 pixels below the line top.
                definition.offsetY = static_cast<float>(fontAscender_ + glyph.rectY - halfPadding);
                definition.valid = true;
                // Read after reserve, which may have moved on to a new page.
                definition.textureId = currentPage_;
                definition.u = static_cast<float>(x) / csf;
                definition.v = static_cast<float>(y) / csf;
                definition.width = static_cast<float>(glyph.rectWidth + letterPadding_) / csf;
                definition.height = static_cast<float>(glyph.rectHeight + letterPadding_) / csf;
                // One empty column keeps neighbours from bleeding into each other.
                currentPageOrigX_ = x + footprintW + 1;
            } else {
                log("FontAtlas: the glyph of letter %u (%d x %d pixels) is larger than a page",
                    static_cast<unsigned>(unit), footprintW, footprintH);
            }
        } else {
            ++currentPageOrigX_;
        }
        // Stored even when nothing was drawn, so that the font is not asked for this letter again.
        letterDefinitions_[unit] = definition;
        added = true;
    }

    if (added) uploadRows(dirtyRowsBegin_, dirtyRowsEnd_);
    return true;
}

}  // namespace wren
