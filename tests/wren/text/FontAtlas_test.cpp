/*
 * Exercises glyph atlases from three sides: the cache that shares them between labels by key, the
 * pages their letters are packed into, and the font object that renders the glyphs. A test either
 * goes through labels and FontAtlasCache, or builds an uncached atlas from a FontFreeType and
 * releases it directly. A DYNAMIC atlas knows a letter only once it has been prepared, so
 * prepareLetters or a label layout comes before the lookups. Cache and font-file counts are
 * compared with exact numbers, so a reference left over from one step would upset the later
 * checks.
 */
#include "wren/text/FontAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/text/TextFixture.h"
#include "wren/base/StringUtils.h"
#include "wren/text/FontAtlasCache.h"
#include "wren/text/FontFreeType.h"
#include "wren/text/Label.h"

namespace {

using namespace wren;
using wren::test::kMono;
using wren::test::kSans;

class FontAtlasTest : public wren::test::TextTest {
protected:
    // An atlas of its own (not cached), released by the test.
    static FontAtlas* atlasOf(int size, GlyphSet set, bool distanceField = false, int outline = 0) {
        // The font pointer is dropped here: callers get the atlas alone and release nothing else.
        FontFreeType* font = FontFreeType::create(kSans, size, set, nullptr, distanceField, outline);
        // A font that cannot be created gives a null atlas, so callers assert on the result before
        // they use it.
        return font ? font->createFontAtlas() : nullptr;
    }

    static std::u16string utf16(const std::string& text) {
        std::u16string out;
        utf8ToUtf16(text, out);
        return out;
    }
};

TEST_F(FontAtlasTest, LabelsOfOneFontShareOneAtlas) {
    // The stored key carries the outline width even when it is 0, unlike the keys that
    // makeAtlasKey returns in the Keys test.
    const std::string key = std::string(kSans) + "_DYNAMIC_20_outline_0";
    Label* first = Label::createWithTTF("one", kSans, 20);
    Label* second = Label::createWithTTF("two", kSans, 20);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Retaining before the pool is emptied leaves each label with one reference owned by the test,
    // so the release calls below destroy them at a known moment.
    first->retain();
    second->retain();
    pool_.clear();
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 1u);
    EXPECT_EQ(FontAtlasCache::findAtlas(key), first->getFontAtlas());
    EXPECT_EQ(second->getFontAtlas(), first->getFontAtlas());

    Label* outlined = Label::createWithTTF("three", kSans, 20);
    // Enabling the outline moves this label from the outline_0 atlas to an outline_2 one. The
    // first two labels keep the former, which makes two.
    outlined->enableOutline(Color4B::RED, 2);
    EXPECT_NE(FontAtlasCache::findAtlas(std::string(kSans) + "_DYNAMIC_20_outline_2"), nullptr);
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 2u) << "an outline makes an atlas of its own";
    // The outlined label was not retained, so emptying the pool destroys it and frees its atlas;
    // the final count of 0 depends on that.
    pool_.clear();

    first->release();
    EXPECT_EQ(FontAtlasCache::findAtlas(key), second->getFontAtlas()) << "the second label still holds it";
    second->release();
    EXPECT_EQ(FontAtlasCache::findAtlas(key), nullptr);
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 0u);
}

TEST_F(FontAtlasTest, Keys) {
    // A key is the file, the name of the glyph set and the size, with df put before the size for
    // distance fields. makeAtlasKey adds no outline part; findAtlas needs it for TrueType atlases.
    EXPECT_EQ(FontAtlasCache::makeAtlasKey("a.ttf", 20, GlyphSet::DYNAMIC, false), "a.ttf_DYNAMIC_20");
    EXPECT_EQ(FontAtlasCache::makeAtlasKey("a.ttf", 12, GlyphSet::NEHE, true), "a.ttf_NEHE_df12");
    EXPECT_EQ(FontAtlasCache::makeAtlasKey("a.fnt", 0, GlyphSet::CUSTOM, false), "a.fnt_CUSTOM_0");
    EXPECT_EQ(FontAtlasCache::makeAtlasKey("a.ttf", 7, GlyphSet::ASCII, false), "a.ttf_ASCII_7");

    // Distance-field glyphs are rendered at one size whatever the label's.
    FontAtlas* small = FontAtlasCache::getTTFAtlas(TrueTypeConfig(kSans, 20, GlyphSet::DYNAMIC, nullptr, true));
    // Sizes 20 and 64 both lead to the df50 key, so this call returns the atlas made by the first
    // and adds a reference to it.
    FontAtlas* large = FontAtlasCache::getTTFAtlas(TrueTypeConfig(kSans, 64, GlyphSet::DYNAMIC, nullptr, true));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small, large);
    EXPECT_EQ(FontAtlasCache::findAtlas(std::string(kSans) + "_DYNAMIC_df50_outline_0"), small);
    // Two gets need two releases although both pointers are the same atlas, and the second release
    // must still find it in the cache. Releasing null reports false.
    EXPECT_TRUE(FontAtlasCache::releaseAtlas(small));
    EXPECT_TRUE(FontAtlasCache::releaseAtlas(large));
    EXPECT_FALSE(FontAtlasCache::releaseAtlas(nullptr));
    EXPECT_EQ(FontAtlasCache::getTTFAtlas(TrueTypeConfig("missing.ttf", 20)), nullptr);
}

TEST_F(FontAtlasTest, GlyphSetsArePreparedWhenTheAtlasIsMade) {
    struct Row {
        GlyphSet set;
        size_t letters;
    };
    // A DYNAMIC atlas starts without letters, while the other two sets are filled at creation, so
    // their counts can be read without preparing anything.
    const Row rows[] = {{GlyphSet::NEHE, 95}, {GlyphSet::ASCII, 189}, {GlyphSet::DYNAMIC, 0}};
    for (const Row& row : rows) {
        FontAtlas* atlas = atlasOf(20, row.set);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLetterCount(), row.letters) << static_cast<int>(row.set);
        atlas->release();
    }
}

TEST_F(FontAtlasTest, LettersOfAFullPageGoOnTheNextPage) {
    // The size is large enough for the ASCII set to overflow one page. The assertion on the page
    // count stops the test if that ceases to hold, since the check for page 1 would then fail for
    // the wrong reason.
    FontAtlas* atlas = atlasOf(150, GlyphSet::ASCII);
    ASSERT_NE(atlas, nullptr);
    ASSERT_GE(atlas->getPageCount(), 2);
    bool onPageOne = false;
    // No two glyphs of a page overlap, whatever their heights.
    struct Box {
        int page;
        float u, v, w, h;
    };
    std::vector<Box> boxes;
    for (char16_t c = 0x21; c <= 0xFE; ++c) {
        LetterDefinition def;
        // Characters the set leaves out and letters without a picture have no box to compare.
        if (!atlas->getLetterDefinition(c, def) || def.width == 0) continue;
        // Pages count from 0, so textureId 1 is the second page.
        if (def.textureId == 1) onPageOne = true;
        EXPECT_LE(def.u + def.width, FontAtlas::kPageSize);
        EXPECT_LE(def.v + def.height, FontAtlas::kPageSize);
        for (const Box& b : boxes) {
            // Glyphs on different pages may share coordinates.
            if (b.page != def.textureId) continue;
            // Touching edges count as apart. Next to a box at u 0 with width 10, a glyph at u 10
            // passes, while one at u 9 in the same rows fails.
            const bool apart = def.u >= b.u + b.w || b.u >= def.u + def.width || def.v >= b.v + b.h ||
                               b.v >= def.v + def.height;
            EXPECT_TRUE(apart) << "letter " << static_cast<int>(c);
        }
        // Added after the comparison, so a glyph is never tested against itself and each pair is
        // checked once.
        boxes.push_back({def.textureId, def.u, def.v, def.width, def.height});
        EXPECT_NE(atlas->getPageTexture(def.textureId), nullptr);
    }
    EXPECT_TRUE(onPageOne);
    atlas->release();
}

TEST_F(FontAtlasTest, LabelDrawsLettersOfEveryPage) {
    Label* label = Label::create();
    ASSERT_TRUE(label->setTTFConfig(TrueTypeConfig(kSans, 200, GlyphSet::ASCII)));
    FontAtlas* atlas = label->getFontAtlas();
    const int pages = atlas->getPageCount();
    ASSERT_GE(pages, 2);
    LetterDefinition last;
    ASSERT_TRUE(atlas->getLetterDefinition(u'\u00FE', last));
    // The letter drawn below has to lie past the first page; on page 0 it would prove nothing
    // about the others.
    EXPECT_EQ(last.textureId, pages - 1);
    label->setString("\u00FE");
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(100, 100));
    // Asking for the size runs the pending layout, so the batch nodes are counted in their final
    // state.
    label->getContentSize();
    // The count follows the pages of the atlas, not the text: this text is a single letter on a
    // single page.
    EXPECT_EQ(label->getBatchNodes().size(), static_cast<size_t>(pages)) << "one batch node per page";
    render(label);
    EXPECT_GT(ink().count, 500) << "the letter of the last page draws";
}

TEST_F(FontAtlasTest, GlyphsLargerThanAPageAreRefused) {
    // At this size a W advances by more than a page while a full stop still fits, so one atlas
    // shows both outcomes.
    FontAtlas* atlas = atlasOf(1500, GlyphSet::DYNAMIC);
    ASSERT_NE(atlas, nullptr);
    // Preparing succeeds even though the W gets no picture: a refused glyph is recorded with width
    // 0 and keeps its advance, so the text after it stays in place.
    EXPECT_TRUE(atlas->prepareLetters(utf16("W.")));
    LetterDefinition wide;
    ASSERT_TRUE(atlas->getLetterDefinition(u'W', wide));
    EXPECT_EQ(wide.width, 0) << "no room for it anywhere";
    EXPECT_TRUE(wide.valid) << "it still moves the pen";
    EXPECT_GT(wide.xAdvance, FontAtlas::kPageSize);
    LetterDefinition dot;
    ASSERT_TRUE(atlas->getLetterDefinition(u'.', dot));
    EXPECT_GT(dot.width, 0) << "small glyphs still fit";
    atlas->release();
}

TEST_F(FontAtlasTest, SpacesAndMissingLetters) {
    FontAtlas* atlas = atlasOf(20, GlyphSet::DYNAMIC);
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetters(utf16(" \u0378"));  // U+0378 is unassigned
    LetterDefinition space, missing;
    ASSERT_TRUE(atlas->getLetterDefinition(u' ', space));
    EXPECT_TRUE(space.valid);
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.xAdvance, 0);
    // A prepared letter that the font lacks is still recorded, so the lookup succeeds with valid
    // false. The lookup itself fails for a letter that was not prepared, as with q below.
    ASSERT_TRUE(atlas->getLetterDefinition(u'\u0378', missing));
    EXPECT_FALSE(missing.valid);
    EXPECT_EQ(missing.xAdvance, 0);
    LetterDefinition untouched;
    // 77 is a marker that must survive the failed lookup. A caller that reuses a definition has to
    // test the result or the valid flag before reading the other fields.
    untouched.xAdvance = 77;
    EXPECT_FALSE(atlas->getLetterDefinition(u'q', untouched));
    EXPECT_FALSE(untouched.valid);
    EXPECT_EQ(untouched.xAdvance, 77) << "only the valid flag is written";
    atlas->release();
}

TEST_F(FontAtlasTest, OutlinesAndDistanceFieldsWidenTheGlyph) {
    FontFreeType* plainFont = FontFreeType::create(kSans, 20, GlyphSet::DYNAMIC, nullptr, false, 0);
    FontFreeType* outlinedFont = FontFreeType::create(kSans, 20, GlyphSet::DYNAMIC, nullptr, false, 2);
    FontFreeType* fieldFont = FontFreeType::create(kSans, 50, GlyphSet::DYNAMIC, nullptr, true, 0);
    ASSERT_TRUE(plainFont && outlinedFont && fieldFont);
    FontFreeType::GlyphBitmap plain, outlined, field;
    ASSERT_TRUE(plainFont->getGlyphBitmap(u'A', plain));
    ASSERT_TRUE(outlinedFont->getGlyphBitmap(u'A', outlined));
    ASSERT_TRUE(fieldFont->getGlyphBitmap(u'A', field));
    // An outline of 2 adds its width on the left and on the right: 2 * 2 = 4.
    EXPECT_EQ(outlined.advance, plain.advance + 4) << "two outline widths";
    EXPECT_GT(outlined.width, plain.width);

    FontAtlas* outlinedAtlas = outlinedFont->createFontAtlas();
    FontAtlas* fieldAtlas = fieldFont->createFontAtlas();
    outlinedAtlas->prepareLetters(u"A");
    fieldAtlas->prepareLetters(u"A");
    LetterDefinition def;
    ASSERT_TRUE(fieldAtlas->getLetterDefinition(u'A', def));
    // The glyph's own rectangle leaves out the spread, and the atlas adds 3 pixels on each side,
    // hence 6 in both directions.
    EXPECT_EQ(def.width, field.rectWidth + 6) << "the spread on both sides";
    EXPECT_EQ(def.height, field.rectHeight + 6);
    // The outlined atlas stores two 8-bit channels per pixel and the distance field one, so the
    // page format follows the kind of font.
    EXPECT_EQ(outlinedAtlas->getPageTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    EXPECT_EQ(fieldAtlas->getPageTexture(0)->getPixelFormat(), Texture2D::PixelFormat::A8);
    outlinedAtlas->release();
    fieldAtlas->release();
    // plainFont made no atlas, so it is released by itself; the other two fonts are left to their
    // atlases.
    plainFont->release();
}

TEST_F(FontAtlasTest, Kerning) {
    FontFreeType* sans = FontFreeType::create(kSans, 20, GlyphSet::DYNAMIC, nullptr, false, 0);
    FontFreeType* mono = FontFreeType::create(kMono, 20, GlyphSet::DYNAMIC, nullptr, false, 0);
    ASSERT_TRUE(sans && mono);
    // There is one entry per letter, holding its shift against the letter before it. The first
    // letter has none and stays 0; here the V moves 1 back towards the A.
    EXPECT_EQ(sans->getHorizontalKernings(u"AV"), (std::vector<int>{0, -1}));
    EXPECT_EQ(mono->getHorizontalKernings(u"AV"), (std::vector<int>{0, 0}));
    EXPECT_TRUE(sans->getHorizontalKernings(u"").empty());
    sans->release();
    mono->release();
}

TEST_F(FontAtlasTest, FontsOfOneFileShareItsBytes) {
    FontFreeType* a = FontFreeType::create(kSans, 20, GlyphSet::DYNAMIC, nullptr, false, 0);
    FontFreeType* b = FontFreeType::create(kSans, 30, GlyphSet::DYNAMIC, nullptr, false, 0);
    ASSERT_TRUE(a && b);
    // The count is of files, not of fonts: sizes 20 and 30 use one entry, which stays until the
    // last font of that file is released.
    EXPECT_EQ(FontFreeType::cachedFontFileCount(), 1u);
    a->release();
    EXPECT_EQ(FontFreeType::cachedFontFileCount(), 1u);
    b->release();
    EXPECT_EQ(FontFreeType::cachedFontFileCount(), 0u);
    EXPECT_EQ(FontFreeType::create("missing.ttf", 20, GlyphSet::DYNAMIC, nullptr, false, 0), nullptr);
    EXPECT_EQ(FontFreeType::cachedFontFileCount(), 0u) << "a failed font leaves nothing behind";
}

TEST_F(FontAtlasTest, ClosingFreeTypeUnderALiveLabelIsSafe) {
    Label* label = Label::createWithTTF("ab", kSans, 20);
    ASSERT_NE(label, nullptr);
    // Rendering makes the glyphs of a and b while FreeType is still open.
    render(label);
    FontFreeType::shutdownFreeType();
    EXPECT_FALSE(FontFreeType::isFreeTypeOpen());
    // The c is new, so this layout needs a glyph from the closed library and has to get through
    // without it.
    label->setString("abc");
    render(label);
    LetterDefinition def;
    EXPECT_TRUE(label->getFontAtlas()->getLetterDefinition(u'a', def)) << "letters already made stay";
    // Either outcome is accepted for c: a failed lookup or an invalid definition. The middle
    // lookup overwrites def, so the last def.valid speaks of c and no longer of a.
    EXPECT_FALSE(def.valid && label->getFontAtlas()->getLetterDefinition(u'c', def) && def.valid)
        << "new letters cannot be rendered";
}

}  // namespace
