// Icons cut out of the race atlases for widgets and scene nodes, engine sprite frames
// on scene nodes, and the pictures whose files the scripts choose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "Kestrel/src/scene/TextureSurface.h"
#include "src/data/Race.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "tests/src/world/VisualsFixture.h"
#include "wren/base/Director.h"
#include "wren/base/Value.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureCache.h"
#include "wren/ui/ImageView.h"

namespace worldtest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string atlas(const char* size, const std::string& icons, const char* image = "datafiles/test/icons.png") {
    return std::string("<TextureAtlas imagePath='") + image + "' " + size + ">" + icons + "</TextureAtlas>";
}

void writeAtlases() {
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    // The second "Tower" keeps the first's rectangle.
    ASSERT_TRUE(folders.writeBundle("datafiles/texture/mankind_icon.xml",
                                    atlas("width='1024' height='512'",
                                          "<i n='Tower' x='512' y='256' w='64' h='32'/><i n='Tower' x='0' y='0' w='8' h='8'/>"
                                          "<i n='Mine' x='0' y='0' w='256' h='128'/>")));
    ASSERT_TRUE(folders.writeBundle("datafiles/texture/orc_icon.xml",
                                    atlas("width='512' height='512'", "<i n='Tower' x='0' y='0' w='128' h='128'/>")));
}

std::string rect(const SceneIconMan::Icon* icon) {
    if (!icon) return "none";
    char out[96];
    std::snprintf(out, sizeof out, "(%g, %g, %g, %g)", icon->left, icon->top, icon->right, icon->bottom);
    return out;
}

class IconsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        writeAtlases();
        // Another test of this program may have left an atlas loaded: a race without
        // one empties it, so that the counts of reads below start afresh.
        icons_.findIcon(0, RACE_COUNT);
    }
    // Nor may these atlases stay loaded for a later test: a screen of the game would
    // take its icons from them.
    void TearDown() override {
        icons_.findIcon(0, RACE_COUNT);
        WorldTest::TearDown();
    }
    SceneIconMan& icons_ = *SceneIconMan::instance();
};

// One atlas at a time: asking for another race's icon reads that race's atlas.
TEST_F(IconsTest, IconsComeFromTheAtlasOfTheirRace) {
    const uint32_t loads = icons_.atlasLoads();
    struct Row {
        const char* what;
        const char* icon;
        int32_t race;
        std::string rect;
        uint32_t reads;
    } rows[] = {
        {"the world's race (mankind) for race 0", "Tower", 0, "(0.5, 0.5, 0.5625, 0.5625)", 1},
        {"the same atlas again", "Mine", 1, "(0, 0, 0.25, 0.25)", 1},
        {"an orc icon reads the orc atlas", "Tower", 2, "(0, 0, 0.25, 0.25)", 2},
        {"and mankind again its own", "Tower", 1, "(0.5, 0.5, 0.5625, 0.5625)", 3},
        {"an unknown icon", "Castle", 1, "none", 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(rect(icons_.findIcon(id(r.icon), r.race)), r.rect) << r.what;
        EXPECT_EQ(icons_.atlasLoads() - loads, r.reads) << r.what;
    }
    EXPECT_EQ(icons_.imagePath(), "datafiles/test/icons.png");
}

// An atlas that does not load, or whose size divides nothing, leaves no icons; the
// next lookup reads the file again.
TEST_F(IconsTest, AnUnusableAtlasGivesNoIcons) {
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    for (const char* size : {"width='0' height='512'", "width='512' height='-4'", "height='512'"}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(folders.writeBundle("datafiles/texture/orc_icon.xml", atlas(size, "<i n='Tower' w='1' h='1'/>")));
        icons_.findIcon(id("Tower"), 1);
        const uint32_t loads = icons_.atlasLoads();
        EXPECT_EQ(icons_.findIcon(id("Tower"), 2), nullptr);
        EXPECT_EQ(icons_.iconCount(), 0u);
        EXPECT_EQ(icons_.findIcon(id("Tower"), 2), nullptr);
        EXPECT_EQ(icons_.atlasLoads() - loads, 2u) << "read again";
    }
    // A picture named outside the program's files is not taken.
    ASSERT_TRUE(folders.writeBundle("datafiles/texture/orc_icon.xml",
                                    atlas("width='4' height='4'", "<i n='Tower' w='1' h='1'/>", "../../secret.png")));
    EXPECT_NE(icons_.findIcon(id("Tower"), 2), nullptr);
    EXPECT_EQ(icons_.imagePath(), "");
}

// Each picture is asked of the scripts' "Texture" table with its number; grades above
// 3 ask nothing, and levels and tabs count from 1 in the scripts.
TEST_F(IconsTest, PicturesTheScriptsChoose) {
    run(R"(
        Texture = {}
        for _, name in ipairs({"getGuildIcon", "getRankGrade", "getVipIcon", "getRankChange", "getRes",
                               "getAttriIcon", "getPlayerIcon", "getShopMenuSelected", "getShopMenuName"}) do
            Texture[name] = function(n) calls[#calls + 1] = name .. " " .. string.format("%d", n); return name .. n .. ".png" end
        end)");
    TextureController& textures = *TextureController::instance();
    EXPECT_EQ(textures.getRankGrade(4), "");
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_EQ(textures.getRankGrade(3), "getRankGrade3.png");
    EXPECT_EQ(textures.getVipIcon(0), "getVipIcon1.png");
    EXPECT_EQ(textures.getShopMenuName(0), "getShopMenuName1.png");
    EXPECT_EQ(textures.getShopMenuSelected(0), "getShopMenuSelected0.png");
    EXPECT_EQ(textures.getRes(4000000000u), "getRes4000000000.png");
    EXPECT_EQ(textures.getVipIcon(INT32_MAX), "getVipIcon2147483647.png") << "no wrap past the largest";
    EXPECT_THAT(calls(), ElementsAre("getRankGrade 3", "getVipIcon 1", "getShopMenuName 1", "getShopMenuSelected 0",
                                     "getRes 4000000000", "getVipIcon 2147483647"));
    run("Texture.getGuildIcon = nil; Texture.getPlayerIcon = function() return nil end");
    EXPECT_EQ(textures.getGuildIcon(1), "") << "no function";
    EXPECT_EQ(textures.getPlayerIcon(1), "") << "no text";
}

// ---- on widgets and scene nodes -------------------------------------------------------

class IconPicturesTest : public VisualsTest {
protected:
    void SetUp() override {
        VisualsTest::SetUp();
        if (IsSkipped()) return;
        writeAtlases();
        // As above: not an atlas another test left loaded, but these.
        SceneIconMan::instance()->findIcon(0, RACE_COUNT);
        ASSERT_TRUE(folders_.writeBundle("datafiles/test/icons.png", kestrel::test::solidPng(1024, 512, 0, 0, 255)));
        ASSERT_TRUE(folders_.writeBundle("datafiles/ui/solider_high/Archers/Battle.png",
                                         kestrel::test::solidPng(40, 20, 0, 255, 0)));
    }
    void TearDown() override {
        SceneIconMan::instance()->findIcon(0, RACE_COUNT);
        VisualsTest::TearDown();
    }
    static kestrel::ref_ptr<kestrel::ImageNode> quad() {
        kestrel::ref_ptr<kestrel::ImageNode> node = new kestrel::ImageNode();
        node->resizeVertex(6);
        return node;
    }
    static std::string texcoords(kestrel::ImageNode& node) {
        std::string out;
        for (const kestrel::Vector2F& uv : node.texcoords()) {
            char one[32];
            std::snprintf(one, sizeof one, "(%g %g)", uv.x, uv.y);
            out += one;
        }
        return out;
    }
};

TEST_F(IconPicturesTest, IconsOnWidgetsAndNodes) {
    SceneIconMan& icons = *SceneIconMan::instance();
    wren::ui::ImageView* widget = wren::ui::ImageView::create();
    ASSERT_TRUE(icons.setWidgetIcon(widget, id("Tower")));
    auto* sprite = dynamic_cast<wren::Sprite*>(widget->getVirtualRenderer());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTextureRect(), wren::Rect(512, 256, 64, 32));
    // An unknown icon leaves the widget as it was.
    EXPECT_FALSE(icons.setWidgetIcon(widget, id("Castle")));
    EXPECT_EQ(sprite->getTextureRect(), wren::Rect(512, 256, 64, 32));

    // A frame stretched by its edges (a mail report's unit) shows only its icon too.
    wren::ui::ImageView* stretched = wren::ui::ImageView::create();
    stretched->setScale9Enabled(true);
    ASSERT_TRUE(icons.setWidgetIcon(stretched, id("Tower")));
    auto* piece = dynamic_cast<wren::Sprite*>(stretched->getVirtualRenderer());
    ASSERT_NE(piece, nullptr) << "the whole atlas stretched over the widget";
    EXPECT_EQ(piece->getTextureRect(), wren::Rect(512, 256, 64, 32));

    kestrel::ref_ptr<kestrel::ImageNode> node = quad();
    ASSERT_TRUE(icons.setImageNodeIcon(node.get(), id("Tower")));
    EXPECT_EQ(texcoords(*node), "(0.5 0.5)(0.5625 0.5)(0.5625 0.5625)(0.5 0.5)(0.5625 0.5625)(0.5 0.5625)");
    ASSERT_NE(node->getTexture(), nullptr);
    EXPECT_EQ(node->getTexture()->getName().str(), "datafiles/test/icons.png");
    EXPECT_FALSE(icons.setImageNodeIcon(node.get(), id("Castle")));

    // Soldier pictures show whole; one named outside the program's files is not read.
    ASSERT_TRUE(icons.setSoldierPicture(widget, "Archers", "Battle"));
    EXPECT_EQ(sprite->getTextureRect(), wren::Rect(0, 0, 40, 20));
    EXPECT_TRUE(icons.setSoldierPicture(widget, "../../../..", "Battle"));
    EXPECT_EQ(sprite->getTextureRect(), wren::Rect(0, 0, 40, 20));
}

// An engine sprite frame on a scene node: its part of the frame's texture, through a
// surface of the node's own, never through a picture other nodes share.
TEST_F(IconPicturesTest, SpriteFramesOnNodes) {
    ASSERT_TRUE(folders_.writeBundle("datafiles/test/sheet.png", kestrel::test::solidPng(64, 32, 255, 0, 0)));
    wren::Texture2D* texture = wren::Director::getInstance()->getTextureCache()->addImage("datafiles/test/sheet.png");
    ASSERT_NE(texture, nullptr);
    wren::ValueMap frame;
    frame["frame"] = wren::Value("{{16,8},{32,16}}");
    frame["offset"] = wren::Value("{0,0}");
    frame["sourceSize"] = wren::Value("{32,16}");
    wren::ValueMap frames;
    frames["icon_frame"] = wren::Value(frame);
    wren::ValueMap metadata;
    metadata["format"] = wren::Value(2);
    wren::ValueMap dictionary;
    dictionary["frames"] = wren::Value(frames);
    dictionary["metadata"] = wren::Value(metadata);
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(dictionary, texture);

    SceneIconMan& icons = *SceneIconMan::instance();
    kestrel::ref_ptr<kestrel::ImageNode> node = quad();
    node->setTexture(kestrel::HashString("datafiles/test/white.png"));
    kestrel::ITextureSurface* shared = node->getTexture();
    ASSERT_NE(shared, nullptr);
    std::string name = "icon_frame";
    ASSERT_TRUE(icons.appendAtWren(node.get(), name));
    ASSERT_NE(node->getTexture(), shared) << "the file's picture is left to the nodes that show it";
    EXPECT_EQ(node->getTexture()->getName().str(), kestrel::TextureSurface::kEngineName);
    EXPECT_EQ(node->getTexture()->getTextureId(), texture->getName());
    EXPECT_EQ(shared->getName().str(), "datafiles/test/white.png");
    EXPECT_EQ(texcoords(*node), "(0.25 0.25)(0.75 0.25)(0.75 0.75)(0.25 0.25)(0.75 0.75)(0.25 0.75)");
    // A second frame reuses the node's own surface.
    kestrel::ITextureSurface* own = node->getTexture();
    EXPECT_TRUE(icons.appendAtWren(node.get(), name));
    EXPECT_EQ(node->getTexture(), own);

    std::string unknown = "no_such_frame";
    EXPECT_FALSE(icons.appendAtWren(node.get(), unknown));
    EXPECT_FALSE(icons.appendAtWren(nullptr, name));
    wren::SpriteFrameCache::getInstance()->removeSpriteFramesFromDictionary(dictionary);

    // From the scripts: the name comes back with the answer.
    kestrel::ScriptSystem::instance().registerGlobalObject("SceneIconMan", "iconCtl", &icons);
    kestrel::test::runLua(L, "found, named = iconCtl:appendAtWren(nil, 'no_such_frame')");
    EXPECT_EQ(kestrel::test::evalLua(L, "tostring(found) .. ' ' .. named"), "false no_such_frame");
}

}  // namespace
}  // namespace worldtest
