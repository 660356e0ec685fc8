#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "wren/base/Ref.h"

namespace wren {

class Font;
class FontFreeType;
class Texture2D;

// Where one letter lies in an atlas page and how it is placed on a line.
struct LetterDefinition {
    char16_t letter = 0;
    // The rectangle in its page, in points.
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Pixels from the pen position to the rectangle's left edge, and from the line
    // top down to its top edge.
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int textureId = 0;
    // It has a glyph, or at least an advance.
    bool valid = false;
    int xAdvance = 0;
};

// The letters of one font at one size and style, and the page textures they lie in.
// TrueType atlases render letters into 1024 x 1024 pages on demand; bitmap fonts and
// char maps fill theirs when they are made.
class FontAtlas : public Ref {
public:
    static constexpr int kPageSize = 1024;

    // Holds a reference on `font`. A TrueType font gets its first, empty page here.
    explicit FontAtlas(Font& font);
    ~FontAtlas() override;

    void addLetterDefinition(const LetterDefinition& definition);
    // False, with only out.valid cleared, for a letter the atlas does not have.
    bool getLetterDefinition(char16_t letter, LetterDefinition& out) const;
    // Renders the letters of `text` the atlas does not have yet (TrueType only: false
    // for other fonts), opening pages as they fill up.
    bool prepareLetters(const std::u16string& text);

    void addPageTexture(Texture2D* texture, int page);
    // Null for a page that does not exist.
    Texture2D* getPageTexture(int page) const;
    int getPageCount() const { return static_cast<int>(pageTextures_.size()); }
    size_t getLetterCount() const { return letterDefinitions_.size(); }

    float getLineHeight() const { return commonLineHeight_; }
    void setLineHeight(float height) { commonLineHeight_ = height; }
    Font* getFont() const { return font_; }

private:
    // A glyph of w x h pixels (padding included) goes at (x, y) of the current page,
    // after moving to a new row or page when it does not fit where the last one ended.
    // False when it could never fit a page.
    bool reserve(int w, int h, int& x, int& y);
    void uploadRows(int firstRow, int endRow);
    void openPage();

    std::map<int, Texture2D*> pageTextures_;
    std::unordered_map<char16_t, LetterDefinition> letterDefinitions_;
    float commonLineHeight_ = 0.0f;
    Font* font_ = nullptr;
    // The rest serves TrueType fonts only.
    FontFreeType* freeType_ = nullptr;
    int currentPage_ = 0;
    int bytesPerPixel_ = 1;
    std::vector<uint8_t> currentPageData_;
    int currentPageOrigX_ = 0;
    int currentPageOrigY_ = 0;
    // The tallest glyph of the row being filled: rows are as tall as what they hold.
    int currentRowHeight_ = 0;
    // The first page row not yet uploaded since the last preparation.
    int dirtyRowsBegin_ = kPageSize;
    int dirtyRowsEnd_ = 0;
    int letterPadding_ = 0;
    int fontAscender_ = 0;
};

}  // namespace wren
