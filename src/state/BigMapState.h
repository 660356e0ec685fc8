#pragma once

#include "src/state/BaseAppState.h"

// The world map, standing in until it arrives: its name and layout, its tip dialog
// hidden when the scene is touched, and the point of a tap on the map in its mode,
// noted (StandInCalls).
class BigMapState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    // The registered world map, or null.
    static BigMapState* find();
    // Hides the widget "TipDialog" of its open layout.
    void hideTipDialog(bool hide);
    void onMapTouched(float x, float y);
};
