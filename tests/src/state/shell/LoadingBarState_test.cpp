#include "src/state/shell/LoadingBarState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "src/app/AppGame.h"
#include "src/state/shell/GameScene.h"
#include "tests/support/ScreenHarness.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using skyfort::test::FixtureLayout;
using skyfort::test::Rgb;
using skyfort::test::ScreenTest;
using Kind = skyfort::test::FixtureWidget::Kind;

constexpr Rgb kBackground{20, 30, 60};
constexpr Rgb kBarColour{80, 200, 90};

// "LoadingBar.ejson": the background, the title, the 400 x 24 bar at (568, 160), the
// status line and the hint below it.
const FixtureLayout& loadingLayout() {
    static const FixtureLayout rows = {
        {"bg", Kind::Image, "", 568, 320, 1136, 640, kBackground},
        {"imgTitle", Kind::Image, "", 568, 480, 256, 64, {230, 180, 40}},
        {"LoadingRun", Kind::Bar, "", 568, 160, 400, 24, kBarColour},
        {"status", Kind::Label, "", 568, 112, 0, 0, {255, 255, 255}, "status"},
        {"remindInfo", Kind::Label, "", 568, 80, 0, 0, {255, 255, 255}, ""},
    };
    return rows;
}

// The update script the screen runs counts its runs; the rest of the script world is
// the recording module.
constexpr const char* kUpdaterFixture = "UPDATER_RUNS = (UPDATER_RUNS or 0) + 1\n";

bool looksLike(wren::test::Color got, Rgb want) {
    return std::abs(got.r - want.r) <= 3 && std::abs(got.g - want.g) <= 3 && std::abs(got.b - want.b) <= 3;
}

int queueTexture(lua_State*) {
    kestrel::TextureMan::instance()->loadTextureAsync(
        kestrel::HashString(std::string(ScreenTest::kLayoutFolder) + skyfort::test::kFlatImage));
    return 0;
}

class LoadingScreenTest : public ScreenTest {
public:
    void SetUp() override {
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeScreen("LoadingBar.ejson", loadingLayout(), kBackground, false);
        writeLanguage(skyfort::test::identityTexts(
            {{"TID_ASSERT_CHECK_UPDATE"}, {"TID_ASSERT_DOWNLOADING_RES", "%d%%"}, {"TID_ASSERT_LOADING_RES"}}));
        writeBundle(LoadingBarState::kUpdaterScript, kUpdaterFixture);
        app_ = startScreens();
        record({"AssetUpdater.notifyFinish", "AssetUpdater.notifyUpdaterError", "AssetUpdater.needDownloadNewApp",
                "AssetUpdater.serverUnderMaintenance", "Boost.run", "Boost.setRemindInfo", "TroopMgr.setDropSet"});
        // Boost.run answers the numbers of RUNS in turn, then 100.
        runLua("RUNS = {} BOOST_RUNS = 0");
        answer("Boost.run", "function(screen) BOOST_RUNS = BOOST_RUNS + 1 return table.remove(RUNS, 1) or 100 end");
        answer("Boost.setRemindInfo", "'Walls keep raiders out'");
        loading_ = dynamic_cast<LoadingBarState*>(app_->findState("LoadingBarState"));
        ASSERT_NE(loading_, nullptr);
        // The first tick of the screen's timer runs the update script.
        step(3);
        ASSERT_EQ(evalLua("UPDATER_RUNS"), "1");
        calls();
    }

    // Frames until "Boost.run" has run once more (at most one timer period).
    void tickBoost() {
        const std::string before = evalLua("BOOST_RUNS");
        for (int i = 0; i < 4 && evalLua("BOOST_RUNS") == before; ++i) step(1);
        ASSERT_NE(evalLua("BOOST_RUNS"), before) << "Boost.run did not run";
    }
    bool timerRuns() const { return kestrel::Kestrel::timeSystem()->find(loading_) != nullptr; }
    // The calls since the last read, the screen shown as "screen".
    std::vector<std::string> scriptCalls() {
        std::vector<std::string> out = calls();
        for (std::string& call : out) call = std::regex_replace(call, std::regex("userdata: 0x[0-9a-f]+"), "screen");
        return out;
    }
    std::string hint() const {
        const auto* text = dynamic_cast<wren::ui::Text*>(wren::ui::findWidgetByName(loading_->root(), "remindInfo"));
        return text ? text->getString() : "(none)";
    }
    // Closes the screen for another, then opens it again, both at once. (Not the home
    // screen: it opens its side panels, which would stay over the loading screen.)
    void reopen() {
        app_->translateState("ShopState", false);
        app_->translateState("LoadingBarState", false);
    }

    AppGame* app_ = nullptr;
    LoadingBarState* loading_ = nullptr;
};

// The bar's steps: never past 100, never below what it shows, nothing while closed;
// and it draws what it holds.
TEST_F(LoadingScreenTest, TheBarStopsAtAHundredAndStaysWhileClosed) {
    EXPECT_EQ(loading_->statusText(), "TID_ASSERT_CHECK_UPDATE");
    struct Row {
        int steps;
        int progress;
    } rows[] = {{-5, 0}, {0, 0}, {30, 30}, {2147483647, 100}, {1, 100}};
    for (const Row& row : rows) {
        std::string id = "TID_ASSERT_LOADING_RES";
        EXPECT_EQ(loading_->updateStatus(id, row.steps), "TID_ASSERT_LOADING_RES");
        EXPECT_EQ(loading_->progress(), row.progress) << row.steps;
    }
    EXPECT_EQ(loading_->statusText(), "TID_ASSERT_LOADING_RES");

    reopen();
    EXPECT_EQ(loading_->progress(), 0);
    std::string id = "TID_ASSERT_LOADING_RES";
    loading_->updateStatus(id, 50);
    watch();
    step(1);
    // The bar's left half is filled, the right half shows the background.
    EXPECT_TRUE(looksLike(rgbaAt(568 - 100, 160), kBarColour)) << rgbaAt(568 - 100, 160);
    EXPECT_TRUE(looksLike(rgbaAt(568 + 100, 160), kBackground)) << rgbaAt(568 + 100, 160);

    app_->translateState("HomeState", false);
    loading_->updateStatus(id, 20);
    loading_->onTextureLoaded(kestrel::HashString("t.png"));
    loading_->onSuccess();
    EXPECT_EQ(loading_->progress(), 50) << "closed";
}

// Two files: the updater reports three successes (one per file and the last for the
// update); each advances the bar by 10 and reaches the script.
TEST_F(LoadingScreenTest, EachSuccessAdvancesTheBarAndReachesTheScript) {
    for (int i = 0; i < 3; ++i) loading_->onSuccess();
    EXPECT_EQ(loading_->progress(), 30);
    EXPECT_EQ(scriptCalls(), std::vector<std::string>(3, "AssetUpdater.notifyFinish()"));
    EXPECT_EQ(loading_->statusText(), "TID_ASSERT_LOADING_RES");
    EXPECT_TRUE(loading_->isUpdateFinished());
    loading_->onError(1);
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"AssetUpdater.notifyUpdaterError(1)"});
}

// Maintenance or a new build ends the timer and empties the status line; successes
// after it are ignored.
TEST_F(LoadingScreenTest, MaintenanceAndNewBuildsEndTheTimer) {
    struct Row {
        const char* name;
        void (*report)(LoadingBarState*);
        const char* call;
    } rows[] = {
        {"maintenance", [](LoadingBarState* s) { s->onMaintenance(100, 60); },
         "AssetUpdater.serverUnderMaintenance(100, 60)"},
        {"new build", [](LoadingBarState* s) { s->onNewAppRequired("https://store.example/skyfort"); },
         "AssetUpdater.needDownloadNewApp(\"https://store.example/skyfort\")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reopen();
        scriptCalls();
        row.report(loading_);
        EXPECT_EQ(scriptCalls(), std::vector<std::string>{row.call});
        EXPECT_EQ(loading_->statusText(), "");
        EXPECT_TRUE(timerRuns());
        step(4);
        EXPECT_FALSE(timerRuns());
        loading_->onSuccess();
        EXPECT_TRUE(scriptCalls().empty());
        EXPECT_EQ(loading_->progress(), 0);
        EXPECT_FALSE(loading_->isUpdateFinished());
    }
}

// Once the update has finished, "Boost.run" is asked on each tick: 0 waits, a value
// under 100 shows the hint once, 100 with the textures ready asks for the home screen
// on that tick (it opens on the next) and ends the timer.
TEST_F(LoadingScreenTest, BoostRunDecidesWhenTheHomeScreenOpens) {
    runLua("RUNS = {0, 50, 50, 100}");
    step(6);
    EXPECT_TRUE(scriptCalls().empty()) << "nothing before the update has finished";
    loading_->onSuccess();
    scriptCalls();
    GameScene* scene = app_->getScene();

    tickBoost();
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"Boost.run(screen)"});
    EXPECT_EQ(hint(), "");
    tickBoost();
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"Boost.run(screen)", "Boost.setRemindInfo()"}));
    EXPECT_EQ(hint(), "Walls keep raiders out");
    tickBoost();
    EXPECT_EQ(scriptCalls(), std::vector<std::string>{"Boost.run(screen)"}) << "the hint shows once";
    EXPECT_EQ(scene->pendingState(), nullptr);
    tickBoost();
    EXPECT_EQ(scriptCalls(), (std::vector<std::string>{"Boost.run(screen)", "TroopMgr.setDropSet(0)"}));
    EXPECT_TRUE(loading_->isBootDone());
    EXPECT_EQ(scene->pendingState(), app_->findState("HomeState"));
    EXPECT_EQ(scene->currentState(), loading_);
    EXPECT_FALSE(timerRuns());
    step(1);
    EXPECT_EQ(scene->currentState(), app_->findState("HomeState"));
}

// A texture the boot's step queues holds the switch until the texture manager has
// nothing left to load.
TEST_F(LoadingScreenTest, ATextureQueuedByTheBootDelaysTheSwitch) {
    lua_register(lua(), "queueTexture", queueTexture);
    answer("Boost.run", "function() BOOST_RUNS = BOOST_RUNS + 1 if BOOST_RUNS == 1 then queueTexture() end return 100 end");
    loading_->onSuccess();
    const int progress = loading_->progress();
    tickBoost();
    EXPECT_TRUE(loading_->isBootDone());
    EXPECT_FALSE(loading_->areTexturesReady());
    EXPECT_EQ(app_->getScene()->pendingState(), nullptr);
    EXPECT_TRUE(timerRuns());
    for (int i = 0; i < 600 && !loading_->areTexturesReady(); ++i) {
        step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loading_->areTexturesReady());
    EXPECT_EQ(loading_->progress(), progress + LoadingBarState::kTextureStep);
    for (int i = 0; i < 4 && app_->getScene()->currentState() == loading_; ++i) step(1);
    EXPECT_EQ(app_->getScene()->currentState(), app_->findState("HomeState"));
}

// The screen opened again (a reconnect does that) runs its timer at once, but not the
// update script a second time.
TEST_F(LoadingScreenTest, AReopenedScreenRunsItsTimerNotTheScript) {
    reopen();
    EXPECT_TRUE(timerRuns());
    EXPECT_EQ(loading_->progress(), 0);
    step(12);
    EXPECT_EQ(evalLua("UPDATER_RUNS"), "1");
    EXPECT_TRUE(loading_->isScriptStarted());
}

// The download status is the translated text used as a format: only a format whose
// conversions match the percentage is filled (the language files come with updates).
TEST_F(LoadingScreenTest, TheDownloadStatusIsACheckedFormat) {
    struct Row {
        const char* format;
        const char* shown;
    } rows[] = {{"%d%%", "42%"}, {"%s loaded", "%s loaded"}, {"%d of %d", "%d of %d"}, {"%n%d", "%n%d"}};
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        // A language other than the one loaded, so that the new file is read.
        const char* language = index++ % 2 == 0 ? "ZHO" : "ENG";
        writeBundle(std::string("datafiles/language/") + language + ".mlt",
                    skyfort::test::languageFile({{"TID_ASSERT_DOWNLOADING_RES", row.format}}));
        ASSERT_TRUE(kestrel::Kestrel::setLanguage(language));
        loading_->onProgress(42, "downloading   a.png");
        EXPECT_EQ(loading_->statusText(), row.shown);
        EXPECT_TRUE(loading_->isStatusBusy());
    }
}

}  // namespace
