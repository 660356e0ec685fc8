#pragma once

#include <cstdint>

#include "Kestrel/src/common/TimeSystem.h"
#include "wren/nodes/Node.h"

class TroopTableView;

// Told once when a drop-army display has boarded all its troops.
class DropArmyDisplayListener {
public:
    virtual void onDropArmyFinished() = 0;

protected:
    ~DropArmyDisplayListener() = default;
};

// Boards a group of troops onto the air ship being equipped, one troop per tick of its
// own timer, then tells its listener. It holds a second reference to itself while it
// runs and drops it when it is done: when all have boarded, or when the route refuses
// a troop (the listener is then not told). Main thread only.
class DropArmyDisplay : public wren::Node, public kestrel::ITimerCallBack {
public:
    // The marker a boarded troop's drop carries.
    static constexpr int32_t kDropMarker = 11;

    // Null (nothing made) without a troop table to board from. The caller gets its own
    // reference, as with any autoreleased node.
    static DropArmyDisplay* create(int32_t recordId, int32_t count, int32_t level, uint64_t periodMs,
                                   TroopTableView* routeOwner, DropArmyDisplayListener* listener);

    bool init() override { return true; }
    bool onTimer(uint64_t milliseconds) override;

    bool isDone() const { return done_; }
    // Null: its owner went; the boarding goes on untold.
    void setListener(DropArmyDisplayListener* listener) { listener_ = listener; }
    int32_t remaining() const { return remaining_; }

protected:
    DropArmyDisplay() = default;
    ~DropArmyDisplay() override;

private:
    // Done: the timer ends and the display's own reference goes (last).
    bool finish();

    int32_t recordId_ = 0;
    int32_t level_ = 0;
    int32_t remaining_ = 0;
    TroopTableView* routeOwner_ = nullptr;
    DropArmyDisplayListener* listener_ = nullptr;
    bool done_ = false;
    bool holdsItself_ = false;
};
