#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/LoginRewardVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"

#include "wren/ui/ListView.h"

// The login reward popup ("LoginReward.ejson", registered as "GameActivityState"):
// one cell per consecutive login day as "loadLoginRewardList" describes them, the
// touched cell highlighted, a claimable day's reward claimed through "LoginReward.get"
// and the claim's result (user event 52) shown on the button pressed.
class LoginReward : public BaseAppState,
                    public KeyBackListener,
                    public kestrel::UserEventListener,
                    public LoginRewardVisitor {
public:
    static constexpr int32_t kResultEvent = 52;
    static constexpr const char* kCellFrame = "task_bg_1.png";
    static constexpr const char* kSelectedCellFrame = "task_bg_select.png";

    LoginReward(AppGame* owner, const char* name, const std::string& layoutFile);
    ~LoginReward() override;

    bool openState(State_Action action) override;
    // Always slides out.
    void closeState(State_Action action) override;
    void loadListCell(int32_t day, const char* icon, int32_t amount, int32_t state) override;
    // Consumes only the claim's result: the other events are the other screens'.
    bool onUserEvent(kestrel::XEvent* event) override;
    void onKeyBack() override;

    // "LoginReward.isVaild"; false without it.
    static bool isValid();

    wren::ui::ListView* list() const { return list_; }
    wren::ui::Widget* selectedCell() const { return selectedCell_; }
    wren::ui::Widget* rewardButton() const { return rewardButton_; }

private:
    wren::ui::Widget* find(const char* widgetName) const;
    void onListEvent(wren::Ref* sender, wren::ui::ListView::EventType type);
    void highlight(wren::ui::Widget* cell);
    void claim(wren::ui::Widget* button);

    wren::ui::ListView* list_ = nullptr;
    wren::ui::Widget* cellTemplate_ = nullptr;
    wren::ui::Widget* selectedCell_ = nullptr;
    wren::ui::Widget* rewardButton_ = nullptr;
    bool open_ = false;
};
