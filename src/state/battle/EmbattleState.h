#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/script/visitors/ResouceVisitor.h"
#include "src/script/visitors/battle/BattleTrophiesVistor.h"
#include "src/script/visitors/battle/EmbattleRoreworVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/TroopTableView.h"
#include "src/world/visuals/DropArmyDisplay.h"

class EmbattleEffect;

namespace wren::ui {
class Widget;
}

// The screen before an attack, over the opponent's base: the opponent's plunder and
// rings, a search for another one, up to three war teams (an air ship each) whose
// routes the player draws and confirms on a flag, a 3-2-1 countdown while the ship
// starts, troops boarded from the troop strip in drop-set batches and the guild's
// troops on a timer, launch delays on a bar, and then the deployment or the way home.
// The scripts hand it the opponent, the foreword and the resources through the
// visitors; the route controller, the camera, the troop strip and the boarding
// displays call it back. Everything runs on the main thread.
class EmbattleState : public BaseAppState,
                      public RouteListener,
                      public CameraListener,
                      public BattleTrophiesVistor,
                      public TroopTableView::Listener,
                      public kestrel::UserEventListener,
                      public FirstGuide::WarListener,
                      public EmbattleRoreworVisitor,
                      public ResouceVisitor,
                      public kestrel::ITimerCallBack,
                      public DropArmyDisplayListener {
public:
    // A war team button's tag while it is not idle (idle: its index).
    static constexpr int32_t TEAM_TAG_DRAWING = -553;
    static constexpr int32_t TEAM_TAG_FLYING = -552;
    static constexpr int32_t TEAM_TAG_ARRIVED = -555;
    static constexpr int32_t kMaxTeams = 3;
    static constexpr int32_t kEventDeployed = 10;
    static constexpr int32_t kEventSetArmy = 32;
    static constexpr int32_t kEventGotoSearch = 38;
    static constexpr uint64_t kGuildDropMs = 200;
    static constexpr uint64_t kDropMs = 100;
    // A guild unit's tag on the route after the first (whose tag is the guild count).
    static constexpr int32_t kGuildUnitTag = 12;
    // The flag stands a little beside the route's last point.
    static constexpr float kFlagOffsetX = 0.2f;
    static constexpr float kFlagOffsetY = 1.0f;
    static constexpr float kCountdownIn = 0.1f;
    static constexpr float kCountdownGrow = 0.5f;
    static constexpr float kCountdownOut = 0.25f;
    static constexpr float kForewordSeconds = 0.8f;
    // The whole knob bar stands for 105 s.
    static constexpr float kDelayBarSeconds = 210.0f * 0.5f;

    EmbattleState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~EmbattleState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    // ---- the scripts ----
    void onSearchFinish(int32_t result) override;
    void onOpponentInfo(int32_t, int32_t, int32_t, double, const char* name) override;
    void onReceiveGuildInfo(const char* name, int32_t icon) override;
    void onTrophiesResouce(uint32_t type, int32_t amount) override;
    void onTrophiesRing(int32_t win, int32_t lose) override;
    void onReceiveDialog(const char* image, uint32_t textId, bool left, float delay) override;
    void onUpdateResource(uint32_t type, uint32_t current, uint32_t max) override;

    // ---- the troop strip, the boarding displays, the events ----
    bool onTroopTouched(const TroopEntry* entry, int index, wren::extension::TableViewCell* cell) override;
    void onDropArmyFinished() override;
    bool onUserEvent(kestrel::XEvent* event) override;

    // ---- the route controller and the camera ----
    void onBeginDraw() override;
    void onEndDraw(const kestrel::Vector2F& lastPoint) override;
    void onRouteLength(float length, float maxLength) override;
    void onRouteFlown(int32_t state) override;
    void onReturnTroops(const std::vector<army_t>& troops) override;
    void onReturnTroopsWithGuild(const std::vector<army_t>& troops) override;
    void onCameraChanged(float zoomRatio) override;

    // ---- the tutorial ----
    wren::Vec2 getArmyCellPosition() override;
    wren::Vec2 getSecondArmyCellPosition() override;
    wren::Vec2 getWarTeamButtonPosition() override;
    wren::ui::Widget* getFlagOkButton() override;
    wren::Vec2 getOkButtonPosition() override;
    void setTroopTableTouchEnabled(bool on) override;
    void setWarTeamButtonTouchEnabled(bool on) override;
    bool isFlagButtonVisible() override;

    virtual void setFlagOkEnabled(bool on);
    // The guild troops' boarding, one unit a tick.
    bool onTimer(uint64_t milliseconds) override;

    // ---- what the buttons do (touch end) ----
    void startSearch();
    void onTouchSearch();
    // Null sender: straight home, without the doors.
    void onTouchCancel(wren::ui::Widget* sender);
    void onTouchOk();
    void onDeployConfirmed(int32_t button);
    void goHomeLoaded();
    void onTouchWarTeam(wren::ui::Widget* button);
    void onTouchFlowOk();
    void onTouchFlowCancel();
    void onTouchAddWarTeam();
    void onTouchDialog();
    // began 0, moved 1, ended 2; x in points along the bar.
    void onTouchDelaySlider(wren::ui::Widget* knob, int32_t phase, float beganX, float touchX);

    // Units boarded by one touch of a cell: 1 when a unit is larger than the drop set,
    // else as many as fit (at most what the cell holds).
    static int32_t dropCountFor(int32_t dropSet, int32_t space, int32_t count);

    int32_t shipCount() const { return shipCount_; }
    int32_t preparedCount() const { return preparedCount_; }
    // The war teams the player has: the first, and each one the add button revealed.
    int32_t addedCount() const { return addedCount_; }
    int32_t curTeamIndex() const { return curTeamIndex_; }
    int32_t dropSet() const { return dropSet_; }
    void setDropSet(int32_t dropSet) { dropSet_ = dropSet; }
    int32_t droppedCount() const { return droppedCount_; }
    int32_t troopTotal() const { return troopTotal_; }
    int32_t guildTotal() const { return guildTotal_; }
    int32_t guildDropped() const { return guildDropped_; }
    bool guildUsed() const { return guildUsed_; }
    bool dropsIdle() const { return dropsIdle_; }
    bool canAddTeam() const { return canAddTeam_; }
    bool guildTimerRunning() const { return guildTimer_; }
    const kestrel::Vector2F& flagScenePos() const { return flagScenePos_; }
    TroopTableView& troopTable() { return *troops_; }
    EmbattleEffect* effects() const { return effects_.get(); }
    const std::vector<DropArmyDisplay*>& dropDisplays() const { return drops_; }
    wren::ui::Widget* flagButton() const { return flag_; }
    wren::ui::Widget* teamButton(int32_t index) const;
    wren::ui::Widget* widget(const char* name) const;

private:
    void initWarTeams();
    void createEffects();
    void showTroopPanel(bool show);
    void markTeamPrepared(int32_t index);
    void showFlag(bool show);
    void hideFlag();
    void showSelectedMark(bool show, wren::ui::Widget* button);
    void startCountdown(wren::ui::Widget* image);
    void endCountdown();
    // The drops of the route are over: the flag by whether the ship arrived, then the
    // all-troops box.
    void dropsDone();
    void showAllTroopsBox();
    void teamBar(int32_t index, float percent);
    void stopGuildTimer();
    void clearDrops();
    bool recomputeDropsIdle();
    void attach(const char* name, void (EmbattleState::*handler)());
    wren::Vec2 topCentre(wren::ui::Widget* w, float widths) const;

    bool canAddTeam_ = false;
    int32_t curTeamIndex_ = -1;
    int32_t shipCount_ = 0;
    int32_t preparedCount_ = 0;
    int32_t addedCount_ = 0;
    float firstTeamX_ = 0.0f;
    int32_t droppedCount_ = 0;
    int32_t troopTotal_ = 0;
    int32_t dropSet_ = 0;
    std::vector<DropArmyDisplay*> drops_;
    bool dropsIdle_ = true;
    std::unique_ptr<TroopTableView> troops_;
    std::unique_ptr<EmbattleEffect> effects_;
    wren::ui::Widget* flag_ = nullptr;
    kestrel::Vector2F flagScenePos_;
    wren::ui::Widget* curTeamButton_ = nullptr;
    wren::ui::Widget* delayBar_ = nullptr;
    wren::ui::Widget* troopPanel_ = nullptr;
    wren::ui::Widget* tips_ = nullptr;
    wren::ui::Widget* selectedMark_ = nullptr;
    std::map<wren::ui::Widget*, int32_t> teamButtons_;
    std::map<uint32_t, wren::ui::Widget*> delaySliders_;
    int32_t guildTotal_ = 0;
    int32_t guildDropped_ = 0;
    std::vector<TroopEntry> guildQueue_;
    bool guildUsed_ = false;
    bool guildTimer_ = false;
    float dragStartX_ = 0.0f;
};
