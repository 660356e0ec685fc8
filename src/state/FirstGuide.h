#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/fight/Coord.h"
#include "src/script/FirstGuideVisitor.h"
#include "wren/math/Vec2.h"

class FirstGuideState;
class GameObject;
namespace wren::ui {
class Widget;
}

// The first-time tutorial's controller. The course lives in the scripts ("FirstGuide",
// "StepGuideDefend"), which call one visitor operation per step; the controller carries
// it out through its overlay (FirstGuideState) and the listener interfaces the screens
// implement, pauses the battle, and calls "FirstGuide.nextStep" when the player has
// done what the step asked. It starts on user event 25 and ends on 27 (63 for the
// defence). The screens' reports of the home-base, attack and defence steps are still
// idle: they are noted (StandInCalls, "FirstGuide::name args") and their answers are
// the public fields below.
class FirstGuide : public kestrel::UserEventListener, public FirstGuideVisitor {
public:
    // What the defence schedule shows the tutorial: its summary panel, and where its
    // first defend-now button stands (the origin when it has none).
    class DefendTimeStateListener {
    public:
        virtual wren::ui::Widget* getDefenseTimeWidget() = 0;
        virtual wren::Vec2 getDefendNowButtonPosition() = 0;

    protected:
        ~DefendTimeStateListener() = default;
    };

    // How the tutorial steers the home screen: buttons switched, widgets and points to
    // hang or place its arrow on, panels opened. Positions are world points (the zero
    // point where the widget is missing); widgets belong to the screen's layout. The
    // tutorial never deletes through it.
    class HomeStateListener {
    public:
        virtual void setMainButtonsEnabled(bool on) = 0;
        virtual void setShopButtonEnabled(bool on) = 0;
        virtual void setHudVisible(bool on) = 0;
        virtual void setLoginRewardButtonEnabled(bool on) = 0;
        virtual void setLimitPrivilegeButtonEnabled(bool on) = 0;
        virtual void setDailyTaskButtonEnabled(bool on) = 0;
        virtual void restoreSidePanels(bool on) = 0;
        virtual void setPowButtonEnabled(bool on) = 0;
        virtual void setExtraButtonEnabled(bool on) = 0;
        virtual wren::Vec2 getKnapsackTopPosition() = 0;
        virtual wren::Vec2 getDailyTaskButtonPosition() = 0;
        virtual wren::Vec2 getGoManorButtonPosition() = 0;
        virtual wren::ui::Widget* getKnapsackList() = 0;
        virtual wren::ui::Widget* getConfirmButton() = 0;
        virtual wren::ui::Widget* getFinishNowButton() = 0;
        virtual wren::ui::Widget* getTrainTroopsButton() = 0;
        virtual wren::ui::Widget* getUpgradeTownHallButton() = 0;
        virtual wren::ui::Widget* getUpgradeBuildingButton() = 0;
        virtual void setKnapsackVisible(bool on) = 0;
        virtual void setPlayerName(const std::string& name) = 0;
        virtual void setOtherButtonsTouchEnabled(bool on) = 0;
        virtual void setAllButtonsTouchEnabled(bool on) = 0;
        virtual void setKnapsackTouchEnabled(bool on) = 0;
        virtual void cancelBuildingPlacement() = 0;
        virtual void openDailyTasks() = 0;
        virtual void setHudEnabled(bool on) = 0;

    protected:
        HomeStateListener() = default;
        HomeStateListener(const HomeStateListener&) = default;
        HomeStateListener& operator=(const HomeStateListener&) = default;
        ~HomeStateListener() = default;
    };

    // What the daily tasks screen offers the tutorial: where its exit button stands,
    // a lock of the screen for the guide, an arrow at the last collectable task, and
    // whether a task is the tutorial's.
    class DailyTaskStateListener {
    public:
        virtual wren::Vec2 exitArrowPosition() = 0;
        virtual void setGuideLock(bool exitTouchable) = 0;
        virtual void pointAtReward() = 0;
        virtual bool isFirstGuideTask(int32_t task) = 0;

    protected:
        ~DailyTaskStateListener() = default;
    };

    // How the tutorial steers the troop window: the troop to train, with the arrow that
    // points at it (null for none).
    class TrainTroopsWindowListener {
    public:
        virtual void setGuideTroop(unsigned troopType, wren::ui::Widget* arrow) = 0;

    protected:
        ~TrainTroopsWindowListener() = default;
    };

    // How the tutorial steers the shop: the point over a category tab for its arrow
    // (marking the shop as guided), and the building it points at with the slanted
    // arrow, which the shop takes into that building's cell. The first operation has no
    // use yet.
    class ShopStateListener {
    public:
        virtual void reserved() {}
        virtual wren::Vec2 getCategoryTabPosition(int32_t category) = 0;
        virtual void guideToItem(int32_t buildingType, wren::ui::Widget* arrowBias) = 0;

    protected:
        ~ShopStateListener() = default;
    };

    // How the tutorial steers the world map: buttons made touchable, points for its
    // arrow, and the map's root switched on or off.
    class BigMapStateListener {
    public:
        virtual wren::Vec2 getAttackButtonPosition() = 0;
        virtual wren::Vec2 getUnlockButtonPosition() = 0;
        virtual void pointAtBackTownButton() = 0;
        virtual void enableAllButtons() = 0;
        virtual wren::Vec2 getSingleBattleButtonPosition() = 0;
        virtual void setMapEnabled(bool on) = 0;

    protected:
        ~BigMapStateListener() = default;
    };

    // How the tutorial points into the campaign's level list.
    class SingleBattleStateListener {
    public:
        virtual wren::ui::Widget* getSecondLevelAttackButton() = 0;
        virtual wren::Vec2 getFirstLevelPosition() = 0;

    protected:
        ~SingleBattleStateListener() = default;
    };

    // How the tutorial steers the live defence: its HUD locked and shown, and its
    // arrow at the tower control, the troop cell and the burning moat.
    class DefenseListener {
    public:
        virtual void setHudVisible(bool on) = 0;
        virtual void startGuidedDefense() = 0;
        virtual void pointAtTowerControl() = 0;
        virtual void pointAtArmyCell() = 0;
        virtual void pointAtBurnMoat() = 0;
        virtual void reserved() {}
        virtual void setMoatSpellsVisible(bool on) = 0;
        virtual void setTowerControlTouchEnabled(bool on) = 0;

    protected:
        ~DefenseListener() = default;
    };

    // How the tutorial steers the battle preparation: points at troop cells, the war
    // team and the OK button, the flag's confirm button, and two touch switches.
    class WarListener {
    public:
        virtual wren::Vec2 getArmyCellPosition() = 0;
        virtual wren::Vec2 getSecondArmyCellPosition() = 0;
        virtual wren::Vec2 getWarTeamButtonPosition() = 0;
        virtual wren::ui::Widget* getFlagOkButton() = 0;
        virtual wren::Vec2 getOkButtonPosition() = 0;
        virtual void setTroopTableTouchEnabled(bool on) = 0;
        virtual void setWarTeamButtonTouchEnabled(bool on) = 0;
        virtual bool isFlagButtonVisible() = 0;

    protected:
        ~WarListener() = default;
    };

    // How the tutorial follows the drawn routes' air ships and where its route arrow
    // points.
    class RouteControllerListener {
    public:
        virtual void setAirShipPositionListening(bool on) = 0;
        virtual wren::Vec2 getGuideTargetPosition() = 0;

    protected:
        ~RouteControllerListener() = default;
    };

    static FirstGuide* instance();

    // ---- start and end ----
    // Codes 25, 26, 27, 62 and 63 of the user events, consumed; everything else passes.
    bool onUserEvent(kestrel::XEvent* event) override;
    // The step state put back before a reconnect; the running flag, the overlay and
    // the route, world-map and defence-schedule listeners stay.
    void reset();
    // The controller as made, its overlay let go: the game scene it lay on is gone.
    void shutdown();
    // The step timer on the battle clock, while running.
    void onBattleTick(int ms);
    // The battle's four timers paused (and camera dragging off) once; paired calls may
    // repeat.
    void pauseWorld();
    void resumeWorld();
    bool isWorldRunning() const { return worldRunning_; }
    FirstGuideState* overlay() const { return overlay_; }

    // ---- what the battle screens tell ----
    // The battle preparation's war-team steps, a campaign attack starting and a deploy;
    // the defence's tower control chosen by a touch, a troop chosen and the way home.
    // The attack and defence tutorials answer them; until their steps are scripted
    // each is noted.
    void notifyTeamChosen();
    void notifyAirShipPlaced();
    void notifyRouteAccepted();
    void notifyEvtAttackSingle();
    void notifyBattleStarting();

    // ---- the defence tutorial ----
    // Tower control chosen: the arrow goes to its target, which the player must tap.
    void notifyTowerControlSelected();
    // A troop cell touched that did not drop at once: the arrow beside the chosen troop.
    void notifyDefenseTroopChosen();
    // A battlefield tap at `cell` (x, y) after the tower was told to fire: true when it
    // lies within a cell of the arrow's target, which gives the battle back.
    bool checkTowerControlTarget(const int cell[2]);
    // A short tap whose check passed.
    void notifyTowerTargetReached();
    void notifyDefenseViewReady();
    void notifyDefenseReturnHome();
    // A troop dropped from a route: the scripts say whether the step is done.
    void fireAirShipIfGuided();
    bool isTowerRouteArmed() const { return towerRouteArmed_; }
    bool isArrowShown() const { return arrowShown_; }
    // The defence schedule's guided defence starts over every popup screen closed.
    void closePopups();

    // ---- what the overlay tells ----
    void onDialogClosed() { nextStep(); }
    void onNicknameConfirmed(const std::string& name);
    void onPrefaceFinished() { nextStep(); }

    // ---- what the screens ask ----
    bool isRunning() const { return running; }
    void setRunning(bool on) { running = on; }
    // 1 while the tutorial works on the home base, 2 in a battle.
    int32_t getGuideMode() const { return guideMode; }
    // The daily-task step waits for the daily-task button.
    bool clickTaskPending() const { return clickTask; }
    void setClickTaskPending(bool on) { clickTask = on; }
    // Whether the player may pick buildings at all.
    bool isPickable() const { return pickOnly == 0; }
    void setArrowShown(bool on) { arrowShown_ = on; }
    int32_t getRouteTargetStage() const { return routeTargetStage_; }
    int32_t getLoveAttackType() const { return loveAttackType_; }
    bool isAwaitingTarget() const { return awaitingTarget_; }
    int32_t getTargetId() const { return targetId_; }

    // ---- the scripts' step calls ----
    void nextStep();
    void nextStepIfRunning();
    void reDo();
    void reDoIfRunning();
    void revertLast();
    void revertStep(int32_t step);
    void startGuideDefend();

    // ---- what the home screen tells ----
    // "FirstGuide.runGuideIfNeed", once a run (and once again after reset): it lets the
    // scripts start the guide.
    void runGuideIfNeed();
    void notifyHomeEntered();
    void notifyKnapsackOpened();
    void notifyKnapsackClosed();
    void notifyShopOpened();
    // While running the overlay shows the arrow at the screen point after `delay`
    // seconds; the running flag.
    bool showArrow(const wren::Vec2& point, float delay);
    // While running: the arrow goes; the running flag.
    bool hideArrow();
    void hideDialog();

    // ---- what the home controls ask ----
    // False when the tutorial restricts picks to another object than this one.
    bool allowsPick(const GameObject* building) const;
    // 1 during the tutorial's building step.
    int32_t stepIsBuilding() const { return buildingStep; }
    // The cell of the building step for "Moat" and "DefenseOfTheStone".
    Coord guideCell(uint32_t recordId) const;
    // Whether the tutorial waits for a building of this record to be placed.
    bool wantsRecord(uint32_t recordId) const { return wantedRecord != 0 && wantedRecord == recordId; }

    // ---- what the home controls tell ----
    void notifyBuildingPicked(uint32_t recordId);
    void clearArrow();
    void onWantedPlaced();
    void tryBuildingCancelled(uint32_t recordId);
    void hideRouteArrow();
    // The arrows follow the camera: onto the building of the building step (0), over
    // their target buildings, and at the building of the current step.
    void updateArrowAtBuilding(int32_t which);
    void updateArrowPositions();
    void updateArrowAtStep();

    // ---- what the troop strip tells ----
    // A kind was taken (with the own troops left), and a cell touch the screen did not
    // take.
    void checkDrawStep(int32_t ownTroops);

    // Where the current step points; the origin while none does.
    wren::Vec2 guidePoint() const { return wren::Vec2(); }

    // ---- what the building windows and the defence schedule ask and tell ----
    // The step waits for the stone's upgrade window.
    bool isStoneUpgradeGuided() const { return stoneUpgradeGuided; }
    void notifyUpgradeTownHallPressed();
    void notifyUpgradeBuildingPressed();
    void notifyTrainTroopsPressed();
    // An upgrade was confirmed in the information window, which has closed.
    void notifyUpgradeWindowConfirmed();
    // The troop window's training step: closed, the guided troops counted against the
    // room left, the army complete, and where the guided troop's cell stands.
    void notifyTrainWindowClosed();
    void notifyTrainTroopNum(int32_t trained, int32_t room);
    void notifyTroopArmysComplate();
    void pointAtTroopCell(const wren::Vec2& point);

    // ---- bound on "cFirstGuide" ----
    // A guided building was created on the server: the next moat piece or the next
    // step. The running flag; the number is not read.
    bool notifyCreateBuildingEnd(uint32_t unused);
    void notifyVisiblePlayerInfo(bool) {}
    // Whether the cell is free on the base map.
    bool isEmptyCoord(int32_t x, int32_t y) const;
    // In a battle: the arrow at the campaign's first level.
    void notifyEvtGuideLevel();

    // ---- the scripts' steps (FirstGuideVisitor) ----
    void onReceiveDialog(const char* image, const char* frameImage, uint32_t textId, bool left, float delay,
                         bool advance) override;
    void onReceiveGuideDefenseStone() override;
    void onReceiveGuideBuildingFinishNow(uint32_t type) override;
    void onReceiveGuideDefense(int32_t) override;
    void onReceiveGuideUpdateNickname() override;
    void onReceiveGuideBuidBuiding() override;
    void onReceiveGuideBuidMoat() override;
    void onReceiveGuideBuidMoatAll() override;
    void onReceiveGuideBuidPracticeField() override;
    void onReceiveGuideBuidArcherTower() override;
    void onReceiveGuideBuidWorkerHut() override;
    void onReceiveGuideBuidCrystalStorage() override;
    void onReceiveGuideBuidWaterStorage() override;
    void onReceiveGuideArrowPracticeField(float delay) override;
    void onReceiveGuideTroopArmys() override;
    void onReceiveGuideBattleSearch() override;
    void onReceiveGuideDrawAirShipNormal() override;
    void onReceiveGuideDrawAirShipStone() override;
    void onReceiveGuideDrawAirShipStoneAndTower() override;
    void onReceiveGuideDropAttackArmy() override;
    void onReceiveGuideDropDefenseArmy() override;
    void onReceiveGuideStartDefense(bool withAirShips) override;
    void onReceiveGuideArrowCtrTower(int32_t stage) override;
    void onReceiveGuideFireMoat() override;
    void onReceiveGuideDefenseArmyAni() override;
    void onReceiveGuideToHome() override;
    void onReceiveLoveAttackType(int32_t value) override { loveAttackType_ = value; }
    void onReceiveEnableKnapsack(bool on) override;
    void onReceiveMoveScene(float x, float y, float zoom) override;
    void onReceiveVisibleFireMoat(bool on) override;
    void onReceiveRunPrelude() override;
    void onReceiveUpdateNicknameFinish(const char* name) override;
    void onReceiveGuideArrowTownHall() override;
    // The free troop for the player, and the next step 5 s of battle later.
    void donateFreeTroop() override;
    void onReceiveGuideClickTask() override;
    void onReceiveGuideFinishTask() override;
    void onReceiveGuideArrowTeam() override;
    bool onReceiveGuideNeedFinishTask(int32_t task) override;
    void notifyReturnToHome() override;
    void notifyBeginSingle() override;
    void onReceiveGuideArrowDefenseOfStone() override;
    void onReceiveMoveToBuilding(uint32_t type, int32_t zoom) override;
    void onReceiveArrowArmyCell() override;
    void notifyArrowAtDefenseInfoTable() override;
    void notifyArrowAtDefenseNow() override;

    // ---- what the shop asks and tells ----
    // The item type the guided shop step points at (-1 for none) and the building it
    // wants bought (0 for none).
    int32_t getShopCategory() const { return shopCategory; }
    int32_t getTargetType() const { return targetType; }
    // A category shown; the running flag.
    bool notifyShopCategory(int32_t category);
    void pointArrowBiasAt(const wren::Vec2& point);
    void notifyShopItemChosen(int32_t type);
    // The shop closed while it was guided.
    void notifyShopClosed();

    // ---- the screens bound at the start, for the tests to read ----
    HomeStateListener* homeListener() const { return home_; }
    ShopStateListener* shopListener() const { return shop_; }
    DailyTaskStateListener* dailyTaskListener() const { return dailyTask_; }
    RouteControllerListener* routeListener() const { return route_; }

    // ---- the answers of the steps still idle, set by the tests ----
    bool running = false;
    int32_t guideMode = 1;
    bool clickTask = false;
    // The only object a pick may take while the tutorial restricts picks; 0 for any.
    uint32_t pickOnly = 0;
    int32_t buildingStep = 0;
    std::map<uint32_t, Coord> guideCells;
    uint32_t wantedRecord = 0;
    bool stoneUpgradeGuided = false;
    // The phase of the current step (1 while it waits for the training to finish).
    int32_t stepPhase = 0;
    int32_t shopCategory = -1;
    int32_t targetType = 0;

private:
    FirstGuide() = default;

    void startGuide();
    void endGuide(bool defence);
    void bindListeners();
    void dropOverlay();
    void callWithSelf(const char* function);
    // Whether a building of the type must still be bought; closes an open shop when not.
    bool needsToBuild(uint32_t type);
    void guideBuilding(uint32_t type, int32_t category);
    GameObject* buildingOf(uint32_t type) const;
    wren::Vec2 screenPointOf(const GameObject* building) const;
    bool offCentre(const wren::Vec2& screenPoint) const;
    void moveCameraTo(const GameObject* building);
    void setCameraDragging(bool on);
    void hangArrowOn(wren::ui::Widget* widget, float heightShare, bool onTop);
    void pointAtFinishNow();
    // The defence's target: where the route controller's guide position lies now.
    wren::Vec2 guideTarget() const;
    static Coord cellOfScreenPoint(const wren::Vec2& point);

    FirstGuideState* overlay_ = nullptr;
    HomeStateListener* home_ = nullptr;
    ShopStateListener* shop_ = nullptr;
    WarListener* war_ = nullptr;
    DefenseListener* defense_ = nullptr;
    TrainTroopsWindowListener* trainTroops_ = nullptr;
    SingleBattleStateListener* singleBattle_ = nullptr;
    DailyTaskStateListener* dailyTask_ = nullptr;
    BigMapStateListener* bigMap_ = nullptr;
    RouteControllerListener* route_ = nullptr;
    DefendTimeStateListener* defendTime_ = nullptr;
    class OverlayReports;
    OverlayReports* reports_ = nullptr;

    int32_t targetId_ = 0;
    bool awaitingTarget_ = false;
    bool guideFinishNow_ = false;
    bool guideTrainTroops_ = false;
    bool guideTownHallUpgrade_ = false;
    bool arrowOnButton_ = false;
    bool waitTroopTraining_ = false;
    bool worldRunning_ = true;
    int32_t airShipPlacedCount_ = 0;
    int32_t checkStops_ = 0;
    int32_t stepTimerElapsed_ = 0;
    int32_t stepTimerLength_ = 0;
    bool defenseAirShipsPending_ = false;
    bool freeTroopPending_ = false;
    bool towerRouteArmed_ = false;
    int32_t routeTargetStage_ = 0;
    int32_t loveAttackType_ = -1;
    bool arrowShown_ = false;
    bool runGuidePending_ = true;
    bool towerRoutePending_ = true;
    bool defenseViewPending_ = true;
    bool teamStepPending_ = true;

public:
    // Test access to the step timer's flags (the defence's air ships are set by a
    // later step).
    void setStepTimerForTest(int32_t length, bool airShips, bool freeTroop) {
        stepTimerLength_ = length;
        stepTimerElapsed_ = 0;
        defenseAirShipsPending_ = airShips;
        freeTroopPending_ = freeTroop;
    }
};
