#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/script/visitors/OtherPlayerInfoVisitor.h"
#include "src/script/visitors/ResouceVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/ScreenListener.h"
#include "src/world/RemainsVisitor.h"

namespace wren::ui {
class Widget;
}  // namespace wren::ui

// The collection of a battle's remains: resources left on buildings of the base in the
// scene, each carrying a small remains model. A tap on a building, or "Pick_All",
// collects them with a flying-resource effect; the panel of the base view shows the
// other party of the battle and the two stores. With nothing left, a confirmation
// button asks the scripts for the trophy reward instead.
class PickRemainsState : public BaseAppState,
                         public ScreenListener,
                         public ResouceVisitor,
                         public OtherPlayerInfoVisitor,
                         public RemainsVisitor,
                         public kestrel::ITimerCallBack {
public:
    // The scripts' request to leave the screen.
    static constexpr int32_t kLeaveEvent = -1000;
    // "Pick_All" hands out the collections one by one, this far apart.
    static constexpr uint64_t kEffectPeriodMs = 40;
    static constexpr const char* kRemainsNodeFolder = "datafiles/scene/nodes/common/";
    // The render layer of a remains model.
    static constexpr int kRemainsLayer = 6;
    static constexpr int32_t kLeaveCurtain = 5;

    PickRemainsState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~PickRemainsState() override;

    // The registered screen, or null.
    static PickRemainsState* find();
    // The screen while it is open, or null.
    static PickRemainsState* current();
    // The id that marks a remains model under a building's node.
    static const kestrel::HashString& remainsNodeId();

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;
    void onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) override;
    void onReceiveOtherPlayerInfo(const char* name, uint32_t level, uint32_t ring, uint32_t camp,
                                  uint32_t playerId) override;
    void onReceiveOtherPlayerGuildInfo(const char* guildName, uint32_t guildIcon) override;
    // Kind 0: a building with remains; kind 1: a building's remains collected.
    void onReceiveRemains(int32_t kind, uint32_t buildingId, uint32_t type, int32_t amount, int32_t percent) override;
    bool onTimer(uint64_t milliseconds) override;

    // "PickRemains.pick" with this screen and the object id; false without the function.
    bool pick(uint32_t objectId);

    int32_t playerId() const { return playerId_; }

private:
    void pickAll();
    void onGoBack();
    void onLeaveVisit();
    void stopEffects();

    wren::ui::Widget* infoPanel_ = nullptr;
    int32_t playerId_ = 0;
    bool timing_ = false;
};
