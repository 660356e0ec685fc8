// The screen check on small widget trees: a window that keeps every rule, then the same
// window with one fault each, and the list of known faults it is compared with.
#include "tests/support/ScreenCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "tests/support/KnownScreenFaults.h"
#include "tests/support/TempDir.h"
#include "tests/wren/ui/WidgetFixture.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/text/Label.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextField.h"

namespace {

using wren::Size;
using wren::Vec2;
using wren::ui::Widget;

// The game's floating tips go by their class's name.
class Tips : public wren::ui::Widget {};

// Gives each test one small window that breaks no rule, built from helpers that name every widget.
// The names matter because a fault's key is made of the screen, the rule and the widget's path by
// names, such as "window text-fit card/note". A test adds something to the window, then has
// faultsOf() draw the scene and read back the keys. Moving or resizing a widget of the window can
// put it under something a row adds and change that row's faults.
class ScreenCheckTest : public wren::test::WidgetTest {
protected:
    void SetUp() override {
        // The base fixture comes first: it may skip the test, and a skip inside it only leaves its
        // own SetUp(). Without the IsSkipped() check after it this function would run on and write
        // and load pictures for a test that is not going to run.
        wren::test::WidgetTest::SetUp();
        if (IsSkipped()) return;
        // A sheet with the one picture the window's widgets name.
        wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(writeSheet("pictures", {"badge.png"}, 0, Size(16, 16)));
        // A button's pictures: flat white, and blue with a white cross drawn on it.
        white_ = writeImage("white.png", 32, 32, wren::Color4B(255, 255, 255, 255));
        // The cross is two white bars 4 pixels thick on a 32 by 32 blue ground: one covers 14 to
        // 18 across and 4 to 28 up, the other the same turned on its side. It is the same upside
        // down, so the direction in which rows are written does not matter. The two colours are
        // what set this picture apart from white.png for the rule about unlabelled buttons.
        wren::test::Pixels cross(32, 32);
        cross.fill(0, 0, 32, 32, wren::Color4B(40, 70, 160, 255));
        cross.fill(14, 4, 4, 24, wren::Color4B(255, 255, 255, 255));
        cross.fill(4, 14, 24, 4, wren::Color4B(255, 255, 255, 255));
        symbol_ = writeImage("cross.png", cross);
    }

    // A button of a picture file; its title as given.
    static wren::ui::Button* pictureButton(Widget* parent, const char* name, Vec2 centre, const std::string& picture,
                                           const char* title, Size size = Size(64, 64)) {
        // The button gets its size twice: once in button(), and again after its picture is loaded,
        // so that it ends at the size the test asked for and not at the picture's 32 by 32. The
        // picture is a file path (LOCAL), unlike image(), which takes the name of a frame in a
        // loaded sheet.
        wren::ui::Button* b = button(parent, name, centre, size, title);
        b->loadTextureNormal(picture, Widget::TextureResType::LOCAL);
        b->ignoreContentAdaptWithSize(false);
        b->setContentSize(size);
        return b;
    }

    // The size is fixed by turning off the fit to content before it is set; the rows count on
    // exact edges to make two buttons overlap or just miss. A button made here has no picture at
    // all, only its title at size 20, which need not fit: "Campaign of the north" on a button 60
    // wide is one of the faults.
    static wren::ui::Button* button(Widget* parent, const char* name, Vec2 centre, Size size, const char* title) {
        auto* b = wren::ui::Button::create();
        b->setName(name);
        b->ignoreContentAdaptWithSize(false);
        b->setContentSize(size);
        b->setPosition(centre);
        b->setTitleFontSize(20);
        b->setTitleText(title);
        b->setTouchEnabled(true);
        parent->addChild(b);
        return b;
    }
    // The text is left to take its size from its words at font size 18, centred on the given
    // point. A row that wants a text cut by its own box has to turn that off first, as "desc"
    // does.
    static wren::ui::Text* text(Widget* parent, const char* name, Vec2 centre, const std::string& shown) {
        auto* t = wren::ui::Text::create(shown, "Helvetica", 18);
        t->setName(name);
        t->setPosition(centre);
        parent->addChild(t);
        return t;
    }
    // Unlike the other helpers this one places the panel by its lower left corner, and its parent
    // may be null. The panel then belongs to no tree until the caller adds it, as window() adds
    // its own to the scene and the list's rows go in through pushBackItem(). A size of zero is
    // allowed and makes a bare holder for its children.
    static wren::ui::Layout* panel(Widget* parent, const char* name, Vec2 origin, Size size) {
        auto* p = wren::ui::Layout::create();
        p->setName(name);
        p->setContentSize(size);
        p->setPosition(origin);
        if (parent) parent->addChild(p);
        return p;
    }
    // The picture is looked up by its frame name in the sheets loaded so far (PLIST), so a name no
    // sheet holds, such as "nowhere.png", is how a row makes a missing picture. The widget is 32
    // by 32 whatever the frame's size; rows that need a bar, a menu or a block set another size
    // afterwards.
    static wren::ui::ImageView* image(Widget* parent, const char* name, Vec2 centre, const char* picture) {
        auto* i = wren::ui::ImageView::create();
        i->setName(name);
        i->loadTexture(picture, Widget::TextureResType::PLIST);
        i->ignoreContentAdaptWithSize(false);
        i->setContentSize(Size(32, 32));
        i->setPosition(centre);
        parent->addChild(i);
        return i;
    }

    // A window that keeps every rule: a title, a close button in its corner, two
    // buttons side by side on a touchable panel, a badge, a hidden text with no words,
    // a text inside its card.
    wren::ui::Layout* window() {
        // The window stands in the middle of the 1136 by 640 screen: (1136 - 800) / 2 = 168 and
        // (640 - 500) / 2 = 70. Add these two to turn a place in the window into a place on the
        // screen: the title at (400, 470) is at (568, 540) there, which is where the rows that lay
        // a tip or a popup straight on the scene aim.
        wren::ui::Layout* w = panel(nullptr, "window", Vec2(168, 70), Size(800, 500));
        w->setTouchEnabled(true);
        scene_->addChild(w);
        text(w, "title", Vec2(400, 470), "Shop");
        auto* close = button(w, "close", Vec2(770, 470), Size(50, 50), "X");
        close->setTag(-1);
        // Buy covers 200 to 300 across and Sell 350 to 450, both 80 to 120 up. Several rows are
        // built on these edges. Gift, 100 wide and centred at 320, covers 270 to 370 and so takes
        // 30 of Buy and 20 of Sell. A banner at height 110 and 30 high hides 95 to 120 of both,
        // while the badge on Buy's corner hides only 20 by 12 of it and is no fault.
        button(w, "buy", Vec2(250, 100), Size(100, 40), "Buy");
        button(w, "sell", Vec2(400, 100), Size(100, 40), "Sell");
        image(w, "badge", Vec2(600, 100), "badge.png");
        // The hint has no words but is hidden, so it breaks no rule; the same empty text left
        // visible is the fault "text-empty" of a row below. Showing it here would add that fault
        // to every row.
        text(w, "hint", Vec2(400, 300), "")->setVisible(false);
        wren::ui::Layout* card = panel(w, "card", Vec2(80, 200), Size(200, 60));
        card->setBackGroundColorType(wren::ui::Layout::BackGroundColorType::SOLID);
        card->setBackGroundColor(wren::Color3B(40, 40, 60));
        text(card, "price", Vec2(100, 30), "12 gems");
        // A button that shows what it does by its picture alone.
        pictureButton(w, "mail", Vec2(700, 300), symbol_, "");
        return w;
    }

    // Paths of the two button pictures, written by SetUp() and handed to loadTextureNormal() as
    // LOCAL files. They are still empty if SetUp() left early on a skip.
    std::string white_;
    std::string symbol_;

    // The scene is drawn before it is checked, so that the check reads the tree after the row's
    // latest changes, both on the first pass and after a mend. The rectangle is the whole screen
    // the scene is judged against. The keys go into a set: their order does not matter, and two
    // faults with the same key count as one.
    std::set<std::string> faultsOf(skyfort::test::ScreenCheck& check) {
        renderScene();
        std::set<std::string> keys;
        for (const skyfort::test::ScreenFault& fault : check.check(scene_, wren::Rect(0, 0, 1136, 640))) {
            keys.insert(fault.key());
        }
        return keys;
    }
};

// Every row starts from an empty scene and a new window, adds one thing, and compares the whole
// set of keys with the expected one, so a fault too many fails the row just as a missing one does.
// A row with a mend is then checked again on the same tree and must come out empty. That second
// pass shows that the rule turns on the one property the mend changes, such as a height, an
// opacity or a visibility.
TEST_F(ScreenCheckTest, FindsEachFaultOnceAndNothingOnACleanWindow) {
    // One case of the table. The expected keys name a pair of widgets in alphabetical order, not
    // in the order they were added: Gift is added after Sell, yet the key reads "gift & sell".
    // What lies over a widget is named after "under"; when it belongs to another screen, that
    // screen's name comes into it, as in "tips:line".
    struct Row {
        const char* fault;
        std::function<void(wren::ui::Layout* window)> add;
        std::set<std::string> expected;
        // The sample's mend of the fault, after which the window keeps every rule.
        std::function<void(wren::ui::Layout* window)> mend = nullptr;
    };
    // Lambdas that put something beside the window capture this for scene_, and those that only
    // add to the window use the static helpers and capture nothing. The rows marked "nothing" are
    // as important as the faults: each lies close to a faulty row and marks where the rule stops.
    const std::vector<Row> rows = {
        {"none", [](wren::ui::Layout*) {}, {}},
        {"a modal layer over the whole screen, the window's close under it: nothing",
         [this](wren::ui::Layout*) {
             // The modal takes touches over the whole screen but draws no background, so the
             // window's close button stays in sight and cannot be pressed. That is how a modal
             // works and must not be told as a covered close. Its OK button covers 518 to 618
             // across and 300 to 340 up on the screen, clear of the window's buttons.
             wren::ui::Layout* modal = panel(nullptr, "modal", Vec2(0, 0), Size(1136, 640));
             modal->setTouchEnabled(true);
             scene_->addChild(modal);
             button(modal, "ok", Vec2(568, 320), Size(100, 40), "OK");
         },
         {}},
        {"a modal layer whose own close button lies over the window's close: nothing",
         [this](wren::ui::Layout*) {
             // The holder has no size and the cover that fills the screen is its child, so the
             // modal has to be known by what the holder contains. On the screen the window's close
             // covers 913 to 963 across and 515 to 565 up, and the box's own covers 925 to 975 and
             // 520 to 570. They overlap, but this is neither an overlap nor a second close button,
             // as the cover parts them.
             wren::ui::Layout* box = panel(nullptr, "box", Vec2(0, 0), Size(0, 0));
             scene_->addChild(box);
             wren::ui::Layout* cover = panel(box, "cover", Vec2(0, 0), Size(1136, 640));
             cover->setTouchEnabled(true);
             cover->setBackGroundColorType(wren::ui::Layout::BackGroundColorType::SOLID);
             cover->setBackGroundColor(wren::Color3B(10, 10, 10));
             cover->setBackGroundColorOpacity(160);
             button(box, "box_close", Vec2(950, 545), Size(50, 50), "X")->setTag(-1);
         },
         {}},
        {"overlapping buttons",
         [](wren::ui::Layout* w) { button(w, "gift", Vec2(320, 110), Size(100, 40), "Gift"); },
         {"window overlap buy & gift", "window overlap gift & sell"}},
        {"a text wider than its card",
         [](wren::ui::Layout* w) {
             // The note is centred in a card 200 wide, so it runs out on both sides once it is
             // wider than that. The card does not clip it: the fault is that the words leave their
             // card, not that they are cut.
             text(static_cast<Widget*>(w->getChildByName("card")), "note", Vec2(100, 10),
                  "A note far too long for the card it stands on");
         },
         {"window text-fit card/note"}},
        {"a text whose own box cuts its lines",
         [](wren::ui::Layout* w) {
             // With the fit to content turned off, the text wraps at 120 and keeps a height of 24,
             // room for about one line at font size 18. The lines after it have nowhere to show.
             wren::ui::Text* t = text(w, "desc", Vec2(400, 380), "Three lines of words that wrap in a narrow box");
             t->ignoreContentAdaptWithSize(false);
             t->setContentSize(Size(120, 24));
         },
         {"window text-fit desc"}},
        {"a banner over the close button",
         [](wren::ui::Layout* w) { button(w, "banner", Vec2(700, 460), Size(150, 40), "Sale"); },
         {"window close-covered close under banner", "window overlap banner & close"}},
        {"a picture nobody provides",
         [](wren::ui::Layout* w) { image(w, "icon", Vec2(600, 300), "nowhere.png"); },
         {"window picture-missing icon = nowhere.png"}},
        {"a white square where a picture should be",
         [](wren::ui::Layout* w) {
             // The widget keeps its frame name and was given a real picture, so nothing is missed
             // at loading; only the sprite that draws it has lost its texture. This makes
             // "picture-blank" a different fault from "picture-missing", found on the widget as it
             // stands.
             wren::ui::ImageView* preview = image(w, "preview", Vec2(600, 300), "badge.png");
             static_cast<wren::Sprite*>(preview->getVirtualRenderer())->setTexture(static_cast<wren::Texture2D*>(nullptr));
         },
         {"window picture-blank preview"}},
        {"an untranslated text id",
         [](wren::ui::Layout* w) { text(w, "tab", Vec2(400, 200), "TID_SHOP_GEMS"); },
         {"window text-id tab"}},
        {"a format slot nobody filled",
         [](wren::ui::Layout* w) { text(w, "energy", Vec2(400, 200), "Energy %d/100"); },
         {"window text-id energy"}},
        {"a visible text with no words",
         [](wren::ui::Layout* w) { text(w, "name", Vec2(400, 200), ""); },
         {"window text-empty name"}},
        {"a text cut inside a UTF-8 sequence",
         [](wren::ui::Layout* w) { text(w, "name", Vec2(400, 200), "Jo\xE5\x90"); },
         {"window text-bytes name"}},
        {"a button's title wider than the button",
         [](wren::ui::Layout* w) { button(w, "campaign", Vec2(600, 200), Size(60, 40), "Campaign of the north"); },
         {"window text-fit campaign"}},
        {"a bar drawn over a stat label",
         [](wren::ui::Layout* w) {
             // The bar is added after the label and on the same point, so it is drawn over it. The
             // mend lowers it to 180, where its 16 of height ends at 188, under the label's
             // letters.
             text(w, "range", Vec2(400, 200), "Range 7");
             wren::ui::ImageView* bar = image(w, "bar", Vec2(400, 200), "badge.png");
             bar->setContentSize(Size(140, 16));
         },
         {"window text-covered range under bar"},
         // The bar under its label.
         [](wren::ui::Layout* w) { w->getChildByName("bar")->setPositionY(180); }},
        {"a menu its screen raised over the list it acts on",
         [](wren::ui::Layout* w) {
             // Two things together make this a menu and not a stray picture: it is raised by its z
             // order and it takes touches. The next row raises a square in the same way without
             // the touch, and that one is a fault. Its own text "Visit" is drawn with it and stays
             // readable.
             text(w, "member", Vec2(400, 200), "Rowan");
             wren::ui::ImageView* menu = image(w, "menu", Vec2(400, 200), "badge.png");
             menu->setContentSize(Size(140, 60));
             menu->setLocalZOrder(1);
             menu->setTouchEnabled(true);
             text(menu, "visit", Vec2(70, 30), "Visit");
         },
         {}},
        {"a colour square raised over a time, no menu (it takes no touch)",
         [](wren::ui::Layout* w) {
             text(w, "time", Vec2(400, 200), "4 min ago");
             wren::ui::ImageView* square = image(w, "square", Vec2(400, 200), "badge.png");
             square->setContentSize(Size(140, 30));
             square->setLocalZOrder(1);
         },
         {"window text-covered time under square"},
         // The square beside the time.
         [](wren::ui::Layout* w) { w->getChildByName("square")->setPositionY(240); }},
        {"a bar on its way over a label",
         [](wren::ui::Layout* w) {
             // The same bar over the same label as in the earlier row, but with a move under way
             // that ends 40 lower. What covers a text only in passing is not reported.
             text(w, "range", Vec2(400, 200), "Range 7");
             wren::ui::ImageView* bar = image(w, "bar", Vec2(400, 200), "badge.png");
             bar->setContentSize(Size(140, 16));
             bar->runAction(wren::MoveBy::create(1.0f, Vec2(0, -40)));
         },
         {}},
        {"a glow looping in place over a caption (it never comes to rest elsewhere)",
         [](wren::ui::Layout* w) {
             // An action is running here too, but it repeats for ever and scales to the size the
             // glow already has, so the caption never comes free. A running action alone is
             // therefore no excuse. The mend keeps the action and brings the opacity down to 40 of
             // 255.
             text(w, "go", Vec2(400, 200), "Attack!");
             wren::ui::ImageView* glow = image(w, "glow", Vec2(400, 200), "badge.png");
             glow->setContentSize(Size(140, 40));
             glow->runAction(wren::RepeatForever::create(wren::ScaleTo::create(0.5f, 1.0f)));
         },
         {"window text-covered go under glow"},
         // A faint glow, the caption showing through.
         [](wren::ui::Layout* w) { w->getChildByName("glow")->setOpacity(40); }},
        {"a tip laid beyond its lane over a window's title",
         [this](wren::ui::Layout*) {
             // The lane given to the check below reaches from 160 to 480 up the screen. The line
             // at 540 is above it and lies exactly on the window's title, 70 + 470. The mend moves
             // it to (348, 300), which is exactly on the card's price (168 + 80 + 100 and 70 + 200
             // + 30), yet inside the lane, where crossing a text is allowed.
             wren::ui::Layout* tips = panel(nullptr, "tips", Vec2(0, 0), Size(0, 0));
             scene_->addChild(tips);
             text(tips, "line", Vec2(568, 540), "Every builder is busy");
         },
         {"window text-covered title under tips:line"},
         // Laid in its lane, where it may cross the window's price for a moment.
         [this](wren::ui::Layout*) { scene_->getChildByName("tips")->getChildByName("line")->setPosition(Vec2(348, 300)); }},
        {"a tip laid beyond its lane over a button",
         [this](wren::ui::Layout* w) {
             // The button's middle is at 70 + 420 = 490 on the screen and the line is at 495,
             // again above the lane's end at 480. For a covered button the key names only the
             // screen on top, "tips", and not the line in it.
             pictureButton(w, "go", Vec2(400, 420), symbol_, "");
             wren::ui::Layout* tips = panel(nullptr, "tips", Vec2(0, 0), Size(0, 0));
             scene_->addChild(tips);
             text(tips, "line", Vec2(568, 495), "Confirm the current team first");
         },
         {"window button-covered go under tips"},
         // Laid in its lane, where it passes over what stands there for a moment.
         [this](wren::ui::Layout*) {
             scene_->getChildByName("tips")->getChildByName("line")->setPosition(Vec2(568, 300));
         }},
        {"a tip in its lane under a web page's view laid over everything: nothing",
         [this](wren::ui::Layout*) {
             // The page is a plain label and no widget, added to the scene after the tips and so
             // drawn over them. The line lies inside its lane at the same point as the page. A tip
             // hidden for a moment in this way is not a covered text.
             wren::ui::Layout* tips = panel(nullptr, "tips", Vec2(0, 0), Size(0, 0));
             scene_->addChild(tips);
             text(tips, "line", Vec2(860, 300), "Resources accepted");
             auto* page = wren::Label::createWithSystemFont("Sky fortress news", "Helvetica", 40);
             page->setName("page");
             page->setPosition(Vec2(860, 300));
             scene_->addChild(page);
         },
         {}},
        {"a text over a text",
         [](wren::ui::Layout* w) {
             // The two texts are 20 apart and at the same height, so "2000" is written across "War
             // lost". The later one lies on top and the earlier one is reported, once for the
             // pair.
             text(w, "lost", Vec2(400, 200), "War lost");
             text(w, "amount", Vec2(420, 200), "2000");
         },
         {"window text-covered lost under amount"},
         [](wren::ui::Layout* w) { w->getChildByName("amount")->setPositionY(170); }},
        {"a white caption on a white button (a title's black outline would set it apart)",
         [this](wren::ui::Layout* w) {
             // The caption is a separate white text laid at the middle of the 160 by 50 button,
             // with only the white picture behind it. The second button writes the same word as
             // its own title on the same picture and is not reported, so exactly one key is
             // expected.
             wren::ui::Button* attack = pictureButton(w, "attack", Vec2(400, 200), white_, "", Size(160, 50));
             text(attack, "go", Vec2(80, 25), "Attack!");
             pictureButton(w, "titled", Vec2(400, 300), white_, "Attack!", Size(160, 50));
         },
         {"window text-contrast attack/go"},
         // The caption in dark ink.
         [](wren::ui::Layout* w) { w->getChildByName("attack")->getChildByName("go")->setColor(wren::Color3B(30, 30, 40)); }},
        {"a button of one flat colour with no caption",
         [this](wren::ui::Layout* w) { pictureButton(w, "blank", Vec2(400, 200), white_, ""); },
         {"window button-unlabelled blank"},
         // A symbol drawn in its picture.
         [this](wren::ui::Layout* w) {
             // Only the picture changes, from one flat colour to the cross; the title stays empty.
             // A picture with something drawn on it is enough to say what a button does.
             static_cast<wren::ui::Button*>(w->getChildByName("blank"))->loadTextureNormal(symbol_, Widget::TextureResType::LOCAL);
         }},
        {"a text cut by the screen's edge, inside its panel",
         [this](wren::ui::Layout*) {
             // The panel begins at 1000 and is 300 wide, so it reaches 1300 on a screen that ends
             // at 1136. The log's middle is at 1150, already outside. It fits its panel, so only
             // the screen's edge can find it. At 800 the panel ends at 1100 and all of it shows.
             // The panel stands on the scene itself, so the key begins with "side" and not with
             // "window".
             wren::ui::Layout* side = panel(nullptr, "side", Vec2(1000, 180), Size(300, 100));
             scene_->addChild(side);
             text(side, "log", Vec2(150, 50), "Battle log of the last days");
         },
         {"side text-fit log"},
         // The panel inside the screen.
         [this](wren::ui::Layout*) { scene_->getChildByName("side")->setPositionX(800); }},
        {"a long message in a field running past the end of the panel that clips it",
         [](wren::ui::Layout* w) {
             // The field is anchored at its left edge, 4 inside a panel 200 wide that clips, so a
             // long message loses its end. The mend puts the right end at 200 - 4 = 196 whatever
             // the text's width is, and the start then falls outside on the left. A cut start is
             // accepted because the end, where one types, shows.
             wren::ui::Layout* clip = panel(w, "clip", Vec2(100, 380), Size(200, 30));
             clip->setClippingEnabled(true);
             auto* field = wren::ui::TextField::create();
             field->setName("field");
             field->setFontSize(20);
             field->setText("A message far longer than its field shows");
             field->setAnchorPoint(Vec2(0.0f, 0.5f));
             field->setPosition(Vec2(4, 15));
             clip->addChild(field);
         },
         {"window text-fit clip/field"},
         // Scrolled so that its end shows, its start under the clip's left edge.
         [](wren::ui::Layout* w) {
             auto* field = static_cast<wren::ui::TextField*>(w->getChildByName("clip")->getChildByName("field"));
             field->setPositionX(200 - 4 - field->getVirtualRendererSize().width);
         }},
        {"a row wider than the list that clips it: its figure cut at the list's side, rows scrolled half out "
         "below",
         [](wren::ui::Layout* w) {
             // The list is 300 wide and its rows 340, with each figure centred on 300, so that the
             // list's side cuts all three. The rows take 3 x 40 = 120 of a height of 100, which
             // leaves the third half out below. Scrolling up and down can show that row but never
             // the cut figures, so only the figures are faults. The list is refreshed after its
             // rows change, before the check reads them.
             auto* list = wren::ui::ListView::create();
             list->setName("list");
             list->setDirection(wren::ui::ScrollView::Direction::VERTICAL);
             list->setContentSize(Size(300, 100));
             list->setPosition(Vec2(100, 300));
             w->addChild(list);
             for (const char* name : {"first", "second", "third"}) {
                 wren::ui::Layout* row = panel(nullptr, name, Vec2(0, 0), Size(340, 40));
                 text(row, "loot", Vec2(300, 20), "8000");
                 text(row, "name", Vec2(80, 20), "Kestra");
                 list->pushBackItem(row);
             }
             list->refreshView();
         },
         {"window text-fit list/first/loot", "window text-fit list/second/loot", "window text-fit list/third/loot"},
         // The rows as wide as the list: the third still half out below, which scrolling shows.
         [](wren::ui::Layout* w) {
             auto* list = static_cast<wren::ui::ListView*>(w->getChildByName("list"));
             for (const char* name : {"first", "second", "third"}) {
                 auto* row = static_cast<Widget*>(list->getInnerContainer()->getChildByName(name));
                 row->setContentSize(Size(300, 40));
                 row->getChildByName("loot")->setPositionX(250);
             }
             list->refreshView();
         }},
        {"a list of the game's making, a plain panel clipping a column taller than itself: a figure cut at "
         "its side, the last row half out below",
         [](wren::ui::Layout* w) {
             // No ListView here, so the check has to know a list by its shape: a clipping panel of
             // 100 with a column of 120 in it. From the top the rows stand at 80, 40 and 0 in the
             // column, which is shifted down by 20, so the last covers -20 to 20 of the frame and
             // is half out. That is not reported. The first row's figure, centred on 310 beyond
             // the side at 300, is.
             wren::ui::Layout* frame = panel(w, "frame", Vec2(100, 300), Size(300, 100));
             frame->setClippingEnabled(true);
             wren::ui::Layout* column = panel(frame, "column", Vec2(0, -20), Size(300, 120));
             for (int i = 0; i < 3; ++i) {
                 wren::ui::Layout* row = panel(column, i == 0 ? "first" : i == 1 ? "second" : "third",
                                               Vec2(0, 80.0f - 40.0f * float(i)), Size(300, 40));
                 text(row, "loot", Vec2(i == 0 ? 310.0f : 250.0f, 20), "8000");
             }
         },
         {"window text-fit frame/column/first/loot"},
         [](wren::ui::Layout* w) {
             w->getChildByName("frame")->getChildByName("column")->getChildByName("first")->getChildByName("loot")
                 ->setPositionX(250);
         }},
        {"a word of a language the screen does not speak",
         [](wren::ui::Layout* w) {
             // The predicate handed to the check holds for exactly "Plunder". "Plunderer" begins
             // with the same letters and must not be reported.
             text(w, "raid", Vec2(400, 200), "Plunder");
             text(w, "name", Vec2(400, 240), "Plunderer");
         },
         {"window text-language raid"}},
        {"a label running past its dialog's edge, the dialog's picture beside it in a holder of no size",
         [](wren::ui::Layout* w) {
             // The dialog itself has no size, so its edge has to be taken from the picture beside
             // the label: 200 wide around 0, it reaches from -100 to 100. Centred on -90 the label
             // has 10 to spare on its left and runs out. At -10 it may be up to 180 wide and stay
             // inside.
             wren::ui::Layout* dialog = panel(w, "dialog", Vec2(560, 250), Size(0, 0));
             image(dialog, "ground", Vec2(0, 0), "badge.png")->setContentSize(Size(200, 120));
             text(dialog, "bonus", Vec2(-90, 20), "Production bonus:");
         },
         {"window panel-edge dialog/bonus"},
         [](wren::ui::Layout* w) { w->getChildByName("dialog")->getChildByName("bonus")->setPositionX(-10); }},
        {"a title across two panels side by side, and a button on a window's corner: nothing",
         [this](wren::ui::Layout* w) {
             // The halves cover 200 to 400 and 400 to 600, so the heading centred on 400 leaves
             // each of them but not the two together. The back button covers 185 to 225 across and
             // 398 to 438 up, over the corner at (200, 420). Sitting on a corner is taken as
             // meant.
             for (const auto& [name, x] : {std::pair<const char*, float>{"left", 300}, {"right", 500}}) {
                 wren::ui::ImageView* half = image(w, name, Vec2(x, 380), "badge.png");
                 half->setContentSize(Size(200, 80));
             }
             text(w, "heading", Vec2(400, 380), "Choose your camp");
             pictureButton(w, "back", Vec2(205, 418), symbol_, "<", Size(40, 40));
         },
         {}},
        {"a button standing half on a block",
         [this](wren::ui::Layout* w) {
             // The block covers 570 to 630 across and 390 to 450 up, the button 595 to 645 and 395
             // to 445. The button is inside it in height and sticks out by 15 over one side only,
             // which tells this from the button on a corner in the row above. A hidden block has
             // no edge to cross.
             image(w, "block", Vec2(600, 420), "badge.png")->setContentSize(Size(60, 60));
             pictureButton(w, "add", Vec2(620, 420), symbol_, "", Size(50, 50));
         },
         {"window panel-edge add"},
         // The block hidden, as its screen shows it only while it is used.
         [](wren::ui::Layout* w) { w->getChildByName("block")->setVisible(false); }},
        {"an amount on a bar, past the end of its fill (a fill is no panel): nothing",
         [](wren::ui::Layout* w) {
             // At 60 per cent of 200 the fill ends 120 from the bar's left, at 420 in the window,
             // and the amount centred on 400 runs across that end. The picture that ends there is
             // a fill, so the amount has not left a panel.
             auto* bar = wren::ui::LoadingBar::create();
             bar->setName("bar");
             bar->loadTexture("badge.png", Widget::TextureResType::PLIST);
             bar->ignoreContentAdaptWithSize(false);
             bar->setContentSize(Size(200, 24));
             bar->setPercent(60);
             bar->setPosition(Vec2(400, 200));
             w->addChild(bar);
             text(w, "points", Vec2(400, 200), "60/100");
         },
         {}},
        {"a popup over the buttons of the window beneath it, its cover clear",
         [this](wren::ui::Layout*) {
             // The board covers 400 to 700 across and 150 to 350 up on the screen. Buy covers 368
             // to 468 there, so 32 of its 100 stick out and it looks like a button cut in two.
             // Sell covers 518 to 618 and is hidden whole. The layer under the board takes all
             // touches but draws nothing, so nothing tells the player that the window waits.
             wren::ui::Layout* news = panel(nullptr, "news", Vec2(0, 0), Size(1136, 640));
             news->setTouchEnabled(true);
             scene_->addChild(news);
             wren::ui::Layout* board = panel(news, "board", Vec2(400, 150), Size(300, 200));
             board->setBackGroundColorType(wren::ui::Layout::BackGroundColorType::SOLID);
             board->setBackGroundColor(wren::Color3B(30, 30, 50));
             text(board, "line", Vec2(150, 100), "Sky fortress news");
         },
         // Sell, hidden whole under the board, does not show.
         {"window button-covered buy under news"},
         // The cover dims the window: its buttons wait for the board to go.
         [this](wren::ui::Layout*) {
             // The board does not move: giving the layer a dark background at opacity 160 is the
             // whole mend. Buy is still half hidden, but is now plainly part of a window set
             // aside.
             auto* news = static_cast<wren::ui::Layout*>(scene_->getChildByName("news"));
             news->setBackGroundColorType(wren::ui::Layout::BackGroundColorType::SOLID);
             news->setBackGroundColor(wren::Color3B(8, 8, 12));
             news->setBackGroundColorOpacity(160);
         }},
        {"a banner of the window's own over two of its buttons",
         [](wren::ui::Layout* w) { image(w, "banner", Vec2(400, 110), "badge.png")->setContentSize(Size(400, 30)); },
         {"window button-covered buy under banner", "window button-covered sell under banner",
          "window text-covered buy under banner", "window text-covered sell under banner"},
         [](wren::ui::Layout* w) { w->getChildByName("banner")->setPositionY(300); }},
        {"a badge on a button's corner: nothing",
         [](wren::ui::Layout* w) { image(w, "new", Vec2(290, 118), "badge.png")->setContentSize(Size(20, 20)); },
         {}},
        {"a second close button",
         [](wren::ui::Layout* w) { button(w, "exit", Vec2(700, 400), Size(50, 50), "X"); },
         {"window close-twice exit & close"},
         [](wren::ui::Layout* w) { w->getChildByName("exit")->setVisible(false); }},
        {"a title drawn twice",
         [](wren::ui::Layout* w) {
             // The fonts are raised to 28 and 24 because size matters to this rule: the last row
             // shows the same word twice at the helper's 18 and is no fault. Only the equal words
             // tie the two together, as they stand 50 apart.
             static_cast<wren::ui::Text*>(w->getChildByName("title"))->setFontSize(28);
             text(w, "heading", Vec2(400, 420), "Shop")->setFontSize(24);
         },
         {"window title-twice heading & title"},
         [](wren::ui::Layout* w) { w->getChildByName("heading")->setVisible(false); }},
        {"a refusal told twice by the floating tips: nothing",
         [](wren::ui::Layout* w) {
             // The tips hang inside the window this time, not on the scene. The refusal is written
             // twice at 28, a size at which a title told twice is a fault, and is let pass because
             // floating tips may repeat themselves. Both lines also have the same name.
             auto* tips = new Tips;
             tips->init();
             tips->autorelease();
             tips->setName("tips");
             w->addChild(tips);
             text(tips, "line", Vec2(400, 300), "Not enough energy.")->setFontSize(28);
             text(tips, "line", Vec2(400, 340), "Not enough energy.")->setFontSize(28);
         },
         {}},
        {"the same words twice in small print (the two switches' Off): nothing",
         [](wren::ui::Layout* w) {
             text(w, "music", Vec2(300, 200), "Off");
             text(w, "sound", Vec2(300, 240), "Off");
         },
         {}},
    };
    // The window goes with the scene's children at the start of the next row, so w and whatever a
    // row added are good only until then.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        scene_->removeAllChildren();
        // The tips float over the middle half of the screen's height.
        skyfort::test::ScreenCheck check({}, [](const std::string& shown) { return shown == "Plunder"; },
                                         [](const wren::Node* top) {
                                             // An empty rectangle says that the node is no layer
                                             // of tips and has no lane. For the tips it is the
                                             // middle half of the screen: from 640 / 4 = 160, 320
                                             // high, so up to 480.
                                             return top->getName() == "tips" ? wren::Rect(0, 160, 1136, 320) : wren::Rect();
                                         });
        // The check is made before the window and a new one serves each row, so pictures missed
        // while one row is built cannot be told as the next one's.
        wren::ui::Layout* w = window();
        row.add(w);
        const std::set<std::string> found = faultsOf(check);
        EXPECT_EQ(found, row.expected);
        if (!row.mend) continue;
        row.mend(w);
        EXPECT_EQ(faultsOf(check), std::set<std::string>()) << "mended";
    }
}

// A badge's figure against what its screen counts, and a resource's pictures against the
// heads-up display's: the faults the sample showed (the mail badge's 2 over tabs that
// counted 3 and 12, the login reward's badge hidden while a reward waited, gems cyan in
// the shop where the display draws them green), each with its mend.
TEST_F(ScreenCheckTest, HoldsBadgesToTheirScreensAndEachResourceToOnePicture) {
    // The same gem comes in several frames that differ in name and colour. "shop_gems_hud.png" has
    // the green of the display's "hud_gem.png" under another name and file, and is accepted later
    // on, so pictures are compared by how they look and not by what they are called.
    auto* frames = wren::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(writeSheet("hud", {"hud_gem.png"}, 0, Size(16, 16), wren::Color4B(60, 220, 120, 255)));
    frames->addSpriteFramesWithFile(
        writeSheet("shopcyan", {"shop_gems.png", "gem_pack.png"}, 0, Size(16, 16), wren::Color4B(0, 220, 220, 255)));
    frames->addSpriteFramesWithFile(writeSheet("shopgreen", {"shop_gems_hud.png"}, 0, Size(16, 16),
                                               wren::Color4B(60, 220, 120, 255)));
    // Widgets are matched by parts of their names: "gem" finds "gems_price" and "gems_icon", while
    // "pack" takes "gem_pack" out again, since a pack for sale has a picture of its own. "resicon"
    // finds "costResIcon", so capitals make no difference.
    const std::vector<skyfort::test::ResourcePictureOf> resources = {
        {"gems", "hud_gem.png", {"gem"}, {"pack"}, ""},
        {"", "", {"resicon"}, {}, ""},
    };
    // A badge: a picture with its count.
    const auto badge = [](Widget* parent, const char* name, const char* figure, bool shown) {
        // The figure is a child named "new_num" in the middle of the 32 by 32 picture. Hiding the
        // badge hides its figure with it, so a hidden badge stands for a count of nothing.
        wren::ui::ImageView* b = image(parent, name, Vec2(40, 40), "badge.png");
        text(b, "new_num", Vec2(16, 16), figure);
        b->setVisible(shown);
        return b;
    };
    // A picture added, with no badge to hold; a picture given another frame.
    const auto picture = [](const char* name, const char* frame) {
        // The lambda returned keeps the two pointers by value, and they point to string literals,
        // so it may run long after picture() has returned. A null widget in the pair tells the
        // loop below that the row has no badge to compare. The pair's types are written out
        // because a bare nullptr would not give a Widget*.
        return [name, frame](wren::ui::Layout* w) {
            image(w, name, Vec2(600, 300), frame);
            return std::make_pair<Widget*, int>(nullptr, 0);
        };
    };
    const auto repaint = [](const char* name, const char* frame) {
        return [name, frame](wren::ui::Layout* w) {
            // The widget is looked up among the window's own children, so this mends only what was
            // added straight to the window. It keeps its name and place and changes its picture
            // alone.
            static_cast<wren::ui::ImageView*>(w->getChildByName(name))->loadTexture(frame, Widget::TextureResType::PLIST);
        };
    };
    // As in the table above, but add also hands back a badge and the number its screen really
    // counts, which nothing in the widget tree could tell.
    struct Row {
        const char* fault;
        // Adds what is checked; returns the badge and what its screen counts, if any.
        std::function<std::pair<Widget*, int>(wren::ui::Layout* window)> add;
        std::set<std::string> expected;
        std::function<void(wren::ui::Layout* window)> mend = nullptr;
    };
    const std::vector<Row> rows = {
        {"a badge that counts what its screen does",
         [&](wren::ui::Layout* w) { return std::make_pair<Widget*, int>(badge(w, "bg_new_mail", "6", true), 6); }, {}},
        {"a hidden badge over a screen that counts nothing",
         [&](wren::ui::Layout* w) { return std::make_pair<Widget*, int>(badge(w, "bg_new", "0", false), 0); }, {}},
        {"the mail badge's 2 where the tabs count 3 and 12",
         [&](wren::ui::Layout* w) { return std::make_pair<Widget*, int>(badge(w, "bg_new_mail", "2", true), 15); },
         {"window badge-count bg_new_mail"},
         [](wren::ui::Layout* w) {
             // The tabs count 3 and 12, so the badge has to show their sum, 15, and not the number
             // of tabs that have something new.
             static_cast<wren::ui::Text*>(w->getChildByName("bg_new_mail")->getChildByName("new_num"))->setString("15");
         }},
        {"no badge while a reward waits",
         [&](wren::ui::Layout* w) { return std::make_pair<Widget*, int>(badge(w, "bg_new", "0", false), 1); },
         {"window badge-count bg_new"},
         [](wren::ui::Layout* w) {
             // Both steps are needed: the badge was hidden and its figure was "0". Shown alone it
             // would still tell 0 where the screen counts 1.
             Widget* b = static_cast<Widget*>(w->getChildByName("bg_new"));
             static_cast<wren::ui::Text*>(b->getChildByName("new_num"))->setString("1");
             b->setVisible(true);
         }},
        {"gems in the display's picture, and a pack for sale in its own",
         [](wren::ui::Layout* w) {
             image(w, "gems", Vec2(600, 300), "hud_gem.png");
             image(w, "gem_pack", Vec2(600, 360), "gem_pack.png");
             return std::make_pair<Widget*, int>(nullptr, 0);
         },
         {}},
        {"gems cyan in the shop, green on the display", picture("gems_price", "shop_gems.png"),
         {"window resource-picture gems_price"}, repaint("gems_price", "shop_gems_hud.png")},
        {"a cost's picture in a plain square of the sheet", picture("costResIcon", "badge.png"),
         {"window resource-picture costResIcon"}, repaint("costResIcon", "hud_gem.png")},
        {"a gem's price told by its widget's name, in a picture of another colour", picture("gems_icon", "badge.png"),
         {"window resource-picture gems_icon"}, repaint("gems_icon", "hud_gem.png")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        scene_->removeAllChildren();
        skyfort::test::ScreenCheck check;
        check.setResourcePictures(resources);
        wren::ui::Layout* w = window();
        const auto [counted, count] = row.add(w);
        // A lambda cannot capture the names of a structured binding directly in C++17, so both are
        // copied under the same names. The badge and the count stay as they were for the call
        // after the mend, which changes the badge in place.
        const auto faults = [&, counted = counted, count = count] {
            std::set<std::string> found = faultsOf(check);
            if (counted) {
                // The badge is checked by a call of its own because its count comes from outside
                // the tree. Its keys join those of the ordinary check, so a badge row also fails
                // if the badge breaks some other rule.
                for (const skyfort::test::ScreenFault& fault : check.checkBadge(scene_, counted, count, "its screen")) {
                    found.insert(fault.key());
                }
            }
            return found;
        };
        EXPECT_EQ(faults(), row.expected);
        if (!row.mend) continue;
        row.mend(w);
        EXPECT_EQ(faults(), std::set<std::string>()) << "mended";
    }

    // A screen that has not loaded the display's sheet (a battle's): its picture is read
    // from the sheet's files, and the frames the screens look up stay as they were.
    const std::string display =
        writeSheet("display", {"display_gem.png"}, 0, Size(16, 16), wren::Color4B(60, 220, 120, 255));
    scene_->removeAllChildren();
    skyfort::test::ScreenCheck check;
    // The sheet was written but not added to the frame cache, and its path goes in with the
    // resource. The name "display_gem.png" therefore leads nowhere in the cache, and the colour to
    // compare with can only come from the file.
    check.setResourcePictures({{"gems", "display_gem.png", {"gem"}, {}, display}});
    wren::ui::Layout* w = window();
    picture("gems_price", "shop_gems.png")(w);
    EXPECT_EQ(faultsOf(check), std::set<std::string>{"window resource-picture gems_price"});
    repaint("gems_price", "shop_gems_hud.png")(w);
    EXPECT_EQ(faultsOf(check), std::set<std::string>());
    // Runs after both checks have needed the picture. If the check added the sheet to the shared
    // cache, a screen that forgot to load it would find its frames all the same, and its missing
    // pictures would go unseen.
    EXPECT_EQ(frames->getSpriteFrameByName("display_gem.png"), nullptr) << "the check loaded the display's sheet";
}

// Each fault names its screen by the namer, and pictures missed while a screen was not
// shown are not its faults.
TEST_F(ScreenCheckTest, NamesScreensAndForgetsEarlierMisses) {
    // The namer turns the name of a top node into the screen's name, so the keys begin with "Shop"
    // where the other tests, which give none, have "window".
    skyfort::test::ScreenCheck check([](const wren::Node* top) { return top->getName() == "window" ? "Shop" : ""; });
    wren::ui::Layout* w = window();
    // A missing picture is noted when it is asked for, not when the tree is read: the widget is
    // still there for the check, but once its miss is forgotten no fault is told for it. The text
    // id added afterwards is still found, so only the misses are dropped.
    image(w, "before", Vec2(600, 300), "gone.png");
    check.forgetMisses();
    text(w, "tab", Vec2(400, 200), "TID_SHOP");
    EXPECT_EQ(faultsOf(check), (std::set<std::string>{"Shop text-id tab"}));
    // A later sibling of the same name is told apart.
    text(w, "tab", Vec2(400, 240), "TID_SHOP");
    // The first of the two keeps its plain name and the second gets "#2", so a path follows the
    // order of the siblings. Putting a widget of the same name before another changes the path of
    // the later one, and with it the line that lists its fault.
    EXPECT_EQ(faultsOf(check), (std::set<std::string>{"Shop text-id tab", "Shop text-id tab#2"}));
}

// A line holds a resolution, a language, a screen, a rule and a path, with "*" for any resolution
// or language. The comparison works both ways: a fault found without a line is unlisted, and a
// line of this run without its fault is gone, so a mended fault has to leave the list.
TEST(KnownScreenFaults, ComparesARunWithItsLines) {
    wren::test::TempDir dir;
    const std::string file = dir.file("known.txt");
    {
        // The file is closed before it is loaded, so that what was written has reached it. Its
        // lines differ from one another in one or two places each, so that each part of a line is
        // seen to count.
        FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("# a comment\n"
                   "1136x640 ZHO game:Shop text-empty tabs/tab#2\n"
                   "1136x640 ZHO game:Shop overlap buy & gift\n"
                   "1136x640 ENG game:Shop text-empty tabs/tab#2\n"
                   "1136x640 ZHO shop:Shop text-fit title\n"
                   "* ZHO game:Shop text-fit title\n"
                   "* * game:Shop text-empty hint\n"
                   "\n",
                   out);
        std::fclose(out);
    }
    skyfort::test::KnownScreenFaults known;
    std::string error;
    ASSERT_TRUE(known.load(file, error)) << error;
    // Of the eight lines written the comment and the blank one are passed over. The path is
    // everything after the rule, spaces included, or "buy & gift" would end at "buy".
    ASSERT_EQ(known.lines().size(), 6u);
    EXPECT_EQ(known.lines()[1].path, "buy & gift");

    // The last member is left empty in all of these: the listed fault is matched by its rule,
    // screen and path.
    skyfort::test::ScreenFault listed{skyfort::test::ScreenRule::TextEmpty, "game:Shop", "tabs/tab#2", ""};
    skyfort::test::ScreenFault fresh{skyfort::test::ScreenRule::TextId, "game:Shop", "title", ""};
    // Limits the run to the screens it can answer for. The shop: line has the right resolution and
    // language and its fault is not found, but it must not be called gone by a run that never
    // shows that screen.
    const auto game = [](const std::string& screen) { return screen.rfind("game:", 0) == 0; };
    // The listed fault is passed twice and one line covers both. Of the faults given only the text
    // id has no line, so it alone is unlisted.
    const skyfort::test::KnownScreenFaults::Comparison comparison =
        known.compare("1136x640", "ZHO", {listed, fresh, listed}, game);
    EXPECT_EQ(comparison.unlisted, (std::vector<std::string>{"1136x640 ZHO game:Shop text-id title"}));
    // The overlap is mended, and so are the title's and the hint's faults of the "*"
    // lines here; the other run's and the other language's lines are not this run's.
    EXPECT_EQ(comparison.gone, (std::vector<std::string>{"1136x640 ZHO game:Shop overlap buy & gift",
                                                         "1136x640 ZHO game:Shop text-empty hint",
                                                         "1136x640 ZHO game:Shop text-fit title"}));
    // Found at another resolution, the "*" lines hold.
    const skyfort::test::ScreenFault title{skyfort::test::ScreenRule::TextFit, "game:Shop", "title", ""};
    // At 960x640 just the two "*" lines apply, and both of their faults are found. The lines for
    // 1136x640 are not called gone, though the overlap is not found here either.
    const skyfort::test::ScreenFault hint{skyfort::test::ScreenRule::TextEmpty, "game:Shop", "hint", ""};
    const skyfort::test::KnownScreenFaults::Comparison elsewhere = known.compare("960x640", "ZHO", {title, hint}, game);
    EXPECT_TRUE(elsewhere.unlisted.empty());
    EXPECT_TRUE(elsewhere.gone.empty());

    // Each line is wrong in one place: a resolution without its height, a language in small
    // letters, a rule that does not exist, and no path. A line passed over in silence would leave
    // its fault unlisted with no hint why, so the whole load has to fail.
    for (const char* bad : {"1136 ZHO game:Shop text-empty a\n", "1136x640 zho game:Shop text-empty a\n",
                            "1136x640 ZHO game:Shop blurred a\n", "1136x640 ZHO game:Shop text-empty\n"}) {
        FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs(bad, out);
        std::fclose(out);
        EXPECT_FALSE(known.load(file, error)) << bad;
        // The error has to name the file and the line, counted from 1. Each bad line replaces the
        // file's contents, so it is the first one every time.
        EXPECT_NE(error.find("known.txt:1"), std::string::npos) << error;
    }
}

}  // namespace
