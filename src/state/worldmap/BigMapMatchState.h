#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/battle/BigMapMatchVisitor.h"
#include "src/script/visitors/battle/SingleBattleVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/worldmap/FlameFrameOverlay.h"
#include "wren/ui/Widget.h"

// The opponent search: the popup from which the world map and the battle preparation
// start a search for someone to attack, in the common mode or in the fight mode
// (open from a town-hall level on; switching it on drops the player's own shield).
// It shows both modes with their energy cost and conditions, asks the scripts to
// search ("BattleSearch"), starts the transition to the attack when they found one,
// and keeps the fight mode's switch and its flame frame, which outlive the screen.
// Main thread only.
class BigMapMatchState : public BaseAppState,
                         public kestrel::UserEventListener,
                         public SingleBattleVisitor,
                         public BigMapMatchVisitor {
public:
    // One condition as the scripts give it.
    struct textDate {
        int32_t a;
        uint32_t b;
        int32_t c;
        int32_t d;
        bool e;
        int32_t f;
    };

    // The scripts' answer to a search: an opponent (any data) or the fight mode's
    // switch (data -1).
    static constexpr int32_t kSearchEvent = 7;
    static constexpr int32_t kToggleFightMode = -1;
    // The fight mode opens above this town-hall level.
    static constexpr int32_t kFightModeHallLevel = 3;
    static constexpr float kKnobSeconds = 0.3f;

    using BaseAppState::BaseAppState;
    ~BigMapMatchState() override;

    // The registered screen; null when there is none.
    static BigMapMatchState* find();

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;
    void onReceiveCondition(int32_t a, uint32_t b, int32_t c, int32_t d, bool e, int32_t f) override;

    void onReceiveLevelInfo(int32_t, uint32_t, const char*, int32_t, bool, int32_t) override {}
    void onReceiveStars(int32_t, int32_t) override {}
    void onReceiveSearchTexture(const char*) override {}
    void onReceiveChapter(int32_t, uint32_t, uint32_t) override {}
    void onReceiveLevelDetails(int32_t, uint32_t, uint32_t, bool, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                               int32_t) override {}

    // The fight mode off and its flames gone; false when they were not there.
    bool resetFightMode();

    bool fightMode() const { return fightMode_; }
    bool hasFlameOverlay() const { return flameOverlay_ != nullptr; }
    // Newest first.
    const std::deque<textDate>& conditions() const { return conditions_; }

private:
    void fillTexts();
    void fillButtons();
    void toggleFightMode();
    // In the panel, or anywhere in the screen without it.
    wren::ui::Widget* findIn(wren::ui::Widget* panel, const char* name) const;
    void trySearch(int32_t mode);

    wren::ui::Widget* topPanel_ = nullptr;
    wren::ui::Widget* bottomPanel_ = nullptr;
    bool fightMode_ = false;
    std::unique_ptr<FlameFrameOverlay> flameOverlay_;
    std::deque<textDate> conditions_;
};
