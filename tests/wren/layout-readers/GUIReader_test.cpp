/*
 * Turns layout descriptions into widgets and checks the result at each step. The first two tests
 * take single steps on their own: version text to a number, a class name from a file to a widget
 * class, and that to a reader. The later tests write a layout and its images into the fixture's
 * temporary bundle, load it by a name relative to that bundle, then look widgets up by name.
 * GUIReader is one shared instance that keeps the folder of the last load, so the folder checks
 * come right after the load they belong to.
 */
#include "wren/layout-readers/GUIReader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/wren/layout-readers/LayoutFixture.h"
#include "wren/base/ObjectFactory.h"
#include "wren/layout-readers/ButtonReader.h"
#include "wren/layout-readers/LayoutReader.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/ScrollView.h"

namespace wrenkit {
namespace {

using wren::Size;
using wren::Vec2;
using wren::test::layoutText;
using wren::ui::Widget;

TEST(GUIReaderTest, VersionNumbers) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"1.2.0.0", 1200}, {"0.2.5.0", 250}, {"0.2.4.0", 240}, {"0.3.0.0", 300},
        {"1.10.0.0", 2000},  // parts are not single digits
        {"1.2.0", 0},        // shorter than 7
        {"", 0},         {nullptr, 0},
        {"1.2.3.4.5", 1234},  // d ends at a further "."
        {"1234567", 1234567000}, {"abcdefg", 0},
        {"99999999999.0.0.0", 2147483647},  // out of range: clamped, not undefined
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GUIReader::getInstance()->getVersionInteger(c.text), c.expected) << (c.text ? c.text : "null");
    }
}

TEST(GUIReaderTest, ClassNamesReadersAndTheFactory) {
    GUIReader* gui = GUIReader::getInstance();
    struct Case {
        const char* file;
        const char* mapped;
    };
    const Case names[] = {{"Panel", "Layout"}, {"TextArea", "Text"}, {"TextButton", "Button"}, {"Label", "Text"},
                          {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"}, {"DragPanel", "DragPanel"},
                          {"Button", "Button"}};
    // A name without an entry in the mapping comes back unchanged, as "DragPanel" and "Button" do.
    for (const auto& c : names) EXPECT_EQ(GUIReader::mapLegacyClassName(c.file), c.mapped) << c.file;
    // The reader's name is built from the mapped class, not from the name in the file: "Panel"
    // becomes "Layout", then "LayoutReader".
    EXPECT_EQ(GUIReader::getReaderNameForClass("Panel"), "LayoutReader");

    wren::ObjectFactory* factory = wren::ObjectFactory::getInstance();
    // Asking the factory for a reader twice gives the same object, while widgets are made anew for
    // each request, which the comparison of one and two checks.
    EXPECT_EQ(factory->createObject("ButtonReader"), factory->createObject("ButtonReader"));
    EXPECT_EQ(gui->createReaderByName("ButtonReader"), ButtonReader::getInstance());
    EXPECT_EQ(gui->createReaderByName("Button"), nullptr) << "a widget is no reader";
    Widget* one = gui->createWidgetByClassName("Button");
    Widget* two = gui->createWidgetByClassName("TextButton");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_NE(dynamic_cast<wren::ui::Button*>(two), nullptr);
    // "ButtonReader" is known to the same factory but is no widget, so it is refused here just as
    // "Button" is refused as a reader.
    for (const char* none : {"Widget", "RichText", "", "DragPanel", "ButtonReader"}) {
        EXPECT_EQ(gui->createWidgetByClassName(none), nullptr) << none;
    }
    EXPECT_EQ(GUIReader::getReaderNameForWidget(nullptr), "");
    EXPECT_EQ(GUIReader::getReaderNameForWidget(one), "ButtonReader");
    EXPECT_EQ(GUIReader::getReaderNameForWidget(wren::ui::Layout::create()), "LayoutReader");
    // A bare widget matches none of the more specific classes and gets the general reader.
    EXPECT_EQ(GUIReader::getReaderNameForWidget(Widget::create()), "WidgetReader");
    // A list view is read as a list view, not as the scroll view it also is.
    EXPECT_EQ(GUIReader::getReaderNameForWidget(wren::ui::ListView::create()), "ListViewReader");
    EXPECT_EQ(GUIReader::getReaderNameForWidget(wren::ui::ScrollView::create()), "ScrollViewReader");
    // This test has no fixture to drain the pool, so the widgets made above are let go here. It
    // has to stay last, since one and two may not be used afterwards.
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Gives the file tests a suite name of their own: GoogleTest does not let TEST and TEST_F share
// one suite.
class GUIReaderFileTest : public wren::test::LayoutTest {};

TEST_F(GUIReaderFileTest, TreeOfAScreen) {
    // The image has to be in the bundle before the layout is loaded. The layout names it
    // "image/a.png", relative to its own folder "ui/main/".
    image("ui/main/image/a.png", 40, 20, wren::Color4B(255, 0, 0, 255));
    const std::string tree = R"({"classname":"Panel","options":{"name":"root"},"children":[
        {"classname":"Button","options":{"name":"btn_ok","x":100,"y":50,
            "normalData":{"resourceType":0,"path":"image/a.png"}},"children":[]},
        {"classname":"Button","options":{"name":"holder","width":100,"height":40,"ignoreSize":false,
            "anchorPointX":0.5,"anchorPointY":0.5},
         "children":[{"classname":"Panel","options":{"name":"under_button","x":10,"y":10}}]},
        {"classname":"Panel","options":{"name":"holder_panel"},
         "children":[{"classname":"Panel","options":{"name":"under_panel","x":10,"y":10}}]},
        {"classname":"DragPanel","options":{"name":"drag"},
         "children":[{"classname":"Panel","options":{"name":"lost"}}]}
    ]})";
    Widget* root = loadJson("ui/main/main.ejson", layoutText(tree));
    ASSERT_NE(root, nullptr);
    // The folder keeps its trailing slash, so an image path can be appended to it directly.
    EXPECT_EQ(GUIReader::getInstance()->getFilePath(), "ui/main/");
    EXPECT_NE(dynamic_cast<wren::ui::Layout*>(root), nullptr);
    EXPECT_EQ(root->getContentSize(), Size(960, 640)) << "a size-0 root takes the design size";

    auto* ok = dynamic_cast<wren::ui::Button*>(wren::ui::findWidgetByName(root, "btn_ok"));
    ASSERT_NE(ok, nullptr);
    // Without this check the next comparison would also pass when neither side has a texture, as
    // null equals null.
    ASSERT_NE(textureNamed("ui/main/image/a.png"), nullptr);
    EXPECT_EQ(textureOf(ok->getNormalRenderer()), textureNamed("ui/main/image/a.png"));
    // The layout gives this button no size, so it takes that of its 40 by 20 image.
    EXPECT_EQ(ok->getContentSize(), Size(40, 20));

    // A child of a button is placed from the button's anchor point, and the offset is added on
    // loading: 10 + 0.5 * 100 = 60 and 10 + 0.5 * 40 = 30. The same child under a panel stays at
    // (10, 10).
    EXPECT_EQ(wren::ui::findWidgetByName(root, "under_button")->getPosition(), Vec2(60, 30));
    EXPECT_EQ(wren::ui::findWidgetByName(root, "under_panel")->getPosition(), Vec2(10, 10));
    // A child whose class gives no widget is left out with everything below it, and its siblings
    // still load.
    EXPECT_EQ(wren::ui::findWidgetByName(root, "drag"), nullptr);
    EXPECT_EQ(wren::ui::findWidgetByName(root, "lost"), nullptr);
    // The file lists four children; the "DragPanel" one is dropped.
    EXPECT_EQ(root->getChildrenCount(), 3);

    // Each load reads the file again and builds a tree of its own.
    Widget* again = GUIReader::getInstance()->createWidgetFromJsonFile("ui/main/main.ejson");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, root);
    EXPECT_NE(wren::ui::findWidgetByName(again, "btn_ok"), ok);
}

TEST_F(GUIReaderFileTest, RootSizeAndFolders) {
    // A root of its own size keeps it; a file without a folder looks its images up bare.
    image("a.png", 8, 8, wren::Color4B(0, 255, 0, 255));
    Widget* root = loadJson("main.ejson", layoutText(R"({"classname":"Panel","options":{"width":300,"height":200},
        "children":[{"classname":"ImageView","options":{"name":"img","fileNameData":{"path":"a.png"}}}]})"));
    ASSERT_NE(root, nullptr);
    // Each load replaces the stored folder, here with an empty one, so "a.png" is looked up as
    // written.
    EXPECT_EQ(GUIReader::getInstance()->getFilePath(), "");
    EXPECT_EQ(root->getContentSize(), Size(300, 200));
    auto* img = static_cast<wren::ui::ImageView*>(wren::ui::findWidgetByName(root, "img"));
    EXPECT_EQ(textureOf(img->getVirtualRenderer()), textureNamed("a.png"));

    // A root that is not a panel is not resized.
    Widget* button = loadJson("b.ejson", layoutText(R"({"classname":"Button","options":{}})"));
    ASSERT_NE(button, nullptr);
    // The design size of 960 by 640 is in this file too, but it applies to panels alone. A button
    // with neither image nor size stays empty.
    EXPECT_EQ(button->getContentSize(), Size(0, 0));
}

// A load gives a whole tree or null. An unknown class at the root therefore fails the load, unlike
// one further down, which costs just its own branch.
TEST_F(GUIReaderFileTest, FilesThatGiveNoTree) {
    GUIReader* gui = GUIReader::getInstance();
    EXPECT_EQ(gui->createWidgetFromJsonFile("missing.ejson"), nullptr);
    // Both objects are left unclosed. The root's class could be read, yet no partial tree comes
    // back.
    EXPECT_EQ(loadJson("broken.ejson", R"({"version":"1.2.0.0","widgetTree":{"classname":"Panel")"), nullptr);
    EXPECT_EQ(loadJson("empty.ejson", ""), nullptr);
    EXPECT_EQ(loadJson("noclass.ejson", layoutText(R"({"options":{}})")), nullptr);
    EXPECT_EQ(loadJson("unknown.ejson", layoutText(R"({"classname":"Nothing"})")), nullptr);
    EXPECT_EQ(gui->createWidgetFromJsonFile(nullptr), nullptr);
}

}  // namespace
}  // namespace wrenkit
