#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/state/shell/BaseAppState.h"

namespace wren {
class ActionInterval;
}
namespace wren::ui {
class Widget;
}

// The camp choice ("RegisterState.ejson"), the full-screen state of a new player: a
// three-line preface, then two sides, mankind (camp 1) and orc (camp 2), each with its
// animated figure, fire and description. Touching a side swings the pointer panel
// towards it and brings its description in; the join button asks for a confirmation
// and hands the camp to "LuaEntry.chooseCamp".
class RegisterState : public BaseAppState, public kestrel::UserEventListener {
public:
    static constexpr int32_t kMankind = 1;
    static constexpr int32_t kOrc = 2;
    static constexpr int32_t kJoinMankindTag = 111;
    static constexpr int kPrefaceSteps = 3;
    static constexpr float kPrefaceFadeSeconds = 2.5f;
    static constexpr float kPrefaceLinesOutSeconds = 1.0f;
    static constexpr float kSwingSeconds = 0.6f;
    static constexpr float kSwingBackSeconds = 0.3f;
    static constexpr float kDescriptionSeconds = 1.0f;
    static constexpr float kLineGrowSeconds = 0.5f;
    static constexpr float kFrameSeconds = 0.13f;
    static constexpr int32_t kBigmapSoundType = 8;
    static constexpr const char* kArmatureFolder = "datafiles/ui/layout/action/";

    RegisterState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~RegisterState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent*) override { return false; }

    // A preface step by its number (0 to 3; later ones do nothing); a touch on the
    // preface runs the current one.
    void runPreface(int step);
    // A touch on a side's area (kMankind or kOrc).
    void selectSide(int32_t side);
    // The join button.
    void join();
    // The message box's answer.
    void onConfirm(int32_t result);

    int32_t chosenCamp() const { return chosenCamp_; }
    int32_t selectedSide() const { return selectedSide_; }
    int prefaceStep() const { return prefaceStep_; }

private:
    wren::ui::Widget* find(const char* widgetName) const;
    void buildAnimations();
    void buildFigure(const char* holderName, const char* areaName, const char* armature);
    void setSidesTouchable(bool touchable);
    void releaseLineActions();

    int32_t chosenCamp_ = kMankind;
    int32_t selectedSide_ = 0;
    int prefaceStep_ = 0;
    wren::ActionInterval* mankindLine_ = nullptr;
    wren::ActionInterval* orcLine_ = nullptr;
    wren::ui::Widget* preface_ = nullptr;
    wren::ui::Widget* prefaceLines_[kPrefaceSteps] = {};
    bool open_ = false;
};
