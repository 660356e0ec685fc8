/*
 * Checks bitmap font descriptions from raw bytes up to drawn labels. The parse tests feed
 * generated text and binary descriptions straight to BMFontConfiguration and compare the resulting
 * tables, including for cut-off or malformed input. The later tests go through FontFNT,
 * FontAtlasCache and Label, which also need the page image. Expected numbers come from the
 * generated font in the fixture header, so a change to its glyphs or layout has to be followed
 * here.
 */
#include "wren/text/BMFontConfiguration.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/wren/text/BMFontFixture.h"
#include "tests/wren/text/TextFixture.h"
#include "wren/platform/FileUtils.h"
#include "wren/text/FontAtlas.h"
#include "wren/text/FontAtlasCache.h"
#include "wren/text/FontFNT.h"
#include "wren/text/Label.h"

namespace {

using namespace wren;
using test::putBlock;
using test::putU16;
using test::putU32;

// Parses without GL or the caches: the description's bytes as a file in `dir` would.
class BMFontParseTest : public ::testing::Test {
protected:
    // With dir_ as a search path, page images named relative to it count as lying inside the data
    // folders. TearDown drops the instance, and the added path with it.
    void SetUp() override { FileUtils::getInstance()->addSearchPath(dir_.path()); }
    void TearDown() override { FileUtils::destroyInstance(); }

    // The file called `name` need not exist: only its folder matters, as the one that page names
    // are resolved against. The configuration is autoreleased before parsing, so the pool frees it
    // on failure too and callers never release it.
    BMFontConfiguration* parse(const std::string& bytes, const std::string& name = "font.fnt") {
        auto* configuration = new BMFontConfiguration();
        configuration->autorelease();
        const bool ok = configuration->initWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                    dir_.file(name));
        return ok ? configuration : nullptr;
    }

    // Lives as long as the fixture, so several parsed configurations can be held and compared
    // within one test.
    AutoreleasePool pool_{"bmfont test"};
    test::TempDir dir_;
};

// Compares two parsed descriptions table by table, with the glyphs in their order of definition.
// `what` names the compared form in each failure message.
void expectSameTables(const BMFontConfiguration& a, const BMFontConfiguration& b, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.getCommonHeight(), b.getCommonHeight());
    EXPECT_EQ(a.getAtlasName(), b.getAtlasName());
    EXPECT_EQ(a.getCharacterSet(), b.getCharacterSet());
    EXPECT_EQ(a.getKernings(), b.getKernings());
    const BMFontPadding& pa = a.getPadding();
    const BMFontPadding& pb = b.getPadding();
    EXPECT_EQ(std::tie(pa.left, pa.top, pa.right, pa.bottom), std::tie(pb.left, pb.top, pb.right, pb.bottom));
    // Has to be fatal, because the loop below indexes both lists with the size of the first.
    ASSERT_EQ(a.getDefinitionsInOrder().size(), b.getDefinitionsInOrder().size());
    for (size_t i = 0; i < a.getDefinitionsInOrder().size(); ++i) {
        const BMFontCharDefinition& x = a.getDefinitionsInOrder()[i];
        const BMFontCharDefinition& y = b.getDefinitionsInOrder()[i];
        EXPECT_EQ(x.charId, y.charId);
        EXPECT_EQ(x.rect, y.rect) << x.charId;
        EXPECT_EQ(std::tie(x.xOffset, x.yOffset, x.xAdvance), std::tie(y.xOffset, y.yOffset, y.xAdvance));
    }
}

TEST_F(BMFontParseTest, TextAndBinaryFormsGiveTheSameTables) {
    BMFontConfiguration* lf = parse(test::fntText("\n"));
    BMFontConfiguration* crlf = parse(test::fntText("\r\n"));
    BMFontConfiguration* binary = parse(test::fntBinary());
    // Checked together before any use, since parse() answers null for a rejected description.
    ASSERT_TRUE(lf && crlf && binary);
    EXPECT_EQ(lf->getCommonHeight(), 20);
    EXPECT_EQ(lf->getAtlasName(), dir_.file("page.png"));
    const BMFontPadding& padding = lf->getPadding();
    EXPECT_EQ(padding.top, 1);
    EXPECT_EQ(padding.right, 2);
    EXPECT_EQ(padding.bottom, 3);
    EXPECT_EQ(padding.left, 4);
    EXPECT_EQ(lf->getCharacterSet().size(), test::fntGlyphs().size()) << "the \"chars count\" line defines nothing";
    const BMFontCharDefinition* a = lf->findCharacter('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->xAdvance, 10);
    EXPECT_EQ(lf->getKernings().at(BMFontConfiguration::kerningKey('A', 'V')), -2);
    expectSameTables(*lf, *crlf, "CRLF");
    expectSameTables(*lf, *binary, "binary");
}

// A character record takes 20 bytes and a kerning record 10, and a remainder is ignored: 45 bytes
// hold two characters with 5 bytes over, 19 bytes hold one kerning with 9 over.
TEST_F(BMFontParseTest, BinaryBlocksAreTakenInWholeRecords) {
    struct Row {
        const char* name;
        int type;
        size_t bytes;
        size_t characters;
        size_t kernings;
    };
    const Row rows[] = {
        {"40-byte chars block", 4, 40, 2, 0},
        {"45-byte chars block: the partial record is left", 4, 45, 2, 0},
        {"30-byte kerning block", 5, 30, 1, 3},
        {"19-byte kerning block", 5, 19, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string file = "BMF\x03";
        std::string data;
        // Writes whole records until the size is reached or passed; the resize below then cuts the
        // last one. For 45 bytes that is three records, 60 bytes, cut back to 45.
        for (uint32_t i = 0; data.size() < row.bytes; ++i) {
            if (row.type == 4) {
                // Ids count up from 65, so every whole record adds its own entry to the character
                // set. The id and eight 16-bit values make 4 + 16 = 20 bytes.
                putU32(data, 65 + i);
                for (int k = 0; k < 8; ++k) putU16(data, 1);
            } else {
                // A new first letter each time keeps the pairs distinct; equal pairs would share
                // one key and spoil the count.
                putU32(data, 65 + i);
                putU32(data, 86);
                putU16(data, static_cast<uint16_t>(-1));
            }
        }
        data.resize(row.bytes);
        if (row.type == 5) {  // one character, so that the description counts
            std::string one;
            putU32(one, 65);
            one += std::string(16, '\0');
            putBlock(file, 4, one);
        }
        putBlock(file, row.type, data);
        BMFontConfiguration* configuration = parse(file);
        ASSERT_NE(configuration, nullptr);
        EXPECT_EQ(configuration->getCharacterSet().size(), row.characters);
        EXPECT_EQ(configuration->getKernings().size(), row.kernings);
    }
}

TEST_F(BMFontParseTest, MalformedDescriptions) {
    std::string longBlock = "BMF\x03";
    longBlock += '\x04';
    putU32(longBlock, 0x7FFFFFFF);  // claims far more than there is
    std::string record;
    putU32(record, 66);
    record += std::string(16, '\0');
    // After the size come 27 bytes: one whole record, for id 66, and 7 bytes of a second. Only the
    // whole one may count.
    longBlock += record + record.substr(0, 7);

    std::string unterminated = "BMF\x03";
    std::string chars;
    putU32(chars, 67);
    chars += std::string(16, '\0');
    // The character goes in first, so that the description is accepted and the damaged page block
    // alone is under test.
    putBlock(unterminated, 4, chars);
    unterminated += '\x03';
    putU32(unterminated, 100);
    unterminated += "page.png";  // no terminator inside the block, which runs off the end

    struct Row {
        const char* name;
        std::string bytes;
        bool parses;
        size_t characters;
    };
    // What decides acceptance is whether at least one character was defined: a bare "char" line is
    // enough, a header alone is not. The row with the lone type byte ends after one of the four
    // size bytes, so no block can be read from it.
    const Row rows[] = {
        {"empty", "", false, 0},
        {"header only", "BMF\x03", false, 0},
        {"text without characters", "info face=\"x\"\ncommon lineHeight=10\n", false, 0},
        {"char line without values", "char\n", true, 1},
        {"a block longer than the file", longBlock, true, 1},
        {"a page name without terminator", unterminated, true, 1},
        {"type byte with no size", std::string("BMF\x03\x04\x01", 6), false, 0},
        {"unknown lines", "garbage\nchar id=66 x=1\nmore garbage", true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BMFontConfiguration* configuration = parse(row.bytes);
        ASSERT_EQ(configuration != nullptr, row.parses);
        if (configuration) {
            EXPECT_EQ(configuration->getCharacterSet().size(), row.characters);
        }
    }
    // The block claims 100 bytes but only 8 follow, so the name has to end where the data ends.
    BMFontConfiguration* named = parse(unterminated);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getAtlasName(), dir_.file("page.png"));
}

TEST_F(BMFontParseTest, PageImagesOutsideTheDataFoldersAreNotLoaded) {
    // The last path goes down one folder and up two, so it ends outside dir_ although it starts
    // inside. The descriptions still parse; only the atlas name is left empty.
    const char* pages[] = {"../../../etc/passwd", "/etc/passwd", "sub/../../outside.png"};
    for (const char* page : pages) {
        BMFontConfiguration* configuration = parse(test::fntText("\n", page));
        ASSERT_NE(configuration, nullptr) << page;
        EXPECT_EQ(configuration->getAtlasName(), "") << page;
        BMFontConfiguration* binary = parse(test::fntBinary(page));
        ASSERT_NE(binary, nullptr) << page;
        EXPECT_EQ(binary->getAtlasName(), "") << page;
    }
    // The ".." here only undoes "sub", so the path stays in the folder and comes out in its short
    // form.
    BMFontConfiguration* inside = parse(test::fntText("\n", "sub/../page.png"));
    EXPECT_EQ(inside->getAtlasName(), dir_.file("page.png"));
}

TEST_F(BMFontParseTest, DescriptionsAreCachedByFileName) {
    ASSERT_TRUE(dir_.write("font.fnt", test::fntText()));
    BMFontConfiguration* first = loadBMFontConfiguration(dir_.file("font.fnt"));
    ASSERT_NE(first, nullptr);
    // An equal pointer shows that the second request was answered from the cache and not parsed
    // anew.
    EXPECT_EQ(loadBMFontConfiguration(dir_.file("font.fnt")), first);
    EXPECT_EQ(loadBMFontConfiguration(dir_.file("missing.fnt")), nullptr);
    purgeBMFontCache();
    // The second purge finds the cache already emptied and must cope with that.
    purgeBMFontCache();
}

// These tests use font.fnt in dir_ without writing it, so the base fixture has to supply it.
class BMFontTest : public test::FntTest {};

TEST_F(BMFontTest, KerningOfAPairMovesItsSecondLetter) {
    FontFNT* font = FontFNT::create(dir_.file("font.fnt"), Vec2(0, 0));
    ASSERT_NE(font, nullptr);
    // One entry per letter, with the pair's amount on the second. Order matters: "VA" gets nothing
    // from the pair A, V.
    EXPECT_EQ(font->getHorizontalKernings(u"AV"), (std::vector<int>{0, -2}));
    EXPECT_EQ(font->getHorizontalKernings(u"VA"), (std::vector<int>{0, 0}));
    EXPECT_TRUE(font->getHorizontalKernings(u"").empty());
}

TEST_F(BMFontTest, OneAtlasPerDescriptionWhateverTheOffset) {
    FontAtlas* first = FontAtlasCache::getBMFontAtlas(dir_.file("font.fnt"), Vec2(0, 0));
    FontAtlas* second = FontAtlasCache::getBMFontAtlas(dir_.file("font.fnt"), Vec2(8, 8));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    LetterDefinition a;
    ASSERT_TRUE(first->getLetterDefinition(u'b', a));
    // The glyph 'b' follows the 10 pixel wide 'a' on the page, so it starts at 10 when the offset
    // is zero.
    EXPECT_EQ(a.u, 10) << "the first request's offset";
    EXPECT_EQ(first->getLineHeight(), 20);
    // One release for each request, although both returned the same atlas.
    FontAtlasCache::releaseAtlas(first);
    FontAtlasCache::releaseAtlas(second);
}

TEST_F(BMFontTest, LabelDrawsTheLettersOfThePage) {
    Label* label = Label::createWithBMFont(dir_.file("font.fnt"), "ab");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontKind(), LabelFontKind::BMFONT);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(100, 100));
    render(label);
    const test::Ink ink = this->ink();
    // Two letters of 10 x 20 drawn from (100, 100) cover the pixels 100 to 119 both ways.
    EXPECT_EQ(ink.left, 100);
    EXPECT_EQ(ink.right, 119);
    EXPECT_EQ(ink.bottom, 100);
    EXPECT_EQ(ink.top, 119);
    EXPECT_EQ(rgbaAt(110, 110), (test::Color{255, 255, 255, 255}));

    EXPECT_EQ(Label::createWithBMFont(dir_.file("missing.fnt"), "ab"), nullptr);
    // The description is valid, but the page it names is never written.
    ASSERT_TRUE(dir_.write("nopage.fnt", test::fntText("\n", "nopage.png")));
    EXPECT_EQ(Label::createWithBMFont(dir_.file("nopage.fnt"), "ab"), nullptr) << "its page image cannot be loaded";
}

}  // namespace
