#pragma once

#include <cstdint>

#include "Kestrel/src/common/TimeSystem.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/SystemPrompt.h"
#include "src/ui/KeyBackController.h"

namespace wren::ui {
class Widget;
}

// The system prompt's screen ("SystemNotice.ejson"), a popup over every screen. In its
// dialog form (z-order kDialogZOrder) it shows the notice window "NoticeMenuWindow"
// with a title, a content text, a "sure" button with an optional resource number and
// icon, and an optional "close" button. In its busy form (z-order kBusyZOrder) its root
// covers the screen and takes every touch while the notice window and the layout's
// "netLoading" stay hidden, and the platform's spinner turns; busy requests are
// counted. Touches never reach the screens behind it.
class SystemPromptState : public BaseAppState,
                          public kestrel::ITimerCallBack,
                          public SystemPrompt,
                          public KeyBackListener {
public:
    static constexpr int kBusyZOrder = 90000;
    static constexpr int kDialogZOrder = 1000000;
    static constexpr float kPopSeconds = 0.1f;
    static constexpr float kPopScale = 1.2f;

    using BaseAppState::BaseAppState;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    // No timer is added for it.
    bool onTimer(uint64_t) override { return true; }

    void openDialog(const std::string& sureCallback, const std::string& closeCallback, bool closeVisible) override;
    void openNetBusy() override;
    void closePrompt() override;
    void setTitle(const std::string& text, bool visible) override;
    void setContent(const std::string& text) override;
    void setSureText(const std::string& number, const std::string& icon) override;
    void setCloseVisible(bool visible) override;

    // As the close button's touch end.
    void onKeyBack() override;

    bool isDialogForm() const { return dialogForm_; }
    int busyCount() const { return busyCount_; }
    wren::ui::Widget* noticeWindow() const { return noticeWindow_; }
    wren::ui::Widget* busyWidget() const { return busyWidget_; }

private:
    // Opens the popup (nothing when it is open) and stands it at the z-order.
    void show(int zOrder);
    void updateView();
    void onSureTouched(int touchType);
    void onCloseTouched(int touchType);
    // On a touch end, the button's script function, then finishButton.
    void onButton(int touchType, bool (SystemPrompt::*callScript)());
    // After a button's function: the prompt closes, or only the dialog goes while busy
    // requests are open. `shown` is the show the button belonged to.
    void finishButton(uint32_t shown);
    wren::ui::Widget* rootChild(const char* name) const;
    wren::ui::Widget* noticeChild(const char* name) const;

    bool dialogForm_ = false;
    bool closeVisible_ = false;
    int busyCount_ = 0;
    wren::ui::Widget* noticeWindow_ = nullptr;
    wren::ui::Widget* busyWidget_ = nullptr;
};
