#pragma once

#include <string>

#include "wren/math/Vec2.h"
#include "wren/text/Font.h"

namespace wren {

class BMFontConfiguration;

// A bitmap font: a description file and its page image.
class FontFNT : public Font {
public:
    // Autoreleased; null when the description cannot be read or its page image loaded.
    // `imageOffset` (points) is added to every glyph's place in the page.
    static FontFNT* create(const std::string& descriptionFile, const Vec2& imageOffset);

    ~FontFNT() override;

    FontAtlas* createFontAtlas() override;
    // Entry i is the kerning of the pair (i - 1, i): a pair's kerning moves its
    // second letter, as with TrueType fonts.
    std::vector<int> getHorizontalKernings(const std::u16string& text) const override;

    BMFontConfiguration* getConfiguration() const { return configuration_; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

    BMFontConfiguration* configuration_;
    Vec2 imageOffset_;
};

}  // namespace wren
