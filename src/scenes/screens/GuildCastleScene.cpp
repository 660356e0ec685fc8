/*
 * Drives the guild castle through a small state machine: wait for the boot, open the window over a
 * quiet home screen, then touch an elder's row once the members are listed. Each update handles
 * one step and returns early while its condition is unmet, so step_ advances only when that step's
 * work is finished. The window is looked up afresh in each step, and no pointer to it is kept
 * between updates.
 */
#include "src/scenes/screens/GuildCastleScene.h"

#include "src/app/AppGame.h"
#include "src/app/FrameClock.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/scenes/GameSceneStart.h"
#include "src/scenes/SceneCatalog.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/state/social/GuildCastleWindow.h"
#include "wren/base/Director.h"
#include "wren/base/Touch.h"
#include "wren/extension/TableViewCell.h"
#include "wren/platform/Clock.h"

namespace {

enum GuildCastleSceneStep { kCastleWaitScripts, kCastleWaitHome, kCastleWaitMembers, kCastleDone };

}  // namespace

wren::Scene* GuildCastleScene::create(const SceneSetup& setup) {
    auto* stager = new GuildCastleScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    return startGameScene(stager, setup, stager->clock_);
}

GuildCastleScene::~GuildCastleScene() {
    if (clock_) wren::setClock(nullptr);
}

void GuildCastleScene::update(float) {
    switch (step_) {
    case kCastleWaitScripts:
        if (!bootSampleGame(kLanguage)) return;
        step_ = kCastleWaitHome;
        return;
    case kCastleWaitHome: {
        HomeState* home = homeOfReturningPlayer();
        // A missing home counts as a disturbance too: it short-circuits the call and sets the
        // count back to 0.
        quietFrames_ = home && closeFirstNotices(AppGame::instance(), askedToClose_) ? quietFrames_ + 1 : 0;
        if (quietFrames_ < kQuietFrames) return;
        auto* castle = dynamic_cast<GuildCastleWindow*>(BuildingPopWindow::findWindow(GuildCastleWindow::kWindowId));
        // Returning here keeps step_ and the quiet count, so a window or panel that is not ready
        // yet is tried again on the next update.
        if (!home || !castle || !castle->panel()) return;
        // The script function runs before the window opens, so the guild it enters is in place
        // when open() is called.
        callScriptFunction("Guilds.enter");
        // The windows are panels of the operation bar's layout, shown with it.
        GameController::instance().operationBar().setVisible(true);
        castle->open(nullptr, nullptr);
        castle->setShown(true);
        castle->playSlideAction(1);
        step_ = kCastleWaitMembers;
        return;
    }
    case kCastleWaitMembers: {
        auto* castle = dynamic_cast<GuildCastleWindow*>(BuildingPopWindow::findWindow(GuildCastleWindow::kWindowId));
        // Rows count from 0, so with kElderRow at 2 at least three members must be listed.
        if (!castle || castle->members().size() <= kElderRow || !castle->memberTable()) return;
        wren::extension::TableViewCell* row = castle->memberTable()->cellAtIndex(kElderRow);
        if (!row) return;
        // A finger on the middle of the row, where the menu opens.
        wren::Touch touch;
        // The size comes from the row's first child; a row without children gives a zero size, and
        // the touch then falls on the row's origin.
        const wren::Size size = row->getChildren().empty() ? wren::Size() : row->getChildren().at(0)->getContentSize();
        const wren::Vec2 middle = row->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        // In the view's points, y down, as the window's touches come (the headless frame is
        // the design's size).
        touch.setTouchInfo(0, middle.x, wren::Director::getInstance()->getWinSize().height - middle.y);
        // The table's handler is called directly, and the touch lives on the stack only until this
        // case returns.
        castle->tableCellTouched(castle->memberTable(), row, &touch);
        step_ = kCastleDone;
        return;
    }
    default: return;
    }
}
