#pragma once

// What the start-up, screen and settings tests share: the real director over a GL view
// of a chosen frame size that presents nothing, a fake clock that frames advance by
// hand, and the game's data files written into the shared temporary bundle: the engine
// layer's configuration, a UI configuration with one design resolution, language texts
// and a plain layout for every screen state. The application object is started by the
// test and shut down by the director's purge after it.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/state/shell/GameScene.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/KeyBackController.h"
#include "src/world/sound/SoundController.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/Kestrel/src/script/ScriptFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"

namespace skyfort::test {

// A GL view with the frame of a device screen that presents nothing: frames draw into
// the shared headless context, whose pixels a test may read (GameTest::watch).
class FrameView : public wren::GLView {
public:
    static FrameView* create(float width, float height) {
        auto* view = new FrameView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    void swapBuffers() override {}
    void end() override {}
};

using LanguageTexts = std::vector<std::pair<std::string, std::string>>;

// A language file: a 32-bit count, then each key and text after its 16-bit length,
// little-endian.
inline std::string languageFile(const LanguageTexts& texts) {
    std::string out;
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(static_cast<uint32_t>(texts.size()), 4);
    for (const auto& [key, text] : texts) {
        put(static_cast<uint32_t>(key.size()), 2);
        out += key;
        put(static_cast<uint32_t>(text.size()), 2);
        out += text;
    }
    return out;
}

struct Rgb {
    uint8_t r, g, b;
};

// A layout whose root is a panel of one colour covering the design, with the given
// children (JSON objects, comma-separated).
inline std::string panelLayout(int width, int height, Rgb colour, const std::string& children = "") {
    return "{\"version\": \"1.2.0.0\", \"designWidth\": " + std::to_string(width) + ", \"designHeight\": " +
           std::to_string(height) + ", \"widgetTree\": {\"classname\": \"Panel\", \"options\": {\"name\": \"root\", " +
           "\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
           ", \"colorType\": 1, \"bgColorR\": " + std::to_string(colour.r) + ", \"bgColorG\": " +
           std::to_string(colour.g) + ", \"bgColorB\": " + std::to_string(colour.b) +
           ", \"bgColorOpacity\": 255}, \"children\": [" + children + "]}}";
}

inline const LanguageTexts& englishTexts() {
    static const LanguageTexts texts = {
        {"TID_MAIN_TIME_DAY", " days"},   {"TID_MAIN_TIME_HOUR", " hours"},
        {"TID_MAIN_TIME_MINUTE", " min"}, {"TID_MAIN_TIME_SECOND", " s"},
        {"TID_MEMBER", "Member"},         {"TID_PT_ELDER", "Elder"},
        {"TID_VICE_CHAIRMAN", "Co-leader"}, {"TID_CHAIRMAN", "Leader"},
        {"TID_GUILD_JOIN_TYPE0", "Open"}, {"TID_GUILD_JOIN_TYPE1", "Invite"},
        {"TID_GUILD_JOIN_TYPE2", "Closed"}, {"TID_LOADING", "Loading"},
    };
    return texts;
}

inline const LanguageTexts& chineseTexts() {
    static const LanguageTexts texts = {
        {"TID_MAIN_TIME_DAY", "天"}, {"TID_MAIN_TIME_HOUR", "小时"},
        {"TID_MAIN_TIME_MINUTE", "分"}, {"TID_MAIN_TIME_SECOND", "秒"},
        {"TID_LOADING", "加载中"},
    };
    return texts;
}

// Its members are open to the table-driven tests' rows.
class GameTest : public wren::test::GLTest {
public:
    static constexpr int kFrameWidth = 1136;
    static constexpr int kFrameHeight = 640;
    static constexpr const char* kLayoutFolder = "datafiles/ui/layout/1136_640_ENG/";
    // The colour of the loading screen's panel and of every other state's.
    static constexpr Rgb kLoadingColour{30, 60, 90};
    static constexpr Rgb kStateColour{90, 30, 60};

    void SetUp() override {
        wren::test::GLTest::SetUp();
        if (IsSkipped()) return;
        folders_.clear();
        director_ = wren::Director::getInstance();
        director_->setOpenGLView(FrameView::create(kFrameWidth, kFrameHeight));
        SoundController::instance()->setPlayMusic(true);
        SoundController::instance()->setPlayAudio(true);
        while (!KeyBackController::instance()->listeners().empty()) KeyBackController::instance()->dropTop();
        // The time and post words are kept for the process once read: each test reads
        // them from its own language files.
        clearWordCaches();
        writeGameData();
    }

    void TearDown() override {
        // What the test made and handed to the pool goes while its GL context and
        // caches are still the ones it was made with.
        wren::PoolManager::getInstance()->getCurrentPool()->clear();
        clearWordCaches();
        // A scene that never entered (no frame drawn) does not exit with the purge: the
        // game shuts down before it, as the program's end does.
        AppGame* app = AppGame::instance();
        if (app->getScene() && (!director_ || director_->getRunningScene() != app->getScene())) app->destroy();
        if (director_) purge();
        kestrel::ScriptSystem::instance().shutdown();
        kestrel::Kestrel::destroy();
        folders_.clear();
    }

    void writeBundle(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(folders_.writeBundle(name, bytes)) << name;
    }
    void writeLayout(const std::string& file, const std::string& text) { writeBundle(kLayoutFolder + file, text); }

    // The engine layer's configuration, a UI configuration choosing the frame's own
    // design, both languages, and a panel for every state.
    void writeGameData() {
        writeBundle("datafiles/xapp.cfg",
                    "<Kestrel fps=\"60\"><MutiLanuage value=\"datafiles/language\"/></Kestrel>");
        writeBundle("datafiles/ui/gui.cfg",
                    "<gui><DesignResolutions><r width=\"1136\" height=\"640\" language=\"ENG\"/></DesignResolutions>"
                    "<tips><color rgba=\"255,255,0,200\"/><maxDispLine value=\"6\"/></tips></gui>");
        writeBundle("datafiles/language/ENG.mlt", languageFile(englishTexts()));
        writeLayout("LoadingBar.ejson", panelLayout(kFrameWidth, kFrameHeight, kLoadingColour));
        for (const char* file :
             {"SystemNotice.ejson", "main.ejson", "ShopState.ejson", "SingleBattleState.ejson", "WarState.ejson",
              "BattleDefend.ejson", "XMessageBox.ejson", "GameSet.ejson", "PlayerInfoState.ejson",
              "OtherPlayerInfo.ejson", "RegisterState.ejson", "GameRankState.ejson", "GameHelp.ejson",
              "GuildViewState.ejson", "AchievementState.ejson", "SendGuildMail.ejson", "MailState.ejson",
              "ChatState.ejson", "ReplayState.ejson", "LookPlayerState.ejson", "DailyTaskState.ejson",
              "LoginReward.ejson", "NoticeState.ejson", "BigMap.ejson", "BigMapMatchState.ejson", "PowState.ejson",
              "DefendTimeState.ejson", "BattleInfoState.ejson", "GharryShopState.ejson"}) {
            writeLayout(file, panelLayout(kFrameWidth, kFrameHeight, kStateColour));
        }
    }

    // The game's start-up, as the application's launch runs it. The director's first
    // loop after a scene starts only takes the time (a frame of length 0 is skipped),
    // as the program's first does.
    AppGame* start() {
        AppGame* app = AppGame::instance();
        app->init();
        director_->mainLoop();
        return app;
    }
    // The start-up and its first tick: Lua runs with the game's globals.
    AppGame* startWithScripts() {
        AppGame* app = start();
        frame();
        return app;
    }
    // The director's end (its scene exits), as the program's run ends; the director
    // goes with it.
    void purge() {
        director_->requestPurge();
        director_->mainLoop();
        director_ = nullptr;
    }
    // One frame `ms` after the last: the engine layer's timers and events, then drawing.
    void frame(int ms = 17) {
        beforeFrame();
        clock_.advanceMicros(int64_t(ms) * 1000);
        director_->mainLoop();
    }

    lua_State* lua() const { return kestrel::ScriptSystem::instance().state(); }
    void runLua(const std::string& source) {
        ASSERT_NE(lua(), nullptr);
        kestrel::test::runLua(lua(), source);
    }
    // tostring() of a Lua expression.
    std::string evalLua(const std::string& expression) {
        return lua() ? kestrel::test::evalLua(lua(), expression) : std::string("no state");
    }

    // From now on frames are drawn on the whole surface, for a test that reads their
    // pixels; until then they are drawn blindfolded (see HeadlessGL::blindfold).
    void watch() {
        watched_ = true;
        wren::test::HeadlessGL::context();
    }
    void beforeFrame() const {
        if (!watched_) wren::test::HeadlessGL::blindfold();
    }

    wren::test::FakeClock clock_;
    bool watched_ = false;
    const kestrel::test::TestFolders& folders_ = kestrel::test::TestFolders::get();
    wren::Director* director_ = nullptr;
};

}  // namespace skyfort::test
