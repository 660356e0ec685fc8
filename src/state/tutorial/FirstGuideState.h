#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/game/controller/GameController.h"
#include "src/state/shell/BaseAppState.h"
#include "wren/math/Vec2.h"

namespace wren::ui {
class ImageView;
class Text;
class Widget;
}  // namespace wren::ui

// The tutorial's overlay: the sliding dialogs with their spoken line, the bobbing guide
// arrow, the slanted arrow, red copies of the arrow, the pointing hand with its walking
// soldiers, the preface and the naming panel. It decides nothing: the tutorial
// controller calls it and hears back through its Listener. Its root lies over every
// screen; it is no entry of the application's state table.
class FirstGuideState : public BaseAppState, public GameController::Listener {
public:
    class Listener {
    public:
        // A dialog that asks to advance was tapped away.
        virtual void onDialogClosed() = 0;
        // The naming panel was confirmed with a name, trimmed and checked.
        virtual void onNicknameConfirmed(const std::string& name) = 0;
        // The preface's backdrop has faded out.
        virtual void onPrefaceFinished() = 0;

    protected:
        ~Listener() = default;
    };

    static constexpr float kSlideSeconds = 0.8f;
    static constexpr float kBoxDelay = 0.6f;
    static constexpr float kPrefaceFade = 2.5f;
    static constexpr float kSoldierSeconds = 3.5f;
    static constexpr size_t kNameLimit = 255;

    FirstGuideState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~FirstGuideState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    void setListener(Listener* listener) { listener_ = listener; }

    // ---- dialogs ----
    void notifyDialogShow(const char* image, const char* frameImage, uint32_t textId, bool left, bool advance,
                          float delay);
    void notifyDialogHide();
    bool isDialogShowing() const;

    // ---- arrows ----
    void notifyArrowShow(const wren::Vec2& point, float delay);
    void notifyArrowRun(const wren::Vec2& point);
    void notifyArrowNumShow(const wren::Vec2& point);
    void notifyArrowNum(int done, int needed);
    void notifyArrowHide();
    wren::ui::Widget* lendArrow();
    // The arrow shows on the overlay itself: not hidden, not lent to another widget.
    bool isArrowOnOverlay() const;
    void notifyArrowBiasRun(const wren::Vec2& point);
    wren::ui::Widget* lendArrowBias();
    void notifyArrowBiasHide();
    void notifyCloneArrowShow(const wren::Vec2& point);
    void notifyCloneArrowsClear();
    // The arrows leave whatever screen they hang on and stay hidden: nothing of the
    // tutorial may linger on a screen once the overlay goes.
    void takeArrowsBack();

    // ---- the hand ----
    void notifyHanderRun();
    void notifyHanderHide();
    wren::ui::Widget* getHander() const { return hander_; }
    const std::vector<wren::Vec2>& handWaypoints() const { return waypoints_; }
    // The node file of a walking soldier for a race and a unit name; empty when the race
    // has no folder or the name is not a plain file name (it comes from downloaded data).
    static std::string soldierNodeFile(int32_t race, const std::string& unitName);

    // ---- preface and naming ----
    void startPreface();
    void runPreface(int step);
    void notifyNicknameShow(bool on);
    void notifyNicknameDone();
    // Why a typed name cannot go to the scripts: empty when it can.
    static bool nameAcceptable(const std::string& trimmed);

    // ---- what the tests read ----
    uint32_t voiceId() const { return voiceId_; }
    uint32_t prefaceStep() const { return prefaceStep_; }
    bool holdStep() const { return holdStep_; }
    const std::vector<wren::ui::Widget*>& arrowCopies() const { return copies_; }
    wren::ui::Widget* arrow() const { return arrow_; }
    wren::ui::Widget* arrowBias() const { return arrowBias_; }
    wren::Vec2 leftHome() const { return leftHome_; }
    wren::Vec2 rightHome() const { return rightHome_; }

    // The game controller's placement reports: the overlay has no use for them.
    void onTryBuildingMoved(float, float, float) override {}
    void onTryBuildingBegin() override {}
    void onTryBuildingEnd() override {}
    void onTryBuildingPlaceable(bool) override {}
    void onSceneTouchBegan() override {}

private:
    void onRootTouched();
    void onNicknameOkTouched();
    void onShadeTouched();
    void initTexts();
    void dialogBoxUp(uint32_t textId);
    void endPreface();
    void soldierStep(size_t index);
    void clearWidgets();

    Listener* listener_ = nullptr;
    bool holdStep_ = false;
    bool nextOnTap_ = true;
    wren::Vec2 leftHome_;
    wren::Vec2 rightHome_;
    wren::ui::ImageView* dialogLeft_ = nullptr;
    wren::ui::ImageView* dialogRight_ = nullptr;
    wren::ui::Widget* cover_ = nullptr;
    wren::ui::Widget* arrow_ = nullptr;
    wren::ui::Widget* arrowBias_ = nullptr;
    wren::ui::Widget* nickname_ = nullptr;
    wren::ui::Widget* nicknameOk_ = nullptr;
    wren::ui::Widget* hander_ = nullptr;
    wren::ui::Widget* mainCover_ = nullptr;
    wren::ui::Widget* shade_ = nullptr;
    uint32_t prefaceStep_ = 0;
    wren::ui::Widget* say_[3] = {nullptr, nullptr, nullptr};
    std::vector<wren::Vec2> waypoints_;
    uint32_t voiceId_ = 0;
    std::vector<wren::ui::Widget*> copies_;
};
