// A layout and its binary twin build the same screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/wren/layout-readers/LayoutFixture.h"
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
#include "wren/ui/TextField.h"

namespace wren::ui {
namespace {

using test::encodeBinaryLayout;
using test::layoutText;

// Every kind with its keys given, so that neither form falls back on a default of its
// own (where the forms differ, a test of its own says so). Resource objects list path,
// plist and type in the binary form's order.
const char* const kTree = R"({"classname":"Panel","options":{"name":"root","tag":1,"colorType":2,
  "bgColorR":10,"bgColorG":20,"bgColorB":30,"bgStartColorR":40,"bgStartColorG":50,"bgStartColorB":60,
  "bgEndColorR":70,"bgEndColorG":80,"bgEndColorB":90,"bgColorOpacity":200,"vectorX":0.5,"vectorY":-1,
  "layoutType":0,"clipAble":true,"backGroundScale9Enable":true,"capInsetsX":1,"capInsetsY":2,"capInsetsWidth":3,
  "capInsetsHeight":4,"backGroundImageData":{"path":"bg.png","plist":"","resourceType":0},"opacity":250,
  "colorR":200,"colorG":210,"colorB":220},
 "children":[
  {"classname":"ImageView","options":{"tag":5,"touchAble":false,"name":"image","actiontag":3,"x":12.5,"y":-4,"ZOrder":2,"rotation":30,
    "scaleX":1.5,"scaleY":0.5,"anchorPointX":0,"anchorPointY":1,"flipY":true,"visible":true,
    "scale9Enable":true,"scale9Width":40,"scale9Height":30,"width":40,"height":30,"capInsetsX":1,"capInsetsY":1,
    "capInsetsWidth":2,"capInsetsHeight":2,"fileNameData":{"path":"img.png","plist":"","resourceType":0},
    "layoutParameter":{"type":1,"gravity":2,"marginLeft":1,"marginTop":2,"marginRight":3,"marginDown":4}}},
  {"classname":"Button","options":{"tag":5,"touchAble":false,"name":"button","x":100,"y":50,"scale9Enable":true,"scale9Width":60,
    "scale9Height":20,"capInsetsX":1,"capInsetsY":1,"capInsetsWidth":1,"capInsetsHeight":1,
    "normalData":{"path":"img.png","plist":"","resourceType":0},
    "pressedData":{"path":"bar.png","plist":"","resourceType":0},"text":"Go","textColorR":1,"textColorG":2,
    "textColorB":3,"fontSize":18,"fontName":"Sans","anchorPointX":0.5,"anchorPointY":0.5},
   "children":[{"classname":"ImageView","options":{"tag":5,"touchAble":false,"name":"on_button","x":10,"y":10,
     "fileNameData":{"path":"img.png","plist":"","resourceType":0}}}]},
  {"classname":"CheckBox","options":{"tag":5,"touchAble":false,"name":"box","x":5,"y":6,
    "backGroundBoxData":{"path":"img.png","plist":"","resourceType":0},
    "frontCrossData":{"path":"bar.png","plist":"","resourceType":0}}},
  {"classname":"Slider","options":{"tag":5,"touchAble":false,"name":"slider","scale9Enable":true,"length":150,"percent":40,"width":150,
    "height":20,"barFileNameData":{"path":"bar.png","plist":"","resourceType":0},
    "ballNormalData":{"path":"img.png","plist":"","resourceType":0}}},
  {"classname":"LoadingBar","options":{"tag":5,"touchAble":false,"name":"bar","ignoreSize":true,"direction":1,"percent":25,
    "textureData":{"path":"bar.png","plist":"","resourceType":0}}},
  {"classname":"Label","options":{"tag":5,"touchAble":false,"name":"text","text":"hello","fontSize":24,"touchScaleEnable":true,
    "areaWidth":200,"areaHeight":40,"hAlignment":1,"vAlignment":2,"colorR":9}},
  {"classname":"Panel","options":{"tag":5,"touchAble":false,"name":"inner","width":100,"height":80,"sizeType":1,"sizePercentX":0.5,
    "sizePercentY":0.25,"positionType":1,"positionPercentX":0.1,"positionPercentY":0.2,"colorType":1,
    "bgColorR":1,"bgColorG":2,"bgColorB":3,"bgStartColorR":4,"bgStartColorG":5,"bgStartColorB":6,
    "bgEndColorR":7,"bgEndColorG":8,"bgEndColorB":9,"bgColorOpacity":10,"vectorX":0,"vectorY":-0.5,"layoutType":1,
    "layoutParameter":{"type":2,"relativeName":"r","relativeToName":"image","align":4}}},
  {"classname":"TextField","options":{"tag":5,"touchAble":false,"name":"field","placeHolder":"type here",
    "text":"abc","fontSize":22,"fontName":"Sans","touchSizeWidth":50,"touchSizeHeight":20,"maxLengthEnable":true,
    "maxLength":5,"passwordEnable":true,"passwordStyleText":"#"}},
  {"classname":"ScrollView","options":{"tag":5,"touchAble":false,"name":"scroll","width":100,"height":100,
    "innerWidth":300,"innerHeight":100,"direction":2,"bounceEnable":true,"colorType":0,"bgColorR":1,"bgColorG":1,
    "bgColorB":1,"bgStartColorR":1,"bgStartColorG":1,"bgStartColorB":1,"bgEndColorR":1,"bgEndColorG":1,
    "bgEndColorB":1,"bgColorOpacity":1,"vectorX":0,"vectorY":0,"clipAble":true},
   "children":[{"classname":"ImageView","options":{"tag":5,"touchAble":false,"name":"in_scroll",
     "fileNameData":{"path":"img.png","plist":"","resourceType":0}}}]},
  {"classname":"ListView","options":{"tag":5,"touchAble":false,"name":"list","width":100,"height":100,"clipAble":false,
    "innerWidth":100,"innerHeight":100,"direction":1,"gravity":2,"itemMargin":3,"colorType":0,"bgColorR":1,
    "bgColorG":1,"bgColorB":1,"bgStartColorR":1,"bgStartColorG":1,"bgStartColorB":1,"bgEndColorR":1,
    "bgEndColorG":1,"bgEndColorB":1,"bgColorOpacity":1,"vectorX":0,"vectorY":0},
   "children":[{"classname":"Button","options":{"tag":5,"touchAble":false,"name":"item","fontSize":12,"fontName":"Sans"}}]},
  {"classname":"PageView","options":{"tag":5,"touchAble":false,"name":"pages","width":100,"height":100,"clipAble":false,
    "colorType":0,"bgColorR":1,"bgColorG":1,"bgColorB":1,"bgStartColorR":1,"bgStartColorG":1,"bgStartColorB":1,
    "bgEndColorR":1,"bgEndColorG":1,"bgEndColorB":1,"bgColorOpacity":1,"vectorX":0,"vectorY":0},
   "children":[{"classname":"Panel","options":{"tag":5,"touchAble":false,"name":"page","colorType":0,
     "bgColorR":1,"bgColorG":1,"bgColorB":1,"bgStartColorR":1,"bgStartColorG":1,"bgStartColorB":1,"bgEndColorR":1,
     "bgEndColorG":1,"bgEndColorB":1,"bgColorOpacity":1,"vectorX":0,"vectorY":0}}]}
 ]})";

// Turns a widget and the widgets below it into text, one line for each, so that two trees can be
// compared as strings and a mismatch shows in the test output. A property that is not printed here
// is not compared, so a new layout key needs a new entry.
std::string describe(Widget* w) {
    std::ostringstream out;
    // The helpers end with a space so that neighbouring values stay apart. Floats use the stream's
    // default of six significant digits, so a smaller rounding difference between two trees does
    // not show.
    auto size = [&](Size s) { out << s.width << "x" << s.height << " "; };
    auto vec = [&](Vec2 v) { out << "(" << v.x << "," << v.y << ") "; };
    // The int casts make the channels print as numbers; as single bytes they would print as
    // characters. A colour of 10, 20, 30 becomes "#10.20.30".
    auto colour = [&](Color3B c) { out << "#" << int(c.r) << "." << int(c.g) << "." << int(c.b) << " "; };
    out << w->getDescription() << " " << w->getName() << " tag " << w->getTag() << " act " << w->getActionTag() << " ";
    size(w->getContentSize());
    vec(w->getPosition());
    vec(w->getAnchorPoint());
    out << "scale " << w->getScaleX() << "," << w->getScaleY() << " rot " << w->getRotation() << " z "
        << w->getLocalZOrder() << " vis " << w->isVisible() << " touch " << w->isTouchEnabled() << " flip "
        << w->isFlippedX() << w->isFlippedY() << " ";
    colour(w->getColor());
    out << "op " << int(w->getOpacity()) << " renderer ";
    // Printed besides the content size because the two can differ. BothFormsBuildTheSameTree looks
    // for this entry to see that an image was really loaded.
    size(w->getVirtualRendererSize());
    // A widget without a layout parameter prints nothing here, so a tree that lacks one where the
    // other has it differs in its text. The scoped enums need the int casts to be streamed at all.
    if (LayoutParameter* p = w->getLayoutParameter()) {
        const Margin& m = p->getMargin();
        out << "param " << int(p->getLayoutType()) << " margin " << m.left << "," << m.top << "," << m.right << ","
            << m.bottom << " ";
        if (auto* l = dynamic_cast<LinearLayoutParameter*>(p)) out << "gravity " << int(l->getGravity()) << " ";
        // Relative parameters are told apart by their names and alignment; the slashes keep an
        // empty name visible as an empty place.
        if (auto* r = dynamic_cast<RelativeLayoutParameter*>(p)) {
            out << "rel " << r->getRelativeName() << "/" << r->getRelativeToWidgetName() << "/" << int(r->getAlign())
                << " ";
        }
    }
    // From here on the casts are separate ifs and not an else chain, so a widget whose class
    // derives from several of these types prints the section of each one.
    if (auto* p = dynamic_cast<Layout*>(w)) {
        out << "bg " << int(p->getBackGroundColorType()) << " ";
        colour(p->getBackGroundColor());
        colour(p->getBackGroundStartColor());
        colour(p->getBackGroundEndColor());
        out << "bgop " << int(p->getBackGroundColorOpacity()) << " ";
        vec(p->getBackGroundColorVector());
        out << "type " << int(p->getLayoutType()) << " clip " << p->isClippingEnabled() << " s9 "
            << p->isBackGroundImageScale9Enabled() << " ";
        // The texture size shows whether the background image was found, which the scale 9 flag
        // and the insets alone would not tell. In kTree only the root names one.
        size(p->getBackGroundImageTextureSize());
        const Rect& r = p->getBackGroundImageCapInsets();
        out << "insets " << r.origin.x << "," << r.origin.y << "," << r.size.width << "," << r.size.height << " ";
    }
    if (auto* i = dynamic_cast<ImageView*>(w)) {
        const Rect& r = i->getCapInsets();
        out << "s9 " << i->isScale9Enabled() << " insets " << r.origin.x << "," << r.origin.y << "," << r.size.width
            << "," << r.size.height << " ";
    }
    // The title is printed with its font and colour even when the layout gives no text, as for
    // "item" in kTree, so defaults are compared as well.
    if (auto* b = dynamic_cast<Button*>(w)) {
        out << "title " << b->getTitleText() << " " << b->getTitleFontSize() << " " << b->getTitleFontName() << " ";
        colour(b->getTitleColor());
        out << "s9 " << b->isScale9Enabled() << " ";
    }
    if (auto* s = dynamic_cast<Slider*>(w)) out << "percent " << s->getPercent() << " ";
    // The inner size is separate from the content size printed above: "scroll" in kTree is 100
    // wide with an inner width of 300.
    if (auto* v = dynamic_cast<ScrollView*>(w)) {
        out << "scroll " << int(v->getDirection()) << " bounce " << v->isBounceEnabled() << " inner ";
        size(v->getInnerContainerSize());
    }
    // The item count comes from the list's own record of its items, so a child that was added
    // without becoming an item shows as a difference.
    if (auto* l = dynamic_cast<ListView*>(w)) {
        out << "gravity " << int(l->getGravity()) << " margin " << l->getItemsMargin() << " items " << l->getItems().size()
            << " ";
    }
    if (auto* p = dynamic_cast<PageView*>(w)) out << "pages " << p->getPages().size() << " ";
    // Bars separate the free texts, so that a text moved from one field to another can't give the
    // same line. Flags stand directly before their value: a set flag with a maximum length of 5
    // prints as "15".
    if (auto* f = dynamic_cast<TextField*>(w)) {
        out << "field " << f->getText() << "|" << f->getPlaceHolder() << "|" << f->getFontSize() << "|"
            << f->getFontName() << "|" << f->isMaxLengthEnabled() << f->getMaxLength() << "|" << f->isPasswordEnabled()
            << f->getPasswordStyleText() << " ";
        size(f->getTouchSize());
    }
    if (auto* l = dynamic_cast<LoadingBar*>(w)) out << "percent " << l->getPercent() << " dir " << int(l->getDirection()) << " ";
    if (auto* t = dynamic_cast<Text*>(w)) {
        out << "string " << t->getString() << " " << t->getFontSize() << " ";
        size(t->getTextAreaSize());
        // The alignments print as two digits, horizontal first, so 1 and 2 give "12".
        out << int(t->getTextHorizontalAlignment()) << int(t->getTextVerticalAlignment()) << " zoom "
            << t->isTouchScaleChangeEnabled() << " ";
    }
    out << "\n";
    // Children are taken in the order the node holds them, so trees with the same widgets in
    // another order do not match. A child that is not a widget is passed over.
    for (Node* child : w->getChildren()) {
        if (auto* c = dynamic_cast<Widget*>(child)) out << "  " << describe(c);
    }
    return out.str();
}

class BinaryTwinsTest : public test::LayoutTest {
protected:
    // A skip in the base SetUp returns only from that function, so it has to be asked for here
    // before any image is made.
    void SetUp() override {
        test::LayoutTest::SetUp();
        if (IsSkipped()) return;
        // The three images differ in size as well as colour, so a mixed-up path shows in the sizes
        // that describe prints. The tests below rely on 30x20 for img.png and on 12x12 for bg.png.
        image("ui/twin/img.png", 30, 20, Color4B(255, 0, 0, 255));
        image("ui/twin/bar.png", 120, 10, Color4B(0, 255, 0, 255));
        image("ui/twin/bg.png", 12, 12, Color4B(0, 0, 255, 255));
    }
};

TEST_F(BinaryTwinsTest, BothFormsBuildTheSameTree) {
    const std::string text = layoutText(kTree);
    // All three widgets come from the same text, with the JSON form as the reference. The last
    // argument of the third load asks for compression.
    Widget* fromJson = loadJson("ui/twin/layout.ejson", text);
    Widget* stored = loadBinary("ui/twin/stored.lbin", text);
    Widget* compressed = loadBinary("ui/twin/compressed.lbin", text, true);
    // describe uses its widget without a null check, so a failed load has to stop the test here.
    ASSERT_NE(fromJson, nullptr);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(compressed, nullptr);
    const std::string expected = describe(fromJson);
    EXPECT_EQ(describe(stored), expected);
    EXPECT_EQ(describe(compressed), expected);
    // The tree really has what the description compares.
    EXPECT_NE(expected.find("on_button"), std::string::npos);
    // Two trees that both lost their images or children would still be equal, so these checks look
    // for real content: the 30x20 size of img.png, the text of the label, and the single list item
    // and page. "on_button" also proves that describe went below the first level of children.
    EXPECT_NE(expected.find("renderer 30x20"), std::string::npos);
    EXPECT_NE(expected.find("string hello"), std::string::npos);
    EXPECT_NE(expected.find("items 1"), std::string::npos);
    EXPECT_NE(expected.find("pages 1"), std::string::npos);
}

TEST_F(BinaryTwinsTest, BinarySheetsLoadAsWritten) {
    // The frame is looked up by the name "tile.png"; no image was written under that name, so the
    // size expected below can't come from a loose file.
    sheet("ui/twin/sheet.plist", "tile.png", 12, "bg.png");
    // The sheet's name is bundle-relative, not relative to the layout's folder.
    const std::string tree = R"({"classname":"ImageView","options":{"fileNameData":{"path":"tile.png","plist":"",
        "resourceType":1}}})";
    // The last argument is spliced into the layout's JSON object, which is why it ends with a
    // comma. It lists the sheet under "textures", and resourceType 1 in the tree makes the path a
    // frame name and not a file.
    Widget* image = loadBinary("ui/twin/sheets.lbin", layoutText(tree, "1.2.0.0", R"("textures":["ui/twin/sheet.plist"],)"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), Size(12, 12));
    // The frame must also be in the shared cache under its plain name, without the folder of the
    // layout or of the sheet.
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("tile.png"), nullptr);
}

TEST_F(BinaryTwinsTest, DamagedFilesGiveNoTree) {
    const std::string text = layoutText(kTree);
    const std::string good = encodeBinaryLayout(text, {.compress = true});
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Byte 64 is the lowest byte of the raw body size. Adding one makes it disagree with what the
    // stream inflates to, and even a wrap from 0xFF to 0 leaves a wrong size.
    std::string wrongSize = good;
    wrongSize[64] = char(wrongSize[64] + 1);
    // The first four entries damage the container itself. The last three are well-formed files
    // whose content is refused: the version is missing or too old, or the tree is an array where
    // an object is needed.
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 88)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"wrong raw size", wrongSize},
        {"no version", encodeBinaryLayout(std::string(R"({"widgetTree":{"classname":"Panel"}})"))},
        {"old version", encodeBinaryLayout(layoutText(kTree, "0.2.4.0"))},
        {"tree not an object", encodeBinaryLayout(std::string(R"({"version":"1.2.0.0","widgetTree":[1]})"))},
    };
    for (const auto& c : cases) {
        // Every case writes over the same path just before it is read, so a round depends on its
        // own bytes and not on the file of the round before.
        put("ui/twin/damaged.lbin", c.bytes);
        // The reader is called directly here, since a null widget is the expected result and the
        // case name should appear in the failure.
        EXPECT_EQ(wrenkit::GUIReader::getInstance()->createWidgetFromBinaryFile("ui/twin/damaged.lbin"), nullptr)
            << c.name;
    }
}

}  // namespace
}  // namespace wren::ui
