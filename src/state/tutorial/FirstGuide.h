#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/fight/grid/Coord.h"
#include "src/script/visitors/FirstGuideVisitor.h"
#include "wren/math/Vec2.h"

class FirstGuideState;
class GameObject;
class GuideRouteJudge;
class SplineRoute;
namespace wren::ui {
class Widget;
}

// The first-time tutorial's controller. The course lives in the scripts ("FirstGuide",
// "StepGuideDefend"), which call one visitor operation per step; the controller carries
// it out through its overlay (FirstGuideState) and the listener interfaces the screens
// implement, pauses the battle, and calls "FirstGuide.nextStep" when the player has
// done what the step asked. It starts on user event 25 and ends on 27 (63 for the
// defence). The screens report the player's actions through the operations below.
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
    // The attack and defence tutorials answer them.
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

    // ---- the attack tutorial: campaign levels, route drawing, the air ship's stops ----
    // The arrow on the second level's attack button once a chapter is laid out.
    void pointAtSecondLevel();
    // Whether a route drawn while the tutorial runs passes the check buildings the
    // scripts name ("FirstGuide.getDrawCheckBuilding1/2"): the current route's, or the
    // given one's. Every route passes while they name no building.
    bool checkDrawnRoute();
    bool checkDrawnRoute(const SplineRoute& route);
    // The demonstration route goes, its troops handed back, and the hand with it.
    void clearGuideRoute();
    // Where the flying air ship is: it stops near the check buildings for the drops.
    void onAirShipMoved(const kestrel::Vector2F& scenePoint);
    wren::Vec2 getSecondArmyCellPosition();
    // The route controller's judge while the tutorial runs: this controller.
    static GuideRouteJudge* routeJudge();
    bool isRouteDemoRunning() const { return routeDemoRunning_; }
    SplineRoute* guideRoute() const { return guideRoute_; }
    // The check buildings marked by arrow copies, by object id.
    const std::vector<uint32_t>& checkBuildings() const { return checkBuildings_; }
    int32_t checkStops() const { return checkStops_; }
    // Test access: the battle screens in place of those the tutorial binds at its start.
    void setBattleListenersForTest(WarListener* war, SingleBattleStateListener* campaign) {
        war_ = war;
        singleBattle_ = campaign;
    }

private:
    // The ids the scripts name as check buildings, 0 where none or where the id names
    // no building: the scripts' answers are trusted only as far as the map bears them.
    void checkBuildingIds(uint32_t& first, uint32_t& second) const;
    bool cellNear(const Coord& cell, uint32_t buildingId) const;
    void markCheckBuildings();
    void runRouteDemo(int32_t variant);
    void addDemoPoint();
    void resetRouteGuide();

    bool routeDemoRunning_ = false;
    int32_t routeDemoVariant_ = 0;
    // Owned: the demonstration's route, kept while the player draws over it.
    SplineRoute* guideRoute_ = nullptr;
    std::vector<uint32_t> checkBuildings_;
    uint32_t passedCheckBuilding_ = 0;

public:
    // ---- what the overlay tells ----
    void onDialogClosed() { nextStep(); }
    void onNicknameConfirmed(const std::string& name);
    void onPrefaceFinished() { nextStep(); }

    // ---- what the screens ask ----
    bool isRunning() const { return running; }
    void setRunning(bool on) { running = on; }
    // 1 while the tutorial works on the home base, 2 in a battle.
    int32_t getGuideMode() const { return guideMode; }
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

    // ---- the home screen's and the world map's hooks ----
    // The first-time guide hides the home's main buttons on each entry (the running
    // flag, mode 1 and a bound home screen). The knapsack's folding moves the arrow while
    // a step waits at it (a dialog up is closed and the course goes on first); the shop
    // opened from it ends that wait. The camera's moves carry the arrow along with the
    // world map's pending town (game mode 10, the arrow up).
    void updateArrowAtTown();

    // ---- the home base: shop, placing and picking, building windows, training ----
    // The shop: the category holding the building to buy (-1 for none) and that
    // building's type (0 for none); a category shown (the running flag); the slanted
    // arrow at the guided item; the guided item touched; the shop closed while guided.
    int32_t getShopCategory() const { return shopCategory; }
    int32_t getTargetType() const { return targetType; }
    bool notifyShopCategory(int32_t category);
    void pointArrowBiasAt(const wren::Vec2& point);
    void notifyShopItemChosen(int32_t type);
    void notifyShopClosed();
    // 1 while the step waits for its target (a building being placed may not move).
    int32_t stepIsBuilding() const { return awaitingTarget_ ? 1 : 0; }
    // Where the scripts want a moat or the defence stone: a cell with a column and a
    // row, (0, 0) when they name none. Only a cell the map allows may be used.
    Coord getGuidedCell(uint32_t type);
    // A bought building was set down; true when the controller should select it and
    // point at its finish-now button.
    bool notifyBuildingPlaced(uint32_t type);
    // The arrow on the finish-now button; the running flag.
    bool pointAtFinishNow();
    void notifyPlacementCancelled(uint32_t type);
    void notifyMoatPlacementCancelled(uint32_t type);
    // While running only the step's target may be picked.
    bool isPickable(const GameObject* building) const;
    // A building of the type was picked (0: a window was closed by its close button).
    void notifyBuildingPicked(uint32_t type);
    void clearArrowOnButton() { arrowOnButton_ = false; }
    // The arrow follows the target building while the camera moves; the running flag.
    bool updateArrowAtBuilding(int32_t type);
    // The operation bar lets the building upgrade through only for the guided stone.
    bool isStoneUpgradeGuided() const;
    void notifyUpgradeTownHallPressed();
    void notifyUpgradeBuildingPressed();
    void notifyTrainTroopsPressed();
    // An upgrade was confirmed in the information window, which has closed.
    void notifyUpgradeWindowConfirmed();
    // The troop window's training step: the arrow with its count at the guided troop's
    // cell, the troops queued against those needed, the army complete, the window closed.
    void showArrowWithCount(const wren::Vec2& point);
    void notifyTrainTroopNum(int32_t done, int32_t needed);
    void notifyTroopArmysComplate();
    void notifyTrainWindowClosed();
    // The training step waits for the troops (the window's finish-now waits with it).
    bool waitsForTroopTraining() const { return waitTroopTraining_; }
    // The daily-task step waits for the daily-task button.
    bool clickTaskPending() const { return clickTaskPending_; }
    void setClickTaskPending(bool on) { clickTaskPending_ = on; }

    // ---- what the home controls ask and tell ----
    void stopRouteDemo();
    // The arrows over their target buildings, and at the building of the current step
    // (while the arrow a step showed over that building is still shown there).
    bool updateArrowPositions();
    void updateArrowAtStep();

    // ---- what the troop strip tells ----
    // A kind was taken, with the own troops left.
    void notifyTroopsLeft(int32_t remaining);

    // Where the current step points; the origin while none does.
    wren::Vec2 guidePoint() const { return wren::Vec2(); }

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

    // ---- the screens bound at the start, for the tests to read ----
    HomeStateListener* homeListener() const { return home_; }
    ShopStateListener* shopListener() const { return shop_; }
    DailyTaskStateListener* dailyTaskListener() const { return dailyTask_; }
    RouteControllerListener* routeListener() const { return route_; }

    // ---- state the screens and the tests read and set ----
    bool running = false;
    int32_t guideMode = 1;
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
    // The home screen's buttons off, so that only the guided target answers a tap.
    void switchOffHomeButtons();
    void hangArrowOn(wren::ui::Widget* widget, float heightShare, bool onTop);
    // The arrow over the building's screen point, remembered as pointing at it; the
    // running flag.
    bool showArrowAtBuilding(const GameObject* building);
    // The home base's: a cell's screen point, and the button the arrow moves to once
    // the target building is picked.
    wren::Vec2 screenPointOf(const Coord& cell) const;
    wren::ui::Widget* buttonAfterPick() const;
    // The defence's target: where the route controller's guide position lies now.
    wren::Vec2 guideTarget() const;
    static Coord cellOfScreenPoint(const wren::Vec2& point);
    // The notice board and the login reward, closed where the course needs the screen.
    static void closeNotices();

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
    // The object id of the building the overlay's arrow was last put over; 0 once it
    // was put anywhere else or hidden.
    uint32_t arrowBuilding_ = 0;
    bool runGuidePending_ = true;
    bool towerRoutePending_ = true;
    bool defenseViewPending_ = true;
    bool teamStepPending_ = true;
    // The home base's flags: kept by reset, cleared with the rest by shutdown.
    bool guideStoneUpgrade_ = false;
    bool clickTaskPending_ = false;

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
