#pragma once

#include "src/state/shell/BaseAppState.h"

// The energy popup ("PowState.ejson"): congratulates, shows how much energy a refill
// gives with the animated energy icon, and its one button asks the scripts for the
// energy ("Buy.ReceviePow") and closes at once.
class PowState : public BaseAppState {
public:
    static constexpr const char* kEnergySheet = "datafiles/fireeffect/energy0.plist";
    // The layout's pictures (the shop's), loaded before it is read.
    static constexpr const char* kSheet = "datafiles/ui/image/shop.plist";
    static constexpr const char* kAnimationName = "energy";
    static constexpr int kFrames = 6;
    static constexpr int kSprites = 6;

    PowState(AppGame* owner, const char* name, const std::string& layoutFile);

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    wren::ui::Widget* energyIcon() const { return energyIcon_; }

private:
    void startAnimation();

    wren::ui::Widget* energyIcon_ = nullptr;
};
