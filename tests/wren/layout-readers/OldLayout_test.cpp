// Layout files of the old generation: their own widget kinds and option keys.
#include <gtest/gtest.h>

#include <string>

#include "tests/wren/layout-readers/LayoutFixture.h"
#include "wren/base/Director.h"
#include "wren/layout-readers/WidgetPropertiesReader0250.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ScrollView.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextAtlas.h"
#include "wren/ui/TextField.h"

namespace wren::ui {
namespace {

using test::layoutText;

class OldLayoutTest : public test::LayoutTest {};

TEST_F(OldLayoutTest, VersionDecidesTheGeneration) {
    struct Case {
        const char* version;  // null: no "version" key
        bool old;
    };
    const Case cases[] = {{"0.2.4.0", true}, {"1.2.0", true}, {nullptr, true}, {"0.2.5.0", false}, {"1.2.0.0", false}};
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "none");
        std::string text = R"({"designWidth":960,"designHeight":640,"widgetTree":{"classname":"Panel","options":{}}})";
        if (c.version) text = std::string(R"({"version":")") + c.version + R"(",)" + text.substr(1);
        auto* panel = dynamic_cast<Layout*>(loadJson("ui/v" + std::to_string(serial++) + ".ejson", text));
        ASSERT_NE(panel, nullptr);
        // The panel gives no width or height, so 960 x 640 can only come from the layout's design
        // size, in both generations.
        EXPECT_EQ(panel->getContentSize(), Size(960, 640));
        if (c.old) {
            // An old panel without background keys: no colour layer, black, opacity 0.
            EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
            EXPECT_EQ(panel->getBackGroundColor(), Color3B(0, 0, 0));
            EXPECT_EQ(panel->getBackGroundColorOpacity(), 0);
        } else {
            // The options are just as empty here, so the solid layer is a default of the newer
            // rules and tells which reader ran.
            EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
        }
    }
}

TEST_F(OldLayoutTest, KindsImagesAndChildren) {
    // The name btn.png stands for both a file and a frame of the sheet. The texture a button ends
    // up with therefore shows which of the two was used.
    image("ui/old/btn.png", 20, 10, Color4B(255, 0, 0, 255));
    image("ui/old/sheet.png", 16, 16, Color4B(0, 255, 0, 255));
    sheet("ui/old/sheet.plist", "btn.png", 16, "sheet.png");

    // The button "file" has its anchor in the middle so that a shift of its child "under" would
    // show in the position checked below.
    const std::string tree = R"({"classname":"Panel","options":{"name":"root"},"children":[
        {"classname":"TextButton","options":{"name":"merged","useMergedTexture":true,"normal":"btn.png","text":"A"}},
        {"classname":"Button","options":{"name":"file","normal":"btn.png","anchorPointX":0.5,"anchorPointY":0.5},
         "children":[{"classname":"Label","options":{"name":"under","x":10,"y":10}}]},
        {"classname":"TextArea","options":{"name":"area","fontSize":30}},
        {"classname":"Layout","options":{"name":"unknown in the old generation"}}]})";
    Widget* root = loadJson("ui/old/old.ejson", layoutText(tree, "0.2.4.0", R"("textures":["sheet.plist"],)"));
    ASSERT_NE(root, nullptr);
    // The tree lists four children. The kind "Layout" is not known to the old generation, so that
    // child is dropped and the load still succeeds with three.
    EXPECT_EQ(root->getChildrenCount(), 3);

    auto* merged = dynamic_cast<Button*>(findWidgetByName(root, "merged"));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->getTitleText(), "A");
    SpriteFrame* fromSheet = SpriteFrameCache::getInstance()->getSpriteFrameByName("btn.png");
    ASSERT_NE(fromSheet, nullptr);
    EXPECT_EQ(textureOf(merged->getNormalRenderer()), fromSheet->getTexture());

    auto* file = dynamic_cast<Button*>(findWidgetByName(root, "file"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(textureOf(file->getNormalRenderer()), textureNamed("ui/old/btn.png"));
    // No shift by the parent's anchor point in the old generation.
    EXPECT_EQ(findWidgetByName(root, "under")->getPosition(), Vec2(10, 10));

    auto* area = dynamic_cast<Text*>(findWidgetByName(root, "area"));
    ASSERT_NE(area, nullptr);
    // A text without a text key stays empty here, whereas the newer JSON rules fill in "Text
    // Label".
    EXPECT_EQ(area->getString(), "");
    EXPECT_EQ(area->getFontSize(), 30);
}

TEST_F(OldLayoutTest, ScrollViewsKeepTheirClipping) {
    const std::string tree = R"({"classname":"Panel","options":{},"children":[
        {"classname":"ScrollView","options":{"name":"scroll","clipAble":false,"innerWidth":50,"innerHeight":60,
            "direction":2.5,"bounceEnable":true}},
        {"classname":"DragPanel","options":{"name":"drag","clipAble":false}},
        {"classname":"Panel","options":{"name":"panel","clipAble":true}},
        {"classname":"TextField","options":{"name":"field","maxLengthEnable":true,"maxLength":3,"text":"abcdef"}}]})";
    Widget* root = loadJson("ui/old/scroll.ejson", layoutText(tree, "0.2.4.0"));
    ASSERT_NE(root, nullptr);
    auto* scroll = dynamic_cast<ScrollView*>(findWidgetByName(root, "scroll"));
    ASSERT_NE(scroll, nullptr);
    // The layout says clipAble false, and the scroll view clips all the same.
    EXPECT_TRUE(scroll->isClippingEnabled());
    // The fraction of 2.5 is dropped and 2 means horizontal; rounding up to 3 would fail here.
    EXPECT_EQ(scroll->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_TRUE(scroll->isBounceEnabled());
    EXPECT_NE(dynamic_cast<ScrollView*>(findWidgetByName(root, "drag")), nullptr);
    // On a plain panel the same key is obeyed, so the scroll view's result is a rule of its kind
    // and not a key left unread.
    EXPECT_TRUE(static_cast<Layout*>(findWidgetByName(root, "panel"))->isClippingEnabled());
    auto* field = dynamic_cast<TextField*>(findWidgetByName(root, "field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getMaxLength(), 3);
}

TEST_F(OldLayoutTest, CharMapCellsAreInPixels) {
    image("ui/old/digits.png", 240, 32, Color4B(255, 255, 255, 255));
    const std::string tree = R"({"classname":"Panel","options":{},"children":[
        {"classname":"LabelAtlas","options":{"name":"all","stringValue":"12","charMapFile":"digits.png",
            "itemWidth":24,"itemHeight":32,"startCharMap":"0"}},
        {"classname":"LabelAtlas","options":{"name":"partial","stringValue":"12","charMapFile":"digits.png",
            "itemWidth":24,"startCharMap":"0"}}]})";
    Widget* root = loadJson("ui/old/atlas.ejson", layoutText(tree, "0.2.4.0"));
    ASSERT_NE(root, nullptr);
    // Cell sizes are pixels, and the sizes below are points. The two agree only at scale 1, so the
    // test stops here otherwise.
    ASSERT_EQ(director_->getContentScaleFactor(), 1.0f);
    // Two characters in cells of 24 x 32 make 48 x 32.
    EXPECT_EQ(findWidgetByName(root, "all")->getVirtualRendererSize(), Size(48, 32));
    EXPECT_EQ(findWidgetByName(root, "partial")->getVirtualRendererSize(), Size(0, 0)) << "one of five keys missing";
    // On a screen of content scale 2, 24 pixels are 12 points.
    EXPECT_EQ(wrenkit::WidgetPropertiesReader0250::cellInPoints(24, 2.0f), 12);
    // Half of 25 is 12.5, which is cut to 12: a cell is a whole number of points.
    EXPECT_EQ(wrenkit::WidgetPropertiesReader0250::cellInPoints(25, 2.0f), 12);
}

}  // namespace
}  // namespace wren::ui
