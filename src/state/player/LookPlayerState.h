#pragma once

#include <cstdint>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/OtherPlayerInfoVisitor.h"
#include "src/script/visitors/ResouceVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/ScreenListener.h"

namespace wren::ui {
class Widget;
}  // namespace wren::ui

// The view of another player's base: the scripts load the base into the home scene,
// and this screen lays over it the owner's name, level, trophies and guild, the fill of
// the owner's two stores, and the way out (home, or back to the world map with an
// attack button for a town visited from there).
class LookPlayerState : public BaseAppState, public ScreenListener, public OtherPlayerInfoVisitor,
                        public ResouceVisitor {
public:
    static constexpr int32_t kGuildLoadedEvent = 13;
    static constexpr int32_t kPlayerInfoEvent = 30;
    // The client's game mode of a visit from the world map.
    static constexpr int32_t kWorldMapVisitMode = 15;
    // Curtain types: a plain closing before the visit and before leaving it.
    static constexpr int32_t kVisitCurtain = 3;
    static constexpr int32_t kLeaveCurtain = 5;

    LookPlayerState(AppGame* owner, const char* name, const std::string& layoutFile);

    // The registered base view, or null.
    static LookPlayerState* find();

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;
    void onReceiveOtherPlayerInfo(const char* name, uint32_t level, uint32_t ring, uint32_t camp,
                                  uint32_t playerId) override;
    void onReceiveOtherPlayerGuildInfo(const char* guildName, uint32_t guildIcon) override;
    void onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) override;

    // Starts the visit: the values are kept and, once the curtain has closed, the
    // screen takes the window and the scripts are asked for the base.
    void startVisit(int32_t playerId, bool otherCamp, int32_t aid, int32_t pid);

    int32_t playerId() const { return playerId_; }
    // Held while a base is looked at: the home scene's moves are then ignored.
    bool looking = false;

private:
    void onVisitReady();
    void onGoBack();
    void onLeaveVisit();
    void onAttack();
    void showPanel();

    int32_t playerId_ = 0;
    bool otherCamp_ = false;
    int32_t aid_ = 0;
    int32_t pid_ = 0;
    wren::ui::Widget* infoPanel_ = nullptr;
};

// How the chat, guild, rankings and the world map visit a player's base.
class pushVisitPlayer {
public:
    static void open(int32_t playerId, bool otherCamp, int32_t aid, int32_t pid);
};
