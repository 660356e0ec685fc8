#include "src/world/visuals/DropArmyDisplay.h"

#include "Kestrel/src/common/Kestrel.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/GameController.h"

DropArmyDisplay* DropArmyDisplay::create(int32_t recordId, int32_t count, int32_t level, uint64_t periodMs,
                                         TroopTableView* routeOwner, DropArmyDisplayListener* listener) {
    auto* display = new DropArmyDisplay();
    if (!routeOwner || !display->init()) {
        delete display;
        return nullptr;
    }
    display->recordId_ = recordId;
    display->remaining_ = count;
    display->level_ = level;
    display->routeOwner_ = routeOwner;
    display->listener_ = listener;
    display->autorelease();
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(display, periodMs, true);
    // Its own reference, dropped when it is done.
    display->retain();
    display->holdsItself_ = true;
    return display;
}

DropArmyDisplay::~DropArmyDisplay() {
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
}

bool DropArmyDisplay::finish() {
    done_ = true;
    if (holdsItself_) {
        holdsItself_ = false;
        // The last thing done here: this may be the last reference.
        release();
    }
    return false;
}

bool DropArmyDisplay::onTimer(uint64_t) {
    if (done_) return false;
    if (remaining_ > 0) {
        RouteController* route = &GameController::instance().routeController();
        // A refused troop ends the boarding; the display lets itself go rather than
        // wait for ever (the listener is not told: not all have boarded).
        if (!route || !route->setTroop(static_cast<uint32_t>(recordId_), static_cast<uint32_t>(level_), kDropMarker)) return finish();
        --remaining_;
        return true;
    }
    // Held for the call: the listener may let its own reference go. Done before the
    // listener hears of it: it asks every display whether all are done, this one too.
    retain();
    done_ = true;
    if (listener_) listener_->onDropArmyFinished();
    const bool result = finish();
    release();
    return result;
}
