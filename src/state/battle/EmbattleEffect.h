#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Kestrel/src/common/TimeSystem.h"

namespace wren {
class Sprite;
}
namespace wren::extension {
class TableView;
}
namespace wren::ui {
class Widget;
}

// The glows of the battle preparation screen that point at the next thing to touch:
// the war team (or add) button, the troop cells that still hold troops, the deploy
// button and the flag's confirm button. The screen asks for a state; a 60 ms timer
// turns it into running and hidden animations, a new state taking effect only once
// the running one was stopped (state 0, or playing cleared by the screen).
class EmbattleEffect final : public kestrel::ITimerCallBack {
public:
    enum EFFECT_TYPE : int32_t { EFFECT_ADD_AIRSHIP = 0, EFFECT_ARMY = 1, EFFECT_FIGHT = 2, EFFECT_SURE = 3 };
    static constexpr uint64_t kTickMs = 60;
    static constexpr int kFrames = 8;
    static constexpr float kFrameSeconds = 0.1f;
    static constexpr const char* kNodeName = "effectNode";

    // Any host may be null: its glow is then left out.
    EmbattleEffect(wren::ui::Widget* teamButton, wren::extension::TableView* table, wren::ui::Widget* okButton,
                   wren::ui::Widget* flagOkButton);
    ~EmbattleEffect();
    EmbattleEffect(const EmbattleEffect&) = delete;
    EmbattleEffect& operator=(const EmbattleEffect&) = delete;

    void start();
    void setState(int32_t state) { state_ = state; }
    void setPlaying(bool playing) { playing_ = playing; }
    void setKeepFight(bool keep) { keepFight_ = keep; }
    void setAddAirshipEnabled(bool enabled) { addAirship_ = enabled; }
    void moveAddAirshipEffect(wren::ui::Widget* host);
    void setArmyMark(int index, int32_t count);
    bool onTimer(uint64_t milliseconds) override;

    int32_t state() const { return state_; }
    bool playing() const { return playing_; }
    wren::Sprite* sprite(EFFECT_TYPE type) const;
    const std::vector<wren::Sprite*>& armySprites() const { return army_; }

    // The glow's scale on a host: fitted to the host, then the kind's factor.
    static float scaleX(EFFECT_TYPE type, float hostWidth);
    static float scaleY(EFFECT_TYPE type, float hostHeight);

private:
    static bool loadKind(EFFECT_TYPE type);
    void stopAll();
    // False (nothing changed) while the kind's animation is missing.
    bool showKind(EFFECT_TYPE type);
    void hideKind(EFFECT_TYPE type);

    bool playing_ = false;
    bool addAirship_ = false;
    bool keepFight_ = false;
    int32_t state_ = 0;
    bool timer_ = false;
    std::map<EFFECT_TYPE, wren::Sprite*> sprites_;
    // Held: a reload of the troop table may free the cells they sit on.
    std::vector<wren::Sprite*> army_;
};
