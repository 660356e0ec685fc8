#pragma once

#include <cstdint>
#include <string>

#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"
#include "wren/math/Vec2.h"

namespace wren::ui {
class Widget;
}

// The game's modal question box ("XMessageBox.ejson"), a popup over the current
// screen with four prepared panels: "okCancel" for plain messages, "gems" for gem
// payments, "energy" for the energy notice and "battleResult" for the battle result.
// A screen names the kind, a title, a content text, an optional cost and a callback;
// the box answers the callback once with the button chosen, after its close
// animation, and then closes. Titles and contents are shown as they are (callers
// translate them). While a question shows, the back key closes it as its close
// button does, before any window under it.
class XMessageBox : public BaseAppState, public KeyBackListener {
public:
    enum Kind : int32_t {
        kOk = 0,
        kCancel = 1,
        kOkCancel = 2,
        kGems = 3,
        kEnergy = 4,
        kBattleResult = 5,
        // A result button was pressed (and the state after construction).
        kChoosing = 6,
    };
    enum Result : int32_t { kResultOk = 0, kResultCancel = 1, kResultBuyGems = 2, kResultNone = 3 };
    // The callback's member, called on a held object.
    using Callback = void (wren::Ref::*)(int32_t result);

    static constexpr float kBounceSeconds = 0.1f;
    static constexpr float kBounceScale = 1.2f;
    static constexpr float kFadeSeconds = 0.2f;

    // The box the application made (the last one constructed), or null.
    static XMessageBox* instance();

    XMessageBox(AppGame* owner, const char* name, const std::string& layoutFile);
    ~XMessageBox() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    // Opens the box (once) and shows the kind's panel. Replaces an earlier question
    // still shown; its callback is not called. The object is held until it is called
    // or the box closes without an answer.
    void show(int32_t kind, const std::string& title, const std::string& content, wren::Ref* target,
              Callback callback, uint32_t cost = 0);
    template <typename T>
    void show(int32_t kind, const std::string& title, const std::string& content, T* target,
              void (T::*callback)(int32_t), uint32_t cost = 0) {
        show(kind, title, content, target, static_cast<Callback>(callback), cost);
    }

    // The back key: the close button's answer (none).
    void onKeyBack() override;

    int32_t kind() const { return kind_; }
    int32_t result() const { return result_; }
    wren::ui::Widget* panel() const { return panel_; }

private:
    void wireButtons();
    wren::ui::Widget* find(const char* widgetName) const;
    void fillPanel(int32_t kind, const std::string& title, const std::string& content, uint32_t cost);
    void fillEnergy(const std::string& title);
    void arrangeButtons(int32_t kind);
    // OK, Cancel and buy gems: the first answer counts.
    void answer(int32_t result);
    void startClose();
    void closed();
    void setCallback(wren::Ref* target, Callback callback);

    int32_t kind_ = kChoosing;
    int32_t result_ = kResultNone;
    wren::Ref* target_ = nullptr;
    Callback callback_ = nullptr;
    wren::ui::Widget* panel_ = nullptr;
    wren::ui::Widget* energyOk_ = nullptr;
    // Where the layout placed OK and Cancel: kinds 0 and 1 move one of them.
    wren::Vec2 okPosition_;
    wren::Vec2 cancelPosition_;
    // The show whose close animation runs.
    uint32_t closingShow_ = 0;
};
