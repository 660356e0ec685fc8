#pragma once

#include <cstdint>

#include "Kestrel/src/common/TimeSystem.h"
#include "wren/nodes/Scene.h"

class AppGame;
class BaseAppState;

// The game's one engine scene: it shows one full-screen state at a time and
// switches between them, usually on the next timer tick so that the screen asking
// for a switch finishes its own code first. Popups, the prompt and the tip lines
// stand above the full-screen state in it. The back key reaches the back-key stack
// through it.
class GameScene : public wren::Scene, public kestrel::ITimerCallBack {
public:
    // Null when the scene cannot be made.
    static GameScene* create(AppGame* owner);

    // Performs a pending switch: the current state closes, the pending one opens and
    // becomes current. A tick with nothing pending leaves the current state alone.
    bool onTimer(uint64_t milliseconds) override;
    // Asks for a switch to the state: on the next timer tick when deferred (several
    // requests before it make one switch, to the last), else at once. Asking again for
    // the pending state changes nothing; asking for the current one reloads it.
    void translate(BaseAppState* state, bool deferred);
    // Takes every layer off, then shuts the application down.
    void onExit() override;

    BaseAppState* currentState() const { return current_; }
    BaseAppState* pendingState() const { return pending_; }

protected:
    explicit GameScene(AppGame* owner) : owner_(owner) {}
    bool init() override;

private:
    BaseAppState* pending_ = nullptr;
    BaseAppState* current_ = nullptr;
    AppGame* owner_;
};
