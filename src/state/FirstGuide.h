#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/fight/Coord.h"
#include "wren/math/Vec2.h"

class GameObject;
namespace wren::ui {
class Widget;
}

// The tutorial controller, standing in until the tutorial arrives: it listens to the
// user events after the application object and takes none of them. The home controls
// and the troop strip ask it what the tutorial allows and tell it what the player did:
// its answers are the public fields below (a tutorial that does not run by default),
// and every call it takes is noted (StandInCalls, "FirstGuide::name args").
class FirstGuide : public kestrel::UserEventListener {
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

    bool onUserEvent(kestrel::XEvent*) override { return false; }
    // The network clean-up: noted, and the answers back to a tutorial that does not run.
    void reset();
    // The tutorial's tick, while it runs (the battle centre's timer).
    void tick(uint64_t milliseconds);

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

    // ---- what the home screen tells ----
    // "FirstGuide.runGuideIfNeed", once a run (and once again after reset): it lets the
    // scripts start the guide.
    void runGuideIfNeed();
    void notifyHomeEntered();
    void notifyKnapsackOpened();
    void notifyKnapsackClosed();
    void notifyShopOpened();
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
    bool defenceTapAnswer(const Coord& cell);

    // ---- what the home controls tell ----
    void notifyBuildingPicked(uint32_t recordId);
    void clearArrow();
    void onWantedPlaced();
    void tryBuildingCancelled(uint32_t recordId);
    void onDefenceTap();
    void hideRouteArrow();
    // The arrows follow the camera: onto the building of the building step (0), over
    // their target buildings, and at the building of the current step.
    void updateArrowAtBuilding(int32_t which);
    void updateArrowPositions();
    void updateArrowAtStep();

    // ---- what the troop strip tells ----
    // A kind was taken (with the own troops left), a cell touch the screen did not
    // take, and the arrow shown at a point.
    void checkDrawStep(int32_t ownTroops);
    void onTroopCellNotTaken();
    void showArrow(const wren::Vec2& point, float angle);
    // ---- what the screens tell ----
    void nextStep();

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
    void reDoIfRunning();
    // Every popup screen closed for the defence's guide.
    void closePopups();
    // The troop window's training step: closed, the guided troops counted against the
    // room left, the army complete, and where the guided troop's cell stands.
    void notifyTrainWindowClosed();
    void notifyTrainTroopNum(int32_t trained, int32_t room);
    void notifyTroopArmysComplate();
    void pointAtTroopCell(const wren::Vec2& point);

    // ---- what the scripts call ----
    // When the tutorial runs and its step waits for a building to be created, moves
    // to the next step; the running flag. The number is not read.
    bool notifyCreateBuildingEnd(uint32_t unused);
    void notifyVisiblePlayerInfo(bool) {}
    // Whether the cell is free on the base map.
    bool isEmptyCoord(int32_t x, int32_t y) const;
    // When the tutorial runs and its step is of kind 2, moves to the next step.
    void notifyEvtGuideLevel();
    // "FirstGuide.donateFreeTroop" with the free troop's record id; noted.
    virtual void donateFreeTroop();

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

    // ---- the answers, set by the tests ----
    bool running = false;
    int32_t guideMode = 1;
    bool clickTask = false;
    // The only object a pick may take while the tutorial restricts picks; 0 for any.
    uint32_t pickOnly = 0;
    int32_t buildingStep = 0;
    std::map<uint32_t, Coord> guideCells;
    uint32_t wantedRecord = 0;
    bool defenceAnswer = false;
    bool stoneUpgradeGuided = false;
    // The kind of the current step.
    int32_t stepKind = 0;
    // The record of the troop the tutorial gives away.
    uint32_t freeTroopRecord = 0;
    // The phase of the current step (1 while it waits for the training to finish).
    int32_t stepPhase = 0;
    int32_t shopCategory = -1;
    int32_t targetType = 0;

private:
    FirstGuide() = default;


    bool startPending_ = true;
};
