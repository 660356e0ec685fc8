/*
 * Checks how the game moves between its states: full-screen switches, made at once or at the next
 * tick, popups opened and closed by name, and layouts that fail to load. Each switching case is a
 * row in a table, run on a freshly started game whose current state is the loading bar, with two
 * counting states registered beside the game's own. The cases issue requests through the scene or
 * the app, step frames by hand, and then compare the counters, the active flags and the widget
 * trees. Separate tests cover the cropping of backgrounds and the back key.
 */
#include "src/state/shell/GameScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "src/app/AppGame.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"
#include "tests/support/GameFixture.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventKeyboard.h"
#include "wren/layout-readers/ActionManagerEx.h"
#include "wren/layout-readers/ActionNode.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::GameTest;
using skyfort::test::panelLayout;

// A state that counts how often it was opened and closed.
class CountingState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
    bool openState(State_Action action) override {
        // Counts attempts and not successes: the increment comes before the base call, so a state
        // whose layout fails to load still shows one opening.
        ++opens;
        return BaseAppState::openState(action);
    }
    void closeState(State_Action action) override {
        // Counted when the close is requested; with a slide-out the state stays active for some
        // frames after this.
        ++closes;
        BaseAppState::closeState(action);
    }
    int opens = 0;
    int closes = 0;
};

// Declared ahead because the two types need each other: a case takes the fixture by reference, and
// the fixture's base class names the case as its parameter.
class SwitchTest;

// The name becomes part of the GoogleTest test name, so it must be unique in the table and use
// only letters, digits and underscores.
struct SwitchCase {
    const char* name;
    std::function<void(SwitchTest&)> run;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it the
// struct would appear as raw bytes.
void PrintTo(const SwitchCase& row, std::ostream* out) { *out << row.name; }

// The game started with its scripts and its table of states, and two counting states
// "A" and "B" registered beside them.
class SwitchTest : public GameTest, public ::testing::WithParamInterface<SwitchCase> {
public:
    void SetUp() override {
        GameTest::SetUp();
        // A skip in the base SetUp returns only from that function, so the rest of this one has to
        // stop by itself before it uses a game that was not started.
        if (IsSkipped()) return;
        writeLayout("A.ejson", panelLayout(kFrameWidth, kFrameHeight, {200, 0, 0}));
        writeLayout("B.ejson", panelLayout(kFrameWidth, kFrameHeight, {0, 200, 0}));
        app = startWithScripts();
        app->initLogic();
        scene = app->getScene();
        loading = app->findState("LoadingBarState");
        a = addState("A", "A.ejson");
        b = addState("B", "B.ejson");
    }

    CountingState* addState(const char* name, const char* layout) {
        // The new state is handed to the app by registerState() and is not deleted here.
        // Registration is what lets the app find it by name; the scene's translate() takes the
        // pointer itself.
        auto* state = new CountingState(app, name, layout);
        app->registerState(state);
        return state;
    }
    // 17 ms is about one frame at 60 per second. The cases are lambdas and not members, so they
    // reach the fixture through public methods like this one.
    void step(int ms = 17) { frame(ms); }
    void write(const std::string& file, const std::string& text) { writeLayout(file, text); }
    // Whether the scene holds a child that is null (it never should).
    bool hasNullChild() const {
        for (wren::Node* child : scene->getChildren()) {
            if (!child) return true;
        }
        return false;
    }
    static std::string logOf(const std::function<void()>& action) {
        // The logger is turned on before the capture starts and is left on afterwards. GoogleTest
        // allows one stderr capture at a time, so an action must not call logOf() itself.
        kestrel::Logger::instance()->setEnabled(true);
        ::testing::internal::CaptureStderr();
        action();
        return ::testing::internal::GetCapturedStderr();
    }

    AppGame* app = nullptr;
    GameScene* scene = nullptr;
    BaseAppState* loading = nullptr;
    CountingState* a = nullptr;
    CountingState* b = nullptr;
};

TEST_P(SwitchTest, Case) {
    // An ASSERT inside a case returns from its lambda only, which is enough because nothing
    // follows the call here.
    GetParam().run(*this);
}

const SwitchCase kSwitchCases[] = {
    {"OfTwoDeferredSwitchesOnlyTheLastOpens",
     [](SwitchTest& t) {
         t.scene->translate(t.a, true);
         // The second deferred request replaces the first, so A is never opened at all, not even
         // briefly.
         t.scene->translate(t.b, true);
         EXPECT_EQ(t.scene->currentState(), t.loading) << "nothing switches before the tick";
         t.step();
         EXPECT_EQ(t.a->opens, 0);
         EXPECT_EQ(t.b->opens, 1);
         EXPECT_EQ(t.scene->currentState(), t.b);
         EXPECT_FALSE(t.loading->isActive());
         EXPECT_EQ(t.loading->root(), nullptr);
         ASSERT_NE(t.b->root(), nullptr);
         EXPECT_EQ(t.b->root()->getParent(), t.scene);
     }},
    {"ASwitchToThePendingStateChangesNothing",
     [](SwitchTest& t) {
         t.scene->translate(t.a, true);
         t.scene->translate(t.a, true);
         // Even an immediate request is dropped while the same state is pending: A opens once, at
         // the tick, and not here.
         t.scene->translate(t.a, false);
         EXPECT_EQ(t.a->opens, 0);
         t.step();
         EXPECT_EQ(t.a->opens, 1);
         EXPECT_EQ(t.scene->currentState(), t.a);
     }},
    {"ASwitchToTheCurrentStateReloadsIt",
     [](SwitchTest& t) {
         t.scene->translate(t.a, false);
         ASSERT_EQ(t.scene->currentState(), t.a);
         // Marks the old tree. The tree read anew from the layout is called "root" again, so the
         // name tells a real reload from a tree that was kept.
         t.a->root()->setName("first tree");
         t.scene->translate(t.a, false);
         EXPECT_EQ(t.a->closes, 1);
         EXPECT_EQ(t.a->opens, 2);
         ASSERT_NE(t.a->root(), nullptr);
         EXPECT_EQ(t.a->root()->getName(), "root");
         EXPECT_EQ(t.a->root()->getParent(), t.scene);
         EXPECT_TRUE(t.a->isActive());
     }},
    {"ASlideOutKeepsTheStateActiveAndOpenDoesNothingMeanwhile",
     [](SwitchTest& t) {
         t.app->openState("A", STATE_ACTION_NONE);
         ASSERT_TRUE(t.a->isActive());
         t.a->closeState(STATE_ACTION_SLIDE_OUT);
         // An action's clock starts with the first frame after it was run.
         t.step();
         t.step(100);
         EXPECT_TRUE(t.a->isActive());
         // The counter stays at 1 although it is raised before the base class runs, so the app
         // drops the request without calling the state's openState().
         t.app->openState("A", STATE_ACTION_SLIDE_IN);
         EXPECT_EQ(t.a->opens, 1);
         // After the frame that starts the clock, 100 + 90 = 190 ms have passed, just short of the
         // 200 ms slide; the 20 ms below bring it to 210 and end it.
         t.step(90);
         EXPECT_TRUE(t.a->isActive()) << "0.19 s into the 0.2 s slide";
         ASSERT_NE(t.a->root(), nullptr);
         EXPECT_GT(t.a->root()->getPositionY(), 0.0f) << "on its way up";
         t.step(20);
         EXPECT_FALSE(t.a->isActive());
         EXPECT_EQ(t.a->root(), nullptr);
     }},
    {"ASlideInComesFromAboveTheWindow",
     [](SwitchTest& t) {
         t.app->openState("A", STATE_ACTION_SLIDE_IN);
         ASSERT_NE(t.a->root(), nullptr);
         EXPECT_FLOAT_EQ(t.a->root()->getPositionY(), 640.0f + BaseAppState::kSlideDistance);
         // Sixteen frames of 17 ms: the first only starts the clock, and the other fifteen make
         // 255 ms, enough for the 200 ms slide to end at 0.
         for (int i = 0; i < 16; ++i) t.step();
         EXPECT_FLOAT_EQ(t.a->root()->getPositionY(), 0.0f);
     }},
    {"PopStateClosesAtTheNextEventDispatch",
     [](SwitchTest& t) {
         t.app->openState("ShopState", STATE_ACTION_NONE);
         BaseAppState* shop = t.app->findState("ShopState");
         ASSERT_TRUE(shop->isActive());
         t.app->popState("ShopState");
         // Popping only notes the request. The popup and its widgets stay valid until the next
         // frame, so code running inside one of its own touch handlers can still use them after
         // the pop.
         EXPECT_TRUE(shop->isActive());
         EXPECT_NE(shop->root(), nullptr);
         t.step();
         EXPECT_FALSE(shop->isActive());
         EXPECT_EQ(shop->root(), nullptr);
     }},
    {"PopupsSitAtTheirZOrder",
     [](SwitchTest& t) {
         t.app->openState("ShopState", STATE_ACTION_NONE);
         wren::ui::Layout* root = t.app->findState("ShopState")->root();
         ASSERT_NE(root, nullptr);
         EXPECT_EQ(root->getParent(), t.scene);
         // A popup joins the scene as a further child at its own z order and does not become the
         // scene's current state.
         EXPECT_EQ(root->getLocalZOrder(), 1000);
         // The full-screen state beneath is not touched.
         EXPECT_EQ(t.scene->currentState(), t.loading);
         EXPECT_TRUE(t.loading->isActive());
     }},
    {"APopupAlreadyOnTheSceneKeepsItsZOrder",
     [](SwitchTest& t) {
         // A screen that puts its own tree on the scene when it opens.
         struct SelfPlacing : CountingState {
             using CountingState::CountingState;
             bool openState(State_Action action) override {
                 if (!CountingState::openState(action)) return false;
                 // The tree already has a parent when the app gets round to placing it, so the app
                 // must leave it where it is: the order stays 5 and the tree is not added a second
                 // time.
                 owner()->getScene()->addChild(root(), 5);
                 return true;
             }
         };
         t.app->registerState(new SelfPlacing(t.app, "Placed", "A.ejson"));
         t.app->openState("Placed", STATE_ACTION_NONE);
         BaseAppState* placed = t.app->findState("Placed");
         ASSERT_NE(placed->root(), nullptr);
         EXPECT_EQ(placed->root()->getParent(), t.scene);
         EXPECT_EQ(placed->root()->getLocalZOrder(), 5);
     }},
    {"UnknownNamesDoNothing",
     [](SwitchTest& t) {
         const std::string log = SwitchTest::logOf([&t] {
             t.app->openState("Nowhere", STATE_ACTION_NONE);
             t.app->popState("Nowhere");
             t.app->translateState("Nowhere", false);
             t.app->translateState("Nowhere", true);
             t.step();
         });
         EXPECT_NE(log.find("Nowhere"), std::string::npos) << log;
         EXPECT_EQ(t.scene->currentState(), t.loading);
         EXPECT_TRUE(t.loading->isActive());
         // A deferred request for an unknown name must not leave a null target behind for the tick
         // to act on.
         EXPECT_EQ(t.scene->pendingState(), nullptr);
     }},
    // A wrong name must not turn a switch that is on its way into a blank screen.
    {"AnUnknownNameLeavesAPendingSwitchAlone",
     [](SwitchTest& t) {
         t.app->translateState("HomeState", true);
         // A valid second request would replace the pending one; a name that resolves to no state
         // is dropped, so HomeState still opens at the tick.
         t.app->translateState("Nowhere", true);
         t.step();
         EXPECT_EQ(t.scene->currentState(), t.app->findState("HomeState"));
         EXPECT_NE(t.scene->currentState()->root(), nullptr);
     }},
    // The tick of a deferred request still comes after an immediate switch served it.
    {"AStaleTickLeavesTheCurrentStateAlone",
     [](SwitchTest& t) {
         t.scene->translate(t.a, true);
         t.scene->translate(t.b, false);
         ASSERT_EQ(t.scene->currentState(), t.b);
         // The immediate switch to B has already discarded the request for A, so this tick finds
         // nothing to do and must neither close B nor open A.
         t.step();
         EXPECT_EQ(t.scene->currentState(), t.b);
         EXPECT_EQ(t.b->closes, 0);
         EXPECT_TRUE(t.b->isActive());
         EXPECT_EQ(t.a->opens, 0);
     }},
    {"ALayoutThatDoesNotLoadLeavesTheStateClosed",
     [](SwitchTest& t) {
         // No file of this name is written, so the state fails when it reads its layout. The
         // attempt is counted, but the state must not become current, and its null tree must not
         // be added to the scene.
         CountingState* missing = t.addState("Missing", "Missing.ejson");
         const std::string log = SwitchTest::logOf([&] { t.scene->translate(missing, false); });
         EXPECT_NE(log.find("Missing.ejson"), std::string::npos) << log;
         EXPECT_EQ(missing->opens, 1);
         EXPECT_FALSE(missing->isActive());
         EXPECT_NE(t.scene->currentState(), missing);
         EXPECT_FALSE(t.hasNullChild());
         // Opening it as a popup adds nothing either.
         t.app->openState("Missing", STATE_ACTION_NONE);
         EXPECT_FALSE(t.hasNullChild());
         EXPECT_FALSE(missing->isActive());
     }},
    {"ALayoutWhoseTopIsNotALayoutLeavesTheStateClosed",
     [](SwitchTest& t) {
         // The text is valid and does load, but its top widget is a Button, while a state's root
         // has to be a Layout. The state must refuse the tree and keep its root null.
         t.write("Button.ejson",
                 "{\"version\": \"1.2.0.0\", \"widgetTree\": {\"classname\": \"Button\", \"options\": {\"name\": "
                 "\"b\"}, \"children\": []}}");
         CountingState* button = t.addState("Button", "Button.ejson");
         const std::string log = SwitchTest::logOf([&] { t.scene->translate(button, false); });
         EXPECT_NE(log.find("Button.ejson"), std::string::npos) << log;
         EXPECT_FALSE(button->isActive());
         EXPECT_EQ(button->root(), nullptr);
         EXPECT_NE(t.scene->currentState(), button);
         EXPECT_FALSE(t.hasNullChild());
     }},
    // The layout's timelines bind to the widgets of the tree read; a reopened state
    // has a new tree, and its timelines must follow it.
    {"AReopenedStateBindsItsTimelinesToItsNewTree",
     [](SwitchTest& t) {
         // The timeline finds its target by number: ActionTag 11 in the action list matches
         // actiontag 11 of the widget "moving".
         t.write("Timed.ejson",
                 "{\"version\": \"1.2.0.0\", \"designWidth\": 1136, \"designHeight\": 640, \"widgetTree\": "
                 "{\"classname\": \"Panel\", \"options\": {\"name\": \"root\", \"width\": 1136, \"height\": 640}, "
                 "\"children\": [{\"classname\": \"Panel\", \"options\": {\"name\": \"moving\", \"actiontag\": 11, "
                 "\"width\": 10, \"height\": 10}, \"children\": []}]}, \"animation\": {\"actionlist\": [{\"name\": "
                 "\"slide\", \"unittime\": 0.1, \"actionnodelist\": [{\"ActionTag\": 11, \"actionframelist\": ["
                 "{\"frameid\": 0, \"positionx\": 0, \"positiony\": 0}, {\"frameid\": 10, \"positionx\": 50, "
                 "\"positiony\": 0}]}]}]}}");
         CountingState* timed = t.addState("Timed", "Timed.ejson");
         wrenkit::ActionManagerEx* actions = wrenkit::ActionManagerEx::getInstance();
         // Returns the widget that the first node of the first timeline is bound to, or null if no
         // timelines are registered under the layout's name.
         auto boundWidget = [actions]() -> wren::Ref* {
             const wren::Vector<wrenkit::ActionObject*>* list = actions->getActionList("Timed.ejson");
             if (!list || list->empty()) return nullptr;
             return list->at(0)->getActionNodes().at(0)->getObject();
         };
         t.app->openState("Timed", STATE_ACTION_NONE);
         ASSERT_NE(timed->root(), nullptr);
         EXPECT_EQ(boundWidget(), wren::ui::findWidgetByActionTag(timed->root(), 11));
         timed->closeState(STATE_ACTION_NONE);
         // Closing must drop the timelines along with the tree, or they would keep pointing at
         // widgets of the old one.
         EXPECT_EQ(actions->getActionList("Timed.ejson"), nullptr);
         t.step();
         t.app->openState("Timed", STATE_ACTION_NONE);
         ASSERT_NE(timed->root(), nullptr);
         EXPECT_EQ(boundWidget(), wren::ui::findWidgetByActionTag(timed->root(), 11));
     }},
};

INSTANTIATE_TEST_SUITE_P(Switching, SwitchTest, ::testing::ValuesIn(kSwitchCases),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

TEST_F(GameTest, FitBackgroundCropsToTheFramesShapeAroundTheMiddle) {
    struct Row {
        wren::Rect texture;
        float aspect;
        wren::Rect expected;
        const char* why;
    };
    // The frame's aspect is 1136 / 640 = 1.775, so a width of 1024 keeps 1024 / 1.775 = 576.9 of
    // its 768 rows, and (768 - 576.9) / 2 = 95.5 go at the top. For the narrower 4:3 frame, 640 *
    // 4 / 3 = 853.3 columns stay and (1136 - 853.3) / 2 = 141.3 go at each side.
    const Row rows[] = {
        {{0, 0, 1024, 768}, 1136.0f / 640.0f, {0, 95.5493f, 1024, 576.9014f}, "wider frame: top and bottom go"},
        {{10, 20, 1024, 768}, 1136.0f / 640.0f, {10, 115.5493f, 1024, 576.9014f}, "the rectangle's origin stays"},
        {{0, 0, 1136, 640}, 1024.0f / 768.0f, {141.3333f, 0, 853.3333f, 640}, "narrower frame: the sides go"},
        {{0, 0, 200, 100}, 2.0f, {0, 0, 200, 100}, "same shape"},
    };
    for (const Row& row : rows) {
        const wren::Rect got = BaseAppState::cropToAspect(row.texture, row.aspect);
        EXPECT_NEAR(got.origin.x, row.expected.origin.x, 0.01f) << row.why;
        EXPECT_NEAR(got.origin.y, row.expected.origin.y, 0.01f) << row.why;
        EXPECT_NEAR(got.size.width, row.expected.size.width, 0.01f) << row.why;
        EXPECT_NEAR(got.size.height, row.expected.size.height, 0.01f) << row.why;
    }

    // On a widget: its sprite's texture rectangle, against the 1136 x 640 frame.
    wren::ui::ImageView* image = wren::ui::ImageView::create();
    auto* sprite = dynamic_cast<wren::Sprite*>(image->getVirtualRenderer());
    ASSERT_NE(sprite, nullptr);
    sprite->setTextureRect(wren::Rect(0, 0, 1024, 768));
    BaseAppState::fitBackground(image);
    EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, 1024.0f);
    // Adding 0.5 before the cast rounds to the nearest whole number: 576.9 becomes 577, where a
    // plain cast would give 576.
    EXPECT_EQ(static_cast<int>(sprite->getTextureRect().size.height + 0.5f), 577);
    EXPECT_NEAR(sprite->getTextureRect().origin.y, (768.0f - 576.9014f) / 2.0f, 0.01f);
    // A widget without a sprite is left alone.
    BaseAppState::fitBackground(wren::ui::Layout::create());
    // Null is accepted too, so a caller can pass on a failed widget lookup without checking it.
    BaseAppState::fitBackground(nullptr);
}

// The back key, as the window reports Escape, reaches the back-key stack.
TEST_F(GameTest, TheBackKeyClosesTheLastWindow) {
    struct Window : KeyBackListener {
        void onKeyBack() override { ++backs; }
        int backs = 0;
    };
    // The controller is given the addresses of these locals, so neither may still be listed when
    // the test ends.
    Window first, second;
    startWithScripts();
    KeyBackController::instance()->addListener(&first);
    KeyBackController::instance()->addListener(&second);
    wren::EventKeyboard pressed(wren::EventKeyboard::KeyCode::KEY_BACK, true);
    wren::EventKeyboard released(wren::EventKeyboard::KeyCode::KEY_BACK, false);
    director_->getEventDispatcher()->dispatchEvent(&pressed);
    // Press and release are both sent, as for a real key, and together they must count as one step
    // back.
    director_->getEventDispatcher()->dispatchEvent(&released);
    EXPECT_EQ(second.backs, 1);
    EXPECT_EQ(first.backs, 0);
    // The window that was told to go back has also left the list, which is why only the first one
    // needs removing below.
    EXPECT_EQ(KeyBackController::instance()->listeners().size(), 1u);
    KeyBackController::instance()->removeListener(&first);
}

}  // namespace
