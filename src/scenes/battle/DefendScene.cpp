#include "src/scenes/battle/DefendScene.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Kestrel/src/os/FileSystem.h"

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/GameController.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/state/battle/DefendState.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/platform/Clock.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Widget.h"

wren::Scene* DefendScene::create(const SceneSetup& setup) {
    auto* stager = new DefendScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

DefendScene::~DefendScene() {
    if (clock_) wren::setClock(nullptr);
}

void DefendScene::update(float) {
    AppGame* app = AppGame::instance();
    if (app->phase() < AppGame::kPhaseScripts) return;
    if (!entered_) {
        // The defence starts over the player's own base, as the defence schedule's
        // transition would bring it.
        if (!homeOfReturningPlayer()) return;
        // The notices of the first home entry are closed first: they would stand over
        // the battle.
        quietFrames_ = closeFirstNotices(app, askedToClose_) ? quietFrames_ + 1 : 0;
        if (quietFrames_ < kQuietFrames) return;
        entered_ = true;
        for (const auto& kept : VideoMgr::instance().videoFiles()) keptBefore_.push_back(kept.second);
        GameController::instance().setGameMode(kLiveDefence);
        app->translateState("DefendState", false);
        return;
    }
    DefendState* screen = DefendState::find();
    if (told_ || !screen || !screen->isActive()) return;
    wren::ui::Widget* top = screen::find(screen->root(), "bg_result_top");
    if (!top || !top->isVisible() || ++resultFrames_ < kLandFrames) return;
    told_ = true;
    wren::ui::Widget* bar = screen::find(top, "BitmapLabel_starts");
    auto* colour = dynamic_cast<wren::ui::Layout*>(screen::find(top, "Panel_color"));
    const wren::Color3B c = colour ? colour->getBackGroundColor() : wren::Color3B();
    // The scripts saved the battle as a new video of the store, which they keep: the
    // one kept now that was not when the defence began, and is in the cache folder.
    std::string saved = "none";
    const std::string cache = kestrel::FileSystem::instance()->getCachePath();
    for (const auto& [id, name] : VideoMgr::instance().videoFiles()) {
        if (std::find(keptBefore_.begin(), keptBefore_.end(), name) != keptBefore_.end()) continue;
        if (std::filesystem::exists(cache + (cache.empty() || cache.back() == '/' ? "" : "/") + name)) saved = name;
    }
    std::printf("defend: stars %s colour %d %d %d video %s\n", widgetText(bar).c_str(), c.r, c.g, c.b,
                saved.c_str());
    std::fflush(stdout);
}
