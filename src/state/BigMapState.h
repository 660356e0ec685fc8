#pragma once

#include <cstdint>

#include "src/script/ResouceVisitor.h"
#include "src/state/BaseAppState.h"

namespace kestrel {
class Node2D;
}

// The world map, standing in until it arrives: its name and layout, its tip dialog
// hidden when the scene is touched, and the point of a tap on the map in its mode,
// noted (StandInCalls). What the scripts call on it is noted with its arguments
// ("BigMapState::name args"), and its resource bar is the one the scripts report to.
class BigMapState : public BaseAppState, public ResouceVisitor {
public:
    using BaseAppState::BaseAppState;

    // The registered world map, or null.
    static BigMapState* find();
    // Hides the widget "TipDialog" of its open layout.
    void hideTipDialog(bool hide);
    void onMapTouched(float x, float y);

    // ---- what the scripts call ----
    void initTipDialog(bool a, bool b);
    void setClickPosition(float x, float y);
    void notifyShowArrow(float x, float y);
    void onReceiveDefenseTower(uint32_t type, int32_t level, int32_t count);
    void onLoadSelfTownMapFinish(int32_t result);
    void onReceiveClear();
    void updateBuildingState(int32_t change, uint32_t type);
    void onEnterInitEnd();
    void onReceiveResoureInfo(int32_t slot, const char* text);
    void onReceiveAllPerResInfo(int32_t slot, const char* text);
    void onReceiveResTownInfo(int32_t a, int32_t b, int32_t c);
    void goHomeState();
    void onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) override;
    void onUpdateTrackInfo(uint32_t id, const char* a, const char* b, const char* c, const char* d,
                           kestrel::Node2D* at);
    void onClearTrackInfo();
    void firstGuideNotifyUnLockState(bool unlocked);
};
