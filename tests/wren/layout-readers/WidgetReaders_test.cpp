// The options of each widget kind, JSON and binary, through real layout files.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "tests/wren/layout-readers/LayoutFixture.h"
#include "tests/wren/text/BMFontFixture.h"
#include "wren/base/Director.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/layout-readers/WidgetReader.h"
#include "wren/ui/Button.h"
#include "wren/ui/CheckBox.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LayoutParameter.h"
#include "wren/ui/ListView.h"
#include "wren/ui/PageView.h"
#include "wren/ui/ScrollView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Slider.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextAtlas.h"
#include "wren/ui/TextBMFont.h"
#include "wren/ui/TextField.h"

namespace wren::ui {
namespace {

using test::layoutText;

// Tables of rows drive most of these tests: a row pairs the options of one widget with a check on
// the widget they produce. The fixture's run passes each row to read, which wraps the options in a
// small layout, loads it as JSON or binary and returns the one child for the check. The two forms
// have separate tables because they differ in defaults and in how values are converted.
// Whole-layout tests cover what a single widget cannot show: resource paths, state carried between
// siblings, and children that become items or pages. Images and fonts have to be written before
// the load that names them.
struct Row {
    const char* name;
    const char* classname;
    const char* options;
    std::function<void(Widget*)> check;
};

class WidgetReadersTest : public test::LayoutTest {
protected:
    // One widget of the class under a plain root panel, read from JSON or binary.
    Widget* read(const Row& row, bool binary, int serial) {
        // The row's options are pasted in as raw text, so they must be a complete JSON object,
        // "{}" at the least. The root has a size of its own, which keeps the widget under test
        // apart from the root's sizing.
        const std::string tree = std::string(R"({"classname":"Panel","options":{"width":960,"height":640},)") +
                                 R"("children":[{"classname":")" + row.classname + R"(","options":)" + row.options +
                                 R"(,"children":[]}]})";
        const std::string file = "ui/w" + std::to_string(serial) + (binary ? ".lbin" : ".ejson");
        Widget* root = binary ? loadBinary(file, layoutText(tree)) : loadJson(file, layoutText(tree));
        // A failed load or a dropped child gives null, so that run reports the row instead of
        // at(0) reaching into an empty list.
        if (!root || root->getChildrenCount() != 1) return nullptr;
        return static_cast<Widget*>(root->getChildren().at(0));
    }

    // Runs the rows in order and labels failures with the row's name and form. A row without a
    // widget ends this function but not the calling test, since an ASSERT leaves only the function
    // it stands in.
    void run(const Row* rows, size_t count, bool binary) {
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(std::string(rows[i].name) + (binary ? " (binary)" : " (JSON)"));
            // Binary rows count from 1000, so row 3 is ui/w3.ejson in one form and ui/w1003.lbin
            // in the other, and the two tables of a test share no number.
            Widget* widget = read(rows[i], binary, int(i) + (binary ? 1000 : 0));
            ASSERT_NE(widget, nullptr);
            // An ASSERT inside a check leaves only that check, so the rows after it still run.
            rows[i].check(widget);
        }
    }
};

Color3B colourOf(Widget* w) { return w->getColor(); }

// Options common to every kind: JSON defaults and rules.
TEST_F(WidgetReadersTest, CommonOptionsFromJson) {
    // Colours and opacity keep the low byte of the number: colorG 300 becomes 300 - 256 = 44 and
    // opacity 256 becomes 0. A channel or anchor side that is not given keeps its default, 255 or
    // 0.5, even when its neighbour is set.
    const Row rows[] = {
        {"bare", "ImageView", "{}",
         [](Widget* w) {
             // A widget without a name key is called "default", so a nameless widget can still be
             // found, though not told from another one.
             EXPECT_EQ(w->getName(), "default");
             EXPECT_FLOAT_EQ(w->getScaleX(), 1.0f);
             EXPECT_FLOAT_EQ(w->getScaleY(), 1.0f);
             EXPECT_EQ(colourOf(w), Color3B(255, 255, 255));
             EXPECT_EQ(w->getOpacity(), 255);
             EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 0.5f));
             EXPECT_FALSE(w->isTouchEnabled());
             // Without a layoutParameter key none is created; the widget does not get an empty
             // one.
             EXPECT_EQ(w->getLayoutParameter(), nullptr);
         }},
        {"colorG 300 alone", "ImageView", R"({"colorG":300})",
         [](Widget* w) { EXPECT_EQ(colourOf(w), Color3B(255, 44, 255)); }},
        {"opacity 256", "ImageView", R"({"opacity":256})", [](Widget* w) { EXPECT_EQ(w->getOpacity(), 0); }},
        {"anchor x alone", "ImageView", R"({"anchorPointX":0})",
         [](Widget* w) { EXPECT_EQ(w->getAnchorPoint(), Vec2(0, 0.5f)); }},
        {"placement", "ImageView",
         R"({"name":"n","tag":7,"actiontag":9,"ZOrder":3,"rotation":45,"x":1.5,"y":2,"scaleX":2,"visible":false,
             "touchAble":true,"flipX":true})",
         [](Widget* w) {
             EXPECT_EQ(w->getName(), "n");
             EXPECT_EQ(w->getTag(), 7);
             EXPECT_EQ(w->getActionTag(), 9);
             EXPECT_EQ(w->getLocalZOrder(), 3);
             EXPECT_FLOAT_EQ(w->getRotation(), 45.0f);
             EXPECT_EQ(w->getPosition(), Vec2(1.5f, 2));
             EXPECT_FLOAT_EQ(w->getScaleX(), 2.0f);
             // Only scaleX is given, so this checks that the two scales are read apart and the
             // missing one stays 1.
             EXPECT_FLOAT_EQ(w->getScaleY(), 1.0f);
             EXPECT_FALSE(w->isVisible());
             EXPECT_TRUE(w->isTouchEnabled());
             EXPECT_TRUE(w->isFlippedX());
         }},
        {"percent", "ImageView",
         R"({"sizeType":1,"positionType":1,"sizePercentX":0.5,"sizePercentY":0.25,"positionPercentX":0.1,
             "positionPercentY":0.2})",
         [](Widget* w) {
             // Type 1 selects percent for both size and position. The two are separate keys, and
             // each has its own pair of percentages.
             EXPECT_EQ(w->getSizeType(), Widget::SizeType::PERCENT);
             EXPECT_EQ(w->getPositionType(), Widget::PositionType::PERCENT);
             EXPECT_EQ(w->getSizePercent(), Vec2(0.5f, 0.25f));
             EXPECT_EQ(w->getPositionPercent(), Vec2(0.1f, 0.2f));
         }},
        {"adapt screen", "ImageView", R"({"ignoreSize":false,"adaptScreen":true,"width":5,"height":5})",
         [](Widget* w) { EXPECT_EQ(w->getContentSize(), Director::getInstance()->getWinSize()); }},
        {"linear parameter", "ImageView",
         R"({"layoutParameter":{"type":1,"gravity":3,"marginLeft":1,"marginTop":2,"marginRight":3,"marginDown":4}})",
         [](Widget* w) {
             // The type key picks the class, 1 for linear, and the cast proves it; a check of the
             // margin alone would pass for either class.
             auto* p = dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(int(p->getGravity()), 3);
             // The four margins differ, so a swapped pair would show. The order is left, top,
             // right, down.
             EXPECT_EQ(p->getMargin(), Margin(1, 2, 3, 4));
         }},
        {"relative parameter", "ImageView",
         R"({"layoutParameter":{"type":2,"relativeName":"me","relativeToName":"other","align":5}})",
         [](Widget* w) {
             // Type 2 gives the relative class. Type 0, in the row after this one, gives no
             // parameter at all, even though a margin is present.
             auto* p = dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->getRelativeName(), "me");
             EXPECT_EQ(p->getRelativeToWidgetName(), "other");
             EXPECT_EQ(int(p->getAlign()), 5);
         }},
        {"parameter of type 0", "ImageView", R"({"layoutParameter":{"type":0,"marginLeft":1}})",
         [](Widget* w) { EXPECT_EQ(w->getLayoutParameter(), nullptr); }},
    };
    run(rows, std::size(rows), false);
}

// The binary form: texts converted as atoi and atof read them, sizes pending.
TEST_F(WidgetReadersTest, CommonOptionsFromBinary) {
    // The row on ignoreSize needs this image: with "1" the view takes the image's 30 x 20 and the
    // given 100 x 100 has no effect.
    image("ui/img.png", 30, 20, Color4B(0, 0, 255, 255));
    // Values here are quoted because the binary form holds text. "true" has no leading digits and
    // reads as 0, so it leaves touch off, while "1" turns it on. A tag of 99999999999 does not fit
    // an int and ends at 2147483647, the largest one.
    const Row rows[] = {
        {"empty name", "ImageView", R"({"name":""})", [](Widget* w) { EXPECT_EQ(w->getName(), "default"); }},
        {"touch true as text", "ImageView", R"({"touchAble":"true"})",
         [](Widget* w) { EXPECT_FALSE(w->isTouchEnabled()); }},
        {"touch 1", "ImageView", R"({"touchAble":"1"})", [](Widget* w) { EXPECT_TRUE(w->isTouchEnabled()); }},
        {"seven decimals", "ImageView", R"({"x":"10.123456789","y":"0.123456789"})",
         [](Widget* w) {
             EXPECT_EQ(w->getPositionX(), 10.1234567f);
             EXPECT_EQ(w->getPositionY(), 0.1234567f);
             // Digits after the seventh decimal are dropped. Near 0.12 floats lie about 7e-9
             // apart, so the lost 0.000000089 can be seen; near 10 they lie about 1e-6 apart,
             // which is why the x value could not show it.
             EXPECT_NE(w->getPositionY(), 0.123456789f);
         }},
        {"ignore size keeps the image size", "ImageView",
         R"({"ignoreSize":"1","width":100,"height":100,"fileNameData":{"path":"img.png","plist":"","resourceType":0}})",
         [](Widget* w) { EXPECT_EQ(w->getContentSize(), Size(30, 20)); }},
        {"colour and opacity", "ImageView", R"({"colorR":"300","opacity":"100","anchorPointX":"0"})",
         [](Widget* w) {
             // The low byte rule holds for text too: "300" gives 44, and the green and blue that
             // are not given stay 255.
             EXPECT_EQ(colourOf(w), Color3B(44, 255, 255));
             EXPECT_EQ(w->getOpacity(), 100);
             EXPECT_EQ(w->getAnchorPoint(), Vec2(0, 0.5f));
         }},
        {"huge numbers stay defined", "ImageView", R"({"tag":"99999999999","x":"1e300"})",
         [](Widget* w) { EXPECT_EQ(w->getTag(), 2147483647); }},
        {"layout parameter", "ImageView",
         R"({"layoutParameter":{"type":"1","gravity":"2","marginDown":"4"}})",
         [](Widget* w) {
             auto* p = dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(int(p->getGravity()), 2);
             // Only marginDown is given; the other three sides are 0 and not left undefined.
             EXPECT_EQ(p->getMargin(), Margin(0, 0, 0, 4));
         }},
    };
    run(rows, std::size(rows), true);
}

// The screen-sized panel comes right before its sibling on purpose. If a reader kept the
// adaptScreen flag from one widget to the next, "second" would grow to the window size as well.
TEST_F(WidgetReadersTest, AdaptScreenStaysWithItsWidget) {
    const std::string tree = R"({"classname":"Panel","options":{"width":960,"height":640},"children":[
        {"classname":"Panel","options":{"name":"first","adaptScreen":true,"width":10,"height":10}},
        {"classname":"Panel","options":{"name":"second","width":10,"height":10}}]})";
    // One tree serves both forms. Its unquoted true takes effect in the binary layout too, unlike
    // the quoted "true" in the table above.
    for (bool binary : {false, true}) {
        Widget* root = binary ? loadBinary("ui/adapt.lbin", layoutText(tree)) : loadJson("ui/adapt.ejson", layoutText(tree));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(findWidgetByName(root, "first")->getContentSize(), Director::getInstance()->getWinSize()) << binary;
        // The second panel has no adaptScreen key, so its own 10 x 10 has to survive.
        EXPECT_EQ(findWidgetByName(root, "second")->getContentSize(), Size(10, 10)) << binary;
    }
}

TEST_F(WidgetReadersTest, ResourcePaths) {
    // This is the only image written. The children below that should stay empty differ from
    // "local" in type, path or node shape, so their size of 0 x 0 tells that no image was taken.
    image("ui/main/image/a.png", 4, 4, Color4B(255, 0, 0, 255));
    const char* tree = R"({"classname":"Panel","options":{"width":960,"height":640},"children":[
        {"classname":"ImageView","options":{"name":"local","fileNameData":{"path":"image/a.png","plist":"","resourceType":0}}},
        {"classname":"ImageView","options":{"name":"other","fileNameData":{"path":"image/a.png","plist":"","resourceType":2}}},
        {"classname":"ImageView","options":{"name":"escape","fileNameData":{"path":"../../../../x.png","plist":"","resourceType":0}}},
        {"classname":"ImageView","options":{"name":"short","fileNameData":{"path":"ab","plist":"","resourceType":0}}},
        {"classname":"ImageView","options":{"name":"two","fileNameData":{"path":"image/a.png","plist":""}}}]})";
    const wrenkit::WidgetReader* reader = wrenkit::WidgetReader::getInstance();
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "JSON");
        Widget* root = binary ? loadBinary("ui/main/res.lbin", layoutText(tree)) : loadJson("ui/main/res.ejson", layoutText(tree));
        ASSERT_NE(root, nullptr);
        auto textureIn = [&](const char* name) { return textureOf(findWidgetByName(root, name)->getVirtualRenderer()); };
        // A binary layout's folder is its full path's.
        EXPECT_EQ(textureIn("local"), textureNamed(binary ? bundle("ui/main/image/a.png") : "ui/main/image/a.png"));
        // The path is the same as for "local", but type 2 is neither a file nor a sprite frame
        // here, so nothing is loaded.
        EXPECT_EQ(findWidgetByName(root, "other")->getContentSize(), Size(0, 0));
        // The path climbs out of the layout's folder with "..", and the view stays empty while the
        // rest of the layout still loads.
        EXPECT_EQ(findWidgetByName(root, "escape")->getContentSize(), Size(0, 0));
        // A path of two letters must not upset the path handling; the view is just left without an
        // image.
        EXPECT_EQ(findWidgetByName(root, "short")->getContentSize(), Size(0, 0));
        // A binary resource node of two children names no image; in JSON the type is 0.
        EXPECT_EQ(findWidgetByName(root, "two")->getContentSize(), binary ? Size(0, 0) : Size(4, 4));
    }
    // A sprite-frame name stays bare.
    rapidjson::Document plist;
    plist.Parse(R"({"resourceType":1,"path":"image/a.png"})");
    // A frame is looked up by its name in the sheet, so putting the layout's folder in front, as
    // for a file, would make it unfindable.
    EXPECT_EQ(reader->resolveResourcePath(plist, "path", 1), "image/a.png");
    // A missing key gives an empty string and not the bare folder, which could be mistaken for a
    // path.
    EXPECT_EQ(reader->resolveResourcePath(plist, "missing", 0), "");
}

}  // namespace
}  // namespace wren::ui

namespace wren::ui {
namespace {

// Each kind's own keys: the JSON defaults, and where the binary form differs.
TEST_F(WidgetReadersTest, KindDefaultsFromJson) {
    // The width of 200 is chosen to differ from the slider's default length, so the two cannot be
    // confused below.
    image("ui/bar.png", 200, 20, Color4B(255, 0, 0, 255));
    // Some keys count only in company. Cap insets on a panel are ignored without scale-9. A button
    // with scale9Width alone keeps its 20 x 10 from width and height, and only with both scale-9
    // sides does it become 50 x 30.
    const Row rows[] = {
        {"bare panel", "Panel", "{}",
         [](Widget* w) {
             auto* p = static_cast<Layout*>(w);
             EXPECT_EQ(p->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
             // In JSON a panel without keys is still painted: each missing channel has its own
             // default, and the end colour of the gradient repeats the solid one.
             EXPECT_EQ(p->getBackGroundColor(), Color3B(150, 200, 255));
             EXPECT_EQ(p->getBackGroundStartColor(), Color3B(255, 255, 255));
             EXPECT_EQ(p->getBackGroundEndColor(), Color3B(150, 200, 255));
             EXPECT_EQ(p->getBackGroundColorOpacity(), 100);
             EXPECT_EQ(p->getBackGroundColorVector(), Vec2(0, -0.5f));
             EXPECT_EQ(p->getLayoutType(), Layout::Type::ABSOLUTE);
             EXPECT_FALSE(p->isClippingEnabled());
         }},
        {"panel colours low bytes", "Panel", R"({"bgColorR":256,"bgColorG":-1,"colorType":2,"clipAble":true})",
         [](Widget* w) {
             auto* p = static_cast<Layout*>(w);
             // 256 leaves a low byte of 0 and -1 leaves 255. Blue is not given and takes its
             // default, which is also 255.
             EXPECT_EQ(p->getBackGroundColor(), Color3B(0, 255, 255));
             EXPECT_EQ(p->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
             EXPECT_TRUE(p->isClippingEnabled());
         }},
        {"panel insets only with scale-9", "Panel", R"({"capInsetsX":5,"capInsetsWidth":7})",
         [](Widget* w) { EXPECT_EQ(static_cast<Layout*>(w)->getBackGroundImageCapInsets(), Rect()); }},
        {"scale-9 image view without size", "ImageView", R"({"scale9Enable":true})",
         [](Widget* w) {
             auto* v = static_cast<ImageView*>(w);
             EXPECT_TRUE(v->isScale9Enabled());
             // Scale-9 without sizes falls back on 80 x 80, and missing inset sides on a 1 x 1
             // rectangle at the origin.
             EXPECT_EQ(v->getContentSize(), Size(80, 80));
             EXPECT_EQ(v->getCapInsets(), Rect(0, 0, 1, 1));
         }},
        {"image view without scale-9", "ImageView", R"({"scale9Width":30,"capInsetsX":3})",
         [](Widget* w) {
             auto* v = static_cast<ImageView*>(w);
             EXPECT_FALSE(v->isScale9Enabled());
             // The row gives capInsetsX 3, but insets are read only once scale-9 is on, so the
             // rectangle stays empty.
             EXPECT_EQ(v->getCapInsets(), Rect());
         }},
        {"loading bar", "LoadingBar", R"({"scale9Enable":true,"textureData":{"path":"bar.png"}})",
         [](Widget* w) {
             auto* b = static_cast<LoadingBar*>(w);
             EXPECT_EQ(b->getCapInsets(), Rect(0, 0, 1, 1));
             // A bar without a percent key starts full in JSON, not empty.
             EXPECT_FLOAT_EQ(b->getPercent(), 100.0f);
             EXPECT_EQ(b->getDirection(), LoadingBar::Direction::LEFT);
         }},
        {"slider", "Slider", R"({"scale9Enable":true,"percent":30,"barFileNameData":{"path":"bar.png"}})",
         [](Widget* w) {
             auto* s = static_cast<Slider*>(w);
             EXPECT_EQ(s->getPercent(), 30);
             // With scale-9 on and no length given, the slider takes the default of 290 and not
             // the 200 of its image.
             EXPECT_FLOAT_EQ(s->getContentSize().width, 290.0f);
         }},
        {"button with one scale-9 size", "Button",
         R"({"scale9Enable":true,"scale9Width":50,"ignoreSize":false,"width":20,"height":10})",
         [](Widget* w) { EXPECT_EQ(w->getContentSize(), Size(20, 10)); }},
        {"button with both", "Button", R"({"scale9Enable":true,"scale9Width":50,"scale9Height":30,"ignoreSize":false})",
         [](Widget* w) { EXPECT_EQ(w->getContentSize(), Size(50, 30)); }},
        {"check box with one image", "CheckBox", R"({"backGroundBoxData":{"path":"bar.png"}})",
         [this](Widget* w) {
             auto* c = static_cast<CheckBox*>(w);
             EXPECT_EQ(c->getBackGroundRenderer()->getTexture(), textureNamed("ui/bar.png"));
             // Each picture of a check box has its own key, so the one given must not spread to
             // the others. The cross stands for them here.
             EXPECT_NE(c->getFrontCrossRenderer()->getTexture(), textureNamed("ui/bar.png"));
         }},
    };
    run(rows, std::size(rows), false);
}

TEST_F(WidgetReadersTest, KindOptionsFromBinary) {
    image("ui/bar.png", 200, 20, Color4B(255, 0, 0, 255));
    // The binary form has few defaults: what is not in the file is mostly 0 or left as the widget
    // had it. Whole-number keys stop at the decimal point, so a loading bar's percent of "55.9" is
    // 55.
    const Row rows[] = {
        {"bare panel", "Panel", "{}",
         [](Widget* w) {
             auto* p = static_cast<Layout*>(w);
             // The same empty options give a solid blue panel in JSON. Here there is no layer and
             // the colours are black, so a layout cannot change form without naming them.
             EXPECT_EQ(p->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
             EXPECT_EQ(p->getBackGroundColor(), Color3B(0, 0, 0));
             EXPECT_EQ(p->getBackGroundStartColor(), Color3B(0, 0, 0));
             EXPECT_EQ(p->getBackGroundColorVector(), Vec2(0, 0));
         }},
        {"panel keys", "Panel",
         R"({"colorType":"1","bgColorR":"10","bgColorG":"20","bgColorB":"300","bgColorOpacity":"200",
             "vectorY":"-1","layoutType":"1"})",
         [](Widget* w) {
             auto* p = static_cast<Layout*>(w);
             EXPECT_EQ(p->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
             // Blue "300" wraps to 44, while 10 and 20 pass unchanged.
             EXPECT_EQ(p->getBackGroundColor(), Color3B(10, 20, 44));
             EXPECT_EQ(p->getBackGroundColorOpacity(), 200);
             EXPECT_EQ(p->getBackGroundColorVector(), Vec2(0, -1));
             EXPECT_EQ(p->getLayoutType(), Layout::Type::VERTICAL);
         }},
        {"scale-9 with the text true stays off", "ImageView", R"({"scale9Enable":"true"})",
         [](Widget* w) { EXPECT_FALSE(static_cast<ImageView*>(w)->isScale9Enabled()); }},
        {"scale-9 image view", "ImageView",
         R"({"scale9Enable":"1","scale9Width":"40","scale9Height":"30","width":"40","height":"30","capInsetsX":"2"})",
         [](Widget* w) {
             auto* v = static_cast<ImageView*>(w);
             EXPECT_TRUE(v->isScale9Enabled());
             EXPECT_EQ(v->getContentSize(), Size(40, 30));
             // Only the x inset is given. The others are 0 here, where JSON would make the width
             // and height 1.
             EXPECT_EQ(v->getCapInsets(), Rect(2, 0, 0, 0));
         }},
        {"scale-9 loading bar without insets", "LoadingBar", R"({"scale9Enable":"1"})",
         [](Widget* w) { EXPECT_EQ(static_cast<LoadingBar*>(w)->getCapInsets(), Rect(0, 0, 0, 0)); }},
        {"loading bar percent as atoi reads it", "LoadingBar",
         R"({"ignoreSize":"1","percent":"55.9","textureData":{"path":"bar.png","plist":"","resourceType":"0"}})",
         [](Widget* w) { EXPECT_FLOAT_EQ(static_cast<LoadingBar*>(w)->getPercent(), 55.0f); }},
        {"slider without percent keeps it", "Slider", R"({"scale9Enable":"1"})",
         [](Widget* w) {
             auto* s = static_cast<Slider*>(w);
             EXPECT_EQ(s->getPercent(), 0);
             // No default length of 290 applies in this form: without a length key the scale-9
             // slider has no width.
             EXPECT_FLOAT_EQ(s->getContentSize().width, 0.0f);
         }},
        {"two normal images: the second stays", "Button",
         R"({"normalData":{"path":"nope.png","plist":"","resourceType":"0"},
             "normalData":{"path":"bar.png","plist":"","resourceType":"0"}})",
         [this](Widget* w) {
             // The key normalData appears twice. The first names a file that does not exist, the
             // second one that does, and the later one decides the image.
             EXPECT_EQ(textureOf(static_cast<Button*>(w)->getNormalRenderer()), textureNamed(bundle("ui/bar.png")));
         }},
    };
    run(rows, std::size(rows), true);
}

}  // namespace
}  // namespace wren::ui

namespace wren::ui {
namespace {

class TextReadersTest : public WidgetReadersTest {
protected:
    // The base goes first because the files below are written into the place it prepares.
    void SetUp() override {
        WidgetReadersTest::SetUp();
        // A skip in the base's SetUp returns only from that function. Without this line the rest
        // would go on to write files for a test that is not going to run.
        if (IsSkipped()) return;
        // Ten 24 x 32 cells; a bitmap font whose letters are 10 x 20.
        image("ui/digits.png", 240, 32, Color4B(255, 255, 255, 255));
        image("ui/page.png", 256, 64, Color4B(255, 255, 255, 255));
        // The font lies in ui/, where the layouts lie too, so rows can name it as plain font.fnt.
        put("ui/font.fnt", test::fntText());
    }
};

TEST_F(TextReadersTest, JsonDefaultsAndMissingItems) {
    // The atlas needs a path, a first character and resource type 0; if one is missing, it stays 0
    // x 0. With all three, the default text fills eight cells of 24 x 32. The bitmap font shows
    // "ab" as 2 x 10 = 20 wide and 20 high. A font name that leads outside the program's files is
    // not taken over by the text or the button title.
    const Row rows[] = {
        {"bare text", "Label", "{}",
         [](Widget* w) {
             auto* t = static_cast<Text*>(w);
             // JSON puts this sample text into a label without a text key; the binary form leaves
             // such a label empty.
             EXPECT_EQ(t->getString(), "Text Label");
             EXPECT_EQ(t->getFontSize(), 20);
             EXPECT_EQ(t->getFontName(), "微软雅黑");
             EXPECT_EQ(t->getTextAreaSize(), Size(0, 0));
             EXPECT_EQ(t->getTextHorizontalAlignment(), TextHAlignment::LEFT);
         }},
        {"area needs both sides", "Text", R"({"areaWidth":100,"hAlignment":2})",
         [](Widget* w) {
             // Width 100 without a height sets no area, since half an area would be a box of no
             // height. The alignment in the same row does not depend on it and is applied.
             EXPECT_EQ(static_cast<Text*>(w)->getTextAreaSize(), Size(0, 0));
             EXPECT_EQ(static_cast<Text*>(w)->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
         }},
        {"font beside the layout", "Text", R"({"fontName":"font.fnt"})",
         [](Widget* w) { EXPECT_EQ(static_cast<Text*>(w)->getFontName(), "ui/font.fnt"); }},
        {"font outside the program's files", "Text", R"({"fontName":"../../../../../etc/fonts/x.ttf"})",
         [](Widget* w) { EXPECT_EQ(static_cast<Text*>(w)->getFontName().find("x.ttf"), std::string::npos); }},
        {"title font outside the program's files", "Button", R"({"fontName":"/etc/fonts/x.ttf"})",
         [](Widget* w) { EXPECT_NE(static_cast<Button*>(w)->getTitleFontName(), "/etc/fonts/x.ttf"); }},
        {"atlas defaults", "TextAtlas", R"({"startCharMap":"0","charMapFileData":{"path":"digits.png"}})",
         [](Widget* w) { EXPECT_EQ(w->getVirtualRendererSize(), Size(8 * 24, 32)); }},
        {"atlas from a sprite frame", "TextAtlas",
         R"({"startCharMap":"0","charMapFileData":{"path":"digits.png","resourceType":1}})",
         [](Widget* w) { EXPECT_EQ(w->getVirtualRendererSize(), Size(0, 0)); }},
        {"atlas without a first character", "TextAtlas", R"({"charMapFileData":{"path":"digits.png"}})",
         [](Widget* w) { EXPECT_EQ(w->getVirtualRendererSize(), Size(0, 0)); }},
        {"atlas without a path", "TextAtlas", R"({"startCharMap":"0","charMapFileData":{"resourceType":0}})",
         [](Widget* w) { EXPECT_EQ(w->getVirtualRendererSize(), Size(0, 0)); }},
        {"bitmap font", "TextBMFont", R"({"text":"ab","fileNameData":{"path":"font.fnt"}})",
         [](Widget* w) { EXPECT_EQ(w->getVirtualRendererSize(), Size(20, 20)); }},
        {"bitmap font without a path", "TextBMFont", R"({"text":"ab","fileNameData":{"resourceType":0}})",
         [](Widget* w) { EXPECT_EQ(w->getVirtualRendererSize(), Size(0, 0)); }},
        {"button title", "Button", R"({"text":"Go"})",
         [](Widget* w) {
             auto* b = static_cast<Button*>(w);
             EXPECT_EQ(b->getTitleText(), "Go");
             // The title's colour, size and font come from defaults as soon as the text is given
             // alone.
             EXPECT_EQ(b->getTitleColor(), Color3B(255, 255, 255));
             EXPECT_EQ(b->getTitleFontSize(), 14);
             EXPECT_EQ(b->getTitleFontName(), "微软雅黑");
         }},
        {"button with a null title", "Button", R"({"text":null,"textColorG":300})",
         [](Widget* w) {
             // A null text counts as an empty title and does not stop the other title keys: green
             // 300 still arrives as 44.
             EXPECT_EQ(static_cast<Button*>(w)->getTitleText(), "");
             EXPECT_EQ(static_cast<Button*>(w)->getTitleColor(), Color3B(255, 44, 255));
         }},
    };
    run(rows, std::size(rows), false);
}

TEST_F(TextReadersTest, BinaryKeysAsTheyCome) {
    // Keys take effect one by one in the order they stand. The text area is set a side at a time,
    // and a bitmap text that comes before its font file must still be laid out once the font
    // arrives: "abc" is 3 x 10 = 30 wide. Atlas cells are cut to whole numbers, "24.9" to 24, so
    // "12" is 48 wide.
    const Row rows[] = {
        {"text without keys keeps its own", "Text", "{}",
         [](Widget* w) { EXPECT_EQ(static_cast<Text*>(w)->getString(), ""); }},
        {"area one side at a time", "Text", R"({"areaWidth":"100","areaHeight":"40"})",
         [](Widget* w) { EXPECT_EQ(static_cast<Text*>(w)->getTextAreaSize(), Size(100, 40)); }},
        {"atlas cells cut to integers", "TextAtlas",
         R"({"stringValue":"12","itemWidth":"24.9","itemHeight":"32","startCharMap":"0",
             "charMapFileData":{"path":"digits.png","plist":"","resourceType":"0"}})",
         [](Widget* w) { EXPECT_EQ(w->getVirtualRendererSize(), Size(48, 32)); }},
        {"bitmap font text before its file", "TextBMFont",
         R"({"text":"abc","fileNameData":{"path":"font.fnt","plist":"","resourceType":"0"}})",
         [](Widget* w) { EXPECT_EQ(w->getVirtualRendererSize(), Size(30, 20)); }},
        {"bitmap font from a sprite frame", "TextBMFont",
         R"({"text":"abc","fileNameData":{"path":"font.fnt","plist":"","resourceType":"1"}})",
         [](Widget* w) { EXPECT_EQ(w->getVirtualRendererSize(), Size(0, 0)); }},
        {"title size as a float", "Button", R"({"text":"Go","fontSize":"12.9","textColorR":"0"})",
         [](Widget* w) {
             auto* b = static_cast<Button*>(w);
             EXPECT_EQ(b->getTitleText(), "Go");
             // The size 12.9 is accepted as a number with a fraction, and the button gives it back
             // as 12.
             EXPECT_EQ(b->getTitleFontSize(), 12);
             // Only red is given; green and blue stay at 255 and do not fall to 0.
             EXPECT_EQ(b->getTitleColor(), Color3B(0, 255, 255));
         }},
    };
    run(rows, std::size(rows), true);
}

}  // namespace
}  // namespace wren::ui

namespace wren::ui {
namespace {

TEST_F(WidgetReadersTest, ScrollingContainersAndTextFields) {
    // Default colours of one kind. They differ between the kinds, so a kind that is read by a
    // parent's rules shows up as a wrong colour.
    struct Defaults {
        const char* classname;
        Color3B solid, start, end;
    };
    // Tested from the most derived class: a list view never gets the scroll-view row.
    const Defaults colours[] = {
        {"PageView", {150, 150, 100}, {255, 255, 255}, {255, 150, 100}},
        {"ListView", {150, 150, 255}, {255, 255, 255}, {150, 150, 255}},
        {"ScrollView", {255, 150, 100}, {255, 255, 255}, {255, 150, 100}},
    };
    // Counting from 500 keeps these file names clear of the tables further down, which start at 0
    // and at 1000.
    int serial = 500;
    for (const auto& d : colours) {
        SCOPED_TRACE(d.classname);
        // The row has an empty check. That is fine because read never calls it; only run does.
        Widget* w = read({d.classname, d.classname, R"({"width":100,"height":100})", {}}, false, serial++);
        ASSERT_NE(w, nullptr);
        auto* p = static_cast<Layout*>(w);
        EXPECT_EQ(p->getBackGroundColor(), d.solid);
        EXPECT_EQ(p->getBackGroundStartColor(), d.start);
        EXPECT_EQ(p->getBackGroundEndColor(), d.end);
    }

    const Row json[] = {
        {"bare scroll view", "ScrollView", R"({"width":100,"height":100})",
         [](Widget* w) {
             auto* v = static_cast<ScrollView*>(w);
             // The view is 100 x 100 and the inner size is not given, so 200 x 200 is the JSON
             // default and not a multiple of the view.
             EXPECT_EQ(v->getInnerContainerSize(), Size(200, 200));
             EXPECT_EQ(v->getDirection(), ScrollView::Direction::VERTICAL);
             EXPECT_FALSE(v->isBounceEnabled());
         }},
        {"direction cut toward zero", "ScrollView", R"({"direction":2.9,"bounceEnable":true})",
         [](Widget* w) {
             // 2.9 is cut to 2, horizontal. Rounding would make it 3.
             EXPECT_EQ(static_cast<ScrollView*>(w)->getDirection(), ScrollView::Direction::HORIZONTAL);
             EXPECT_TRUE(static_cast<ScrollView*>(w)->isBounceEnabled());
         }},
        {"bare list view", "ListView", R"({"width":100,"height":100})",
         [](Widget* w) {
             auto* l = static_cast<ListView*>(w);
             // The default differs from the plain scroll view's, which is vertical, although a
             // list view is built on one.
             EXPECT_EQ(l->getDirection(), ScrollView::Direction::HORIZONTAL);
             EXPECT_EQ(l->getGravity(), ListView::Gravity::TOP);
             EXPECT_FLOAT_EQ(l->getItemsMargin(), 0.0f);
         }},
        {"bare text field", "TextField", "{}",
         [](Widget* w) {
             auto* f = static_cast<TextField*>(w);
             EXPECT_EQ(f->getText(), "Text Tield");
             EXPECT_EQ(f->getFontSize(), 20);
             EXPECT_EQ(f->getFontName(), "微软雅黑");
             EXPECT_FALSE(f->isMaxLengthEnabled());
         }},
        {"limit off leaves the length", "TextField", R"({"maxLengthEnable":false,"maxLength":4,"passwordEnable":true})",
         [](Widget* w) {
             auto* f = static_cast<TextField*>(w);
             // With the limit switched off the JSON reader skips maxLength, so the field keeps the
             // length it had.
             EXPECT_NE(f->getMaxLength(), 4);
             EXPECT_TRUE(f->isPasswordEnabled());
             // No mask text is given, and "*" is used once passwordEnable is on.
             EXPECT_EQ(f->getPasswordStyleText(), "*");
         }},
        {"place holder given", "TextField", R"({"placeHolder":null,"touchSizeWidth":30,"touchSizeHeight":20})",
         [](Widget* w) {
             // A placeHolder that is present but null gets the default text, while a null button
             // title becomes empty. The two kinds treat null differently.
             EXPECT_EQ(static_cast<TextField*>(w)->getPlaceHolder(), "input words here");
             EXPECT_EQ(static_cast<TextField*>(w)->getTouchSize(), Size(30, 20));
         }},
    };
    run(json, std::size(json), false);

    const Row binary[] = {
        {"scroll view without an inner size", "ScrollView", R"({"width":"100","height":"80","direction":"2.9"})",
         [](Widget* w) {
             auto* v = static_cast<ScrollView*>(w);
             // With no inner size in the file there is no 200 x 200 default as in JSON; the
             // container ends at the size of the view.
             EXPECT_EQ(v->getInnerContainerSize(), Size(100, 80)) << "never smaller than the view";
             EXPECT_EQ(v->getDirection(), ScrollView::Direction::HORIZONTAL);
         }},
        {"list view", "ListView", R"({"direction":"1","gravity":"5","itemMargin":"4.5"})",
         [](Widget* w) {
             auto* l = static_cast<ListView*>(w);
             EXPECT_EQ(l->getDirection(), ScrollView::Direction::VERTICAL);
             EXPECT_EQ(l->getGravity(), ListView::Gravity::CENTER_VERTICAL);
             // The margin keeps its fraction, unlike direction and gravity, which are whole
             // numbers.
             EXPECT_FLOAT_EQ(l->getItemsMargin(), 4.5f);
         }},
        {"length set whatever the limit says", "TextField",
         R"({"maxLengthEnable":"0","maxLength":"4","touchSizeWidth":"30","touchSizeHeight":"20"})",
         [](Widget* w) {
             auto* f = static_cast<TextField*>(w);
             // In this form each key acts by itself, so the length is stored even with the limit
             // off. The JSON row above expects the opposite.
             EXPECT_EQ(f->getMaxLength(), 4);
             EXPECT_FALSE(f->isMaxLengthEnabled());
             EXPECT_EQ(f->getTouchSize(), Size(30, 20));
         }},
    };
    run(binary, std::size(binary), true);
}

// Children of a list view and a page view have to be added as items and pages. If they were
// attached as ordinary children, the counts below would be 0.
TEST_F(WidgetReadersTest, ListAndPageChildrenBecomeItemsAndPages) {
    const std::string tree = R"({"classname":"Panel","options":{"width":960,"height":640},"children":[
        {"classname":"ListView","options":{"name":"list","width":200,"height":200},"children":[
            {"classname":"Button","options":{"name":"first"}},{"classname":"Button","options":{"name":"second"}}]},
        {"classname":"PageView","options":{"name":"pages","width":200,"height":200},"children":[
            {"classname":"Panel","options":{"name":"p1"}},{"classname":"Panel","options":{"name":"p2"}}]}]})";
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "JSON");
        Widget* root = binary ? loadBinary("ui/lists.lbin", layoutText(tree)) : loadJson("ui/lists.ejson", layoutText(tree));
        ASSERT_NE(root, nullptr);
        auto* list = dynamic_cast<ListView*>(findWidgetByName(root, "list"));
        auto* pages = dynamic_cast<PageView*>(findWidgetByName(root, "pages"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(pages, nullptr);
        // The count comes before the lookups by index and ends the test if it is wrong, so getItem
        // is not asked for an item that is not there.
        ASSERT_EQ(list->getItems().size(), 2);
        EXPECT_EQ(list->getItem(0)->getName(), "first");
        // Items keep the order of the layout file in both forms.
        EXPECT_EQ(list->getItem(1)->getName(), "second");
        ASSERT_EQ(pages->getPages().size(), 2);
        // The second page is enough to show the order, given that there are exactly two.
        EXPECT_EQ(pages->getPages().at(1)->getName(), "p2");
    }
}

}  // namespace
}  // namespace wren::ui
