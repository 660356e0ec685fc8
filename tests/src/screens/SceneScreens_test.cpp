// The screen check over every scene of `skyfort --scene`: each run as the program runs
// it, headless, and checked on the frame its own test takes its picture of (or the third,
// for the scenes that show no widget at all: nothing of theirs is checked, and many
// frames would only cost time). The engine's own scenes know no language and no design
// resolution and run once. The scenes over the game's start-up run twice, in each
// language, at resolutions that turn from one scene to the next, so that together they
// meet every resolution in both languages; the walk through the game (GameScreens) shows
// every screen at each of them, and the scenes of the screens it does not reach run at
// each of them.
//
// SKYFORT_SCREEN_ONLY=<screen> (say "shop:ShopState") keeps only that screen's faults and
// lines; SKYFORT_SCREEN_FAULTS=1 prints them.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/app/CommandLine.h"
#include "src/scenes/SceneCatalog.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/src/app/ProgramFixture.h"
#include "tests/support/GameScreenCheck.h"
#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventListenerCustom.h"

namespace {

using skyfort::test::ScreenSetting;

struct SceneStop {
    const char* scene;
    // The frame its own test reads: what the scene stages is up by then.
    int frames;
};

const SceneStop kSceneStops[] = {
    {"demo", 3},           {"quad", 3},           {"empty", 3},           {"script", 3},
    {"bindings", 3},       {"particles", 3},      {"text", 3},            {"widgets", 3},
    {"lists", 30},         {"kestrel", 3},        {"effects", 3},         {"layout", 3},
    {"layout-binary", 3},  {"armature", 3},       {"base", 3},            {"base-drag", 30},
    {"visuals", 3},        {"shell-lists", 60},   {"dialogs", 90},        {"profile", 60},
    {"camp-choice", 180},  {"battle", 3},         {"building-window", 40}, {"replay", 297},
    {"routes", 3},         {"guild-castle", 60},  {"worldmap", 180},      {"shop", 60},
    {"mail", 120},         {"chat", 60},          {"rankings", 60},       {"training", 90},
    {"defend", 1500},      {"embattle", 240},     {"tutorial", 420},      {"tutorial-route", 120},
};

struct SceneRun {
    SceneStop stop;
    ScreenSetting setting;
};

// The scenes whose screens the walk through the game does not reach (a town's dialog
// over the world map as the scene taps it, the mail's report opened, a live defence and
// its result panel): each runs in both languages at every design resolution.
const std::set<std::string> kEverySetting = {"worldmap", "mail", "defend"};

// The settings of a game scene's runs: "ENG" at one resolution, "ZHO" at the next, the
// first resolution turning with each game scene.
std::vector<SceneRun> sceneRuns() {
    const std::vector<ScreenSetting>& all = skyfort::test::screenSettings();
    const auto setting = [&all](size_t resolution, const char* language) {
        for (const ScreenSetting& s : all) {
            if (s.width == all[2 * (resolution % 3)].width && s.height == all[2 * (resolution % 3)].height &&
                std::string(s.language) == language) {
                return s;
            }
        }
        return all.front();
    };
    std::vector<SceneRun> runs;
    size_t games = 0;
    for (const SceneStop& stop : kSceneStops) {
        const SceneCatalog::Entry* entry = SceneCatalog::find(stop.scene);
        if (entry && entry->startsGame && kEverySetting.count(stop.scene)) {
            for (const ScreenSetting& each : all) runs.push_back({stop, each});
        } else if (entry && entry->startsGame) {
            runs.push_back({stop, setting(games, "ENG")});
            runs.push_back({stop, setting(games + 1, "ZHO")});
            ++games;
        } else {
            runs.push_back({stop, all.front()});
        }
    }
    return runs;
}

class SceneScreens : public testing::TestWithParam<SceneRun> {
protected:
    void SetUp() override {
        if (!skyfort::test::canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
        kestrel::test::TestFolders::get().clear();
    }
    void TearDown() override { kestrel::test::TestFolders::get().clear(); }
};

TEST_P(SceneScreens, ShowNoFaultButTheKnownOnes) {
    const SceneRun& run = GetParam();
    const kestrel::test::TestFolders& folders = kestrel::test::TestFolders::get();
    // The language the player chose last time.
    ASSERT_TRUE(folders.writeWritable(".settings", run.setting.settingsFile()));

    skyfort::test::ScreenCheck check(skyfort::test::gameScreenNamer(run.stop.scene),
                                     skyfort::test::gameForeignText(), skyfort::test::gameFloatingTips());
    check.setResourcePictures(skyfort::test::gameResourcePictures());
    std::vector<skyfort::test::ScreenFault> faults;
    bool checked = false;
    const auto frames = static_cast<uint32_t>(run.stop.frames);
    CommandLineOptions options;
    options.dataDir = SKYFORT_SOURCE_DIR "/assets";
    options.display = CommandLineOptions::Display::Headless;
    options.scene = run.stop.scene;
    options.frames = run.stop.frames;
    options.width = run.setting.width;
    options.height = run.setting.height;
    std::ostringstream errors;
    // The check reads the frame the run stops on, as it was drawn.
    const int status = skyfort::test::runProgram(options, errors, [&](wren::Director* director) {
        director->getEventDispatcher()->addCustomEventListener(wren::Director::EVENT_AFTER_DRAW,
                                                               [&, director](wren::EventCustom*) {
                                                                   if (checked || director->getTotalFrames() < frames) return;
                                                                   faults = check.checkRunningScene();
                                                                   checked = true;
                                                               });
    });
    ASSERT_EQ(status, 0) << errors.str();
    ASSERT_TRUE(checked) << "the scene drew no frame " << frames;
    skyfort::test::expectKnownFaults(run.setting, run.stop.scene, faults);
}

INSTANTIATE_TEST_SUITE_P(Catalog, SceneScreens, testing::ValuesIn(sceneRuns()),
                         [](const testing::TestParamInfo<SceneRun>& info) {
                             std::string name = std::string(info.param.stop.scene) + "_" + info.param.setting.name();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// A new scene of the catalog is checked too: it needs its row above.
TEST(SceneScreensTable, CoversTheCatalog) {
    std::set<std::string> rows;
    for (const SceneStop& stop : kSceneStops) rows.insert(stop.scene);
    for (const SceneCatalog::Entry& entry : SceneCatalog::entries()) {
        EXPECT_TRUE(rows.count(entry.name)) << "no screen check for the scene " << entry.name;
    }
    EXPECT_EQ(rows.size(), SceneCatalog::entries().size());
}

}  // namespace
