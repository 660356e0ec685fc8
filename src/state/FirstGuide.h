#pragma once

#include <cstdint>
#include <map>

#include "Kestrel/src/common/Kestrel.h"
#include "src/fight/Coord.h"
#include "wren/math/Vec2.h"

class GameObject;

// The tutorial controller, standing in until the tutorial arrives: it listens to the
// user events after the application object and takes none of them. The home controls
// and the troop strip ask it what the tutorial allows and tell it what the player did:
// its answers are the public fields below (a tutorial that does not run by default),
// and every call it takes is noted (StandInCalls, "FirstGuide::name args").
class FirstGuide : public kestrel::UserEventListener {
public:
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

    static FirstGuide* instance();

    bool onUserEvent(kestrel::XEvent*) override { return false; }
    // The network clean-up: noted, and the answers back to a tutorial that does not run.
    void reset();

    // ---- what the home controls ask ----
    bool isRunning() const { return running; }
    void setRunning(bool on) { running = on; }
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
    void hideArrow();

    // Where the current step points; the origin while none does.
    wren::Vec2 guidePoint() const { return wren::Vec2(); }

    // ---- the answers, set by the tests ----
    bool running = false;
    // The only object a pick may take while the tutorial restricts picks; 0 for any.
    uint32_t pickOnly = 0;
    int32_t buildingStep = 0;
    std::map<uint32_t, Coord> guideCells;
    uint32_t wantedRecord = 0;
    bool defenceAnswer = false;
    // The step of touching the daily tasks' button is pending (the tutorial sets it
    // when it asks for that touch; the screen clears it).
    bool guideClickTask = false;

private:
    FirstGuide() = default;
};
