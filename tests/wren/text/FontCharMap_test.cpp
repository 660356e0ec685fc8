/*
 * Checks fonts cut from a grid image, where a letter is found by counting cells from a first
 * character, and the two label classes that draw them. The fixture writes an image in which each
 * cell has its own colour, so a pixel on the screen tells which cell it came from. The atlas tests
 * read letter rectangles through FontAtlasCache and release what they get, while the label tests
 * render text and compare pixels or quads with the same grid. LabelAtlas is handed a texture and a
 * cell size directly.
 */
#include "wren/text/FontCharMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/wren/text/TextFixture.h"
#include "wren/base/Value.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/TextureAtlas.h"
#include "wren/renderer/TextureCache.h"
#include "wren/text/FontAtlas.h"
#include "wren/text/FontAtlasCache.h"
#include "wren/text/Label.h"
#include "wren/text/LabelAtlas.h"

namespace {

using namespace wren;
using test::Color;

// A 256 x 64 char map of 16 x 16 cells; cell i is filled with a colour of its own
// (red = 16 x column, green = 64 x row, blue 255).
class CharMapTest : public test::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        // A skip in the base SetUp leaves only that function, so this one has to return as well
        // before it uses what the base did not prepare.
        if (IsSkipped()) return;
        FileUtils::getInstance()->addSearchPath(dir_.path());
        std::vector<uint8_t> rgba(256 * 64 * 4);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 256; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * 256 + x) * 4];
                // Integer division drops the position inside the cell: x 37 is column 2 and gives
                // red 32, y 20 is row 1 and gives green 64. The largest values, 240 and 192, still
                // fit in a byte.
                p[0] = static_cast<uint8_t>(x / 16 * 16);
                p[1] = static_cast<uint8_t>(y / 16 * 64);
                p[2] = 255;
                p[3] = 255;
            }
        }
        ASSERT_TRUE(platform::writePNG(dir_.file("map.png"), 256, 64, rgba.data()));
    }

    void writePlist(const std::string& name, const std::string& image, int width, int height, int first) {
        ValueMap dict;
        dict["textureFilename"] = Value(image);
        dict["itemWidth"] = Value(width);
        dict["itemHeight"] = Value(std::to_string(height));  // numbers as text convert too
        dict["firstChar"] = Value(first);
        // A failed write ends only this helper; the calling test runs on with the failure already
        // recorded.
        ASSERT_TRUE(FileUtils::getInstance()->writeToFile(dict, dir_.file(name)));
    }

    static Color cellColour(int index) {
        // Has to match the fill in SetUp: index 16 is column 0 of row 1, so red 0 and green 64.
        return Color{static_cast<uint8_t>(index % 16 * 16), static_cast<uint8_t>(index / 16 * 64), 255, 255};
    }
};

TEST_F(CharMapTest, GridDefinesOneLetterPerCellRowByRow) {
    writePlist("map.plist", "map.png", 16, 16, 48);
    // Both atlases exist before the first pass. One gets its cell size from the arguments, the
    // other from the plist, and both must define the same letters.
    for (FontAtlas* atlas : {FontAtlasCache::getCharMapAtlas(dir_.file("map.png"), 16, 16, 48),
                             FontAtlasCache::getCharMapAtlas(dir_.file("map.plist"))}) {
        ASSERT_NE(atlas, nullptr);
        // 256 / 16 = 16 columns and 64 / 16 = 4 rows make 64 cells for the characters 48 to 111;
        // 47 and 112 below are the first ones outside.
        EXPECT_EQ(atlas->getLetterCount(), 64u);
        EXPECT_EQ(atlas->getLineHeight(), 16);
        LetterDefinition def;
        ASSERT_TRUE(atlas->getLetterDefinition(48, def));
        EXPECT_EQ(std::tie(def.u, def.v, def.width, def.height, def.xAdvance), std::make_tuple(0.f, 0.f, 16.f, 16.f, 16));
        // 63 - 48 = 15 is the last column of the first row, at u 15 * 16 = 240. The next character
        // returns to u 0, one cell height further down.
        ASSERT_TRUE(atlas->getLetterDefinition(63, def));
        EXPECT_EQ(std::tie(def.u, def.v), std::make_tuple(240.f, 0.f));
        ASSERT_TRUE(atlas->getLetterDefinition(64, def)) << "row 2 starts at 64";
        EXPECT_EQ(std::tie(def.u, def.v), std::make_tuple(0.f, 16.f));
        EXPECT_FALSE(atlas->getLetterDefinition(47, def));
        EXPECT_FALSE(atlas->getLetterDefinition(112, def));
        FontAtlasCache::releaseAtlas(atlas);
    }
}

TEST_F(CharMapTest, SameImageWithOtherCellsIsAnotherFont) {
    FontAtlas* sixteen = FontAtlasCache::getCharMapAtlas(dir_.file("map.png"), 16, 16, 48);
    // The cell size has to tell cached atlases apart, or this call would get the 16-pixel cells
    // made above. Cells of 32 give 8 columns and 2 rows, hence 16 letters.
    FontAtlas* thirtyTwo = FontAtlasCache::getCharMapAtlas(dir_.file("map.png"), 32, 32, 65);
    ASSERT_TRUE(sixteen && thirtyTwo);
    EXPECT_NE(sixteen, thirtyTwo);
    EXPECT_EQ(thirtyTwo->getLetterCount(), 16u);
    LetterDefinition def;
    EXPECT_TRUE(thirtyTwo->getLetterDefinition(65, def));
    EXPECT_EQ(def.width, 32);
    FontAtlasCache::releaseAtlas(sixteen);
    FontAtlasCache::releaseAtlas(thirtyTwo);
}

TEST_F(CharMapTest, ImagesOutsideTheDataFoldersAreNotLoaded) {
    writePlist("escape.plist", "../../../../../../../etc/passwd", 16, 16, 48);
    writePlist("missing.plist", "none.png", 16, 16, 48);
    Label* label = Label::create();
    // A path that climbs out of the folder and a file that does not exist end the same way: the
    // call returns false and the label keeps the system font it started with.
    EXPECT_FALSE(label->setCharMap(dir_.file("escape.plist")));
    EXPECT_FALSE(label->setCharMap(dir_.file("missing.plist")));
    EXPECT_EQ(label->getFontKind(), LabelFontKind::SYSTEM_FONT);
    EXPECT_EQ(FontCharMap::create(dir_.file("escape.plist")), nullptr);
}

TEST_F(CharMapTest, LabelDrawsCharMapCells) {
    Label* label = Label::create();
    ASSERT_TRUE(label->setCharMap(dir_.file("map.png"), 16, 16, 48));
    EXPECT_EQ(label->getFontKind(), LabelFontKind::CHARMAP);
    label->setString("0@");  // cells 0 and 16
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(100, 100));
    EXPECT_EQ(label->getContentSize(), Size(32, 16));
    render(label);
    // With the anchor in the corner the cells cover x 100 to 116 and 116 to 132. The samples are
    // taken at their middles, away from the borders between colours.
    EXPECT_EQ(rgbaAt(108, 108), cellColour(0));
    EXPECT_EQ(rgbaAt(124, 108), cellColour(16));
}

TEST_F(CharMapTest, AtlasLabelMapsEachByteToACell) {
    Texture2D* texture = director_->getTextureCache()->addImage(dir_.file("map.png"));
    ASSERT_NE(texture, nullptr);
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_TRUE(label->initWithString("123", texture, 16, 16, '0'));
    EXPECT_EQ(label->getContentSize(), Size(48, 16));
    EXPECT_EQ(label->getQuadsToDraw(), 3);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '123'>");
    const V3F_C4B_T2F_Quad& second = label->getTextureAtlas()->getQuads()[1];
    // '2' - '0' is cell 2, so its left edge is 32 of 256 texels. Texture v runs down from the top
    // of the image, while the vertices below have y going up.
    EXPECT_FLOAT_EQ(second.tl.texCoords.u, 2 * 16 / 256.0f);
    EXPECT_FLOAT_EQ(second.br.texCoords.v, 16 / 64.0f);
    EXPECT_EQ(second.bl.vertices, Vec3(16, 0, 0));
    EXPECT_EQ(second.tr.vertices, Vec3(32, 16, 0));

    label->setPosition(Vec2(100, 100));
    render(label);
    EXPECT_EQ(rgbaAt(108, 108), cellColour(1));
    EXPECT_EQ(rgbaAt(124, 108), cellColour(2));
    EXPECT_EQ(rgbaAt(140, 108), cellColour(3));

    // A byte below the first character wraps to the end of the map.
    label->setString("/");
    // '/' is 47, one less than '0', and -1 kept in a byte is 255. With 16 columns that is column
    // 15 of row 15, so v is 240 / 64 = 3.75, beyond the 1.0 at which the image ends.
    const V3F_C4B_T2F_Quad& wrapped = label->getTextureAtlas()->getQuads()[0];
    EXPECT_FLOAT_EQ(wrapped.tl.texCoords.u, 15 * 16 / 256.0f) << "index 255, column 15";
    EXPECT_FLOAT_EQ(wrapped.tl.texCoords.v, 15 * 16 / 64.0f) << "row 15";
    EXPECT_EQ(label->getContentSize(), Size(16, 16));

    // The text goes from one letter to ten, more than any text before it in this label, so the
    // quad storage has to grow.
    label->setString("0123456789");
    EXPECT_EQ(label->getQuadsToDraw(), 10) << "grows to the text";
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 10);
}

}  // namespace
