#pragma once

#include <cstdint>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/AchievementVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/ScreenListener.h"
#include "src/ui/KeyBackController.h"

namespace wren::ui {
class ListView;
class Widget;
}  // namespace wren::ui

// The achievements: one list of achievements, each with up to three stars, its
// progress towards the next star, that star's reward and a button to collect a reward
// already earned, under one VIP gift row at the top. The list comes from the scripts
// and is rebuilt at every load event while the screen is open.
class AchievementState : public BaseAppState,
                         public AchievementVisitor,
                         public ScreenListener,
                         public KeyBackListener {
public:
    static constexpr int32_t kLoadAchievementsEvent = 18;
    // The language whose finished stamp has a picture of its own.
    static constexpr int kStampLanguage = 1;

    AchievementState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~AchievementState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;
    void requestClose();
    void onReceiveAchievement(uint32_t id, const char* name, const char* condition, int32_t stars, int32_t current,
                              int32_t target, int32_t rewarded, int32_t awardA, int32_t awardB) override;
    void onUpdateAchievement(uint32_t id, const char* condition, int32_t stars, int32_t current, int32_t target,
                             int32_t rewarded, int32_t awardA, int32_t awardB) override;
    void onReceiveVipAchievement(int32_t vipLevel, bool unused, int32_t shieldHours, uint32_t crystal,
                                 uint32_t magicspring) override;
    void onReceiveUpdateState() override;
    void onKeyBack() override { requestClose(); }

    wren::ui::ListView* list() const { return list_; }
    wren::ui::Widget* pendingButton() const { return pendingButton_; }

private:
    void fillRow(wren::ui::Widget* row, uint32_t id, const char* name, const char* condition, int32_t stars,
                 int32_t current, int32_t target, int32_t rewarded, int32_t awardA, int32_t awardB);
    void collect(wren::ui::Widget* button);
    void vipGift(wren::ui::Widget* button);
    void onVipAnswer(int32_t result);
    // True (with the tip shown) while the player waits for a defence.
    static bool refusedForDefence();
    // A row for the next entry: one the last load showed, or a clone of the template.
    wren::ui::Widget* takeRow(std::vector<wren::ui::Widget*>& spares, wren::ui::Widget* model);
    // The list's rows kept for the next load, which fills them again instead of
    // cloning the templates anew.
    void keepRows();
    void dropSpareRows();

    std::vector<wren::ui::Widget*> spareRows_;
    std::vector<wren::ui::Widget*> spareVipRows_;
    wren::ui::ListView* list_ = nullptr;
    wren::ui::Widget* cellTemplate_ = nullptr;
    wren::ui::Widget* vipCellTemplate_ = nullptr;
    wren::ui::Widget* pendingButton_ = nullptr;
};
