#pragma once

#include <array>
#include <cstdint>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/FightAndArmNumVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/ScreenListener.h"
#include "src/ui/KeyBackController.h"

class VipInfoWindow;

namespace pugi {
class xml_node;
}  // namespace pugi

namespace wren::ui {
class Widget;
}  // namespace wren::ui

// The player's own profile: name, guild, level, camp, account id, invitation code,
// battle statistics, head icon and VIP progress, with the head-icon chooser, the
// invitation-code entry and the VIP window inside the same layout. The pages stay
// hidden until both the statistics and the VIP information have arrived.
class PlayerInfoState : public BaseAppState,
                        public KeyBackListener,
                        public ScreenListener,
                        public FightAndArmNumVisitor {
public:
    static constexpr int32_t kInviteUsedEvent = 0;
    static constexpr int32_t kFightNumEvent = 29;
    static constexpr int32_t kLoadVipInfoEvent = 22;
    // Head icons in a row of the chooser.
    static constexpr int kIconsPerRow = 5;
    // The most head icons the chooser shows, whatever the scripts count.
    static constexpr int32_t kMaxPlayerIcons = 100;
    // The threshold table of the profile's VIP bar: entry 0 stays 0.
    static constexpr int kVipTableSize = 16;
    static constexpr int32_t kMissingVipGems = 2500;
    static constexpr int32_t kTopVipLevel = 5;

    PlayerInfoState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~PlayerInfoState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    void onReceiveFightAndArmNum(int32_t attackWins, int32_t defendWins, int32_t prevented, int32_t gained) override;
    bool onUserEvent(kestrel::XEvent* event) override;
    void onKeyBack() override;

    // Opens the profile showing nothing but its VIP window.
    static void openVipView();

    // The profile bar's thresholds from a parsed VIP file: entry i (1..15) the gems
    // of the i-th level element (kMissingVipGems when absent), the rest 0.
    static std::array<int32_t, kVipTableSize> readVipThresholds(const pugi::xml_node& document);

    VipInfoWindow* vipWindow() const { return vipWindow_; }
    uint32_t arrivals() const { return arrivals_; }
    wren::ui::Widget* selectedHead() const { return selectedHead_; }

private:
    void attachHandlers();
    void fillPlayerData();
    void showVipProgress(int32_t level, int32_t points);
    void arrived();
    void openIconChooser();
    void selectHead(wren::ui::Widget* head);
    void confirmIcon();
    void leaveIconChooser();
    void useInviteCode();
    void openVipWindow();

    uint32_t arrivals_ = 0;
    bool inviteVisible_ = true;
    wren::ui::Widget* vipPage_ = nullptr;
    wren::ui::Widget* infoPage_ = nullptr;
    wren::ui::Widget* playerPanel_ = nullptr;
    wren::ui::Widget* header_ = nullptr;
    wren::ui::Widget* iconChooser_ = nullptr;
    wren::ui::Widget* selectedHead_ = nullptr;
    VipInfoWindow* vipWindow_ = nullptr;
};
