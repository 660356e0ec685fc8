#pragma once

// The tutorial's listeners of the home screen and the battle preparation, answering
// nothing: a test's stand-in screen derives from one and overrides only what it notes
// or answers.

#include <string>

#include "src/state/tutorial/FirstGuide.h"

namespace skyfort::test {

class QuietHomeListener : public FirstGuide::HomeStateListener {
public:
    // The override on each method makes the compiler reject one whose signature no longer matches
    // the base listener.
    void setMainButtonsEnabled(bool) override {}
    void setShopButtonEnabled(bool) override {}
    void setHudVisible(bool) override {}
    void setLoginRewardButtonEnabled(bool) override {}
    void setLimitPrivilegeButtonEnabled(bool) override {}
    void setDailyTaskButtonEnabled(bool) override {}
    void restoreSidePanels(bool) override {}
    void setPowButtonEnabled(bool) override {}
    void setExtraButtonEnabled(bool) override {}
    // These positions all have the same default value, so a test that tells targets apart by
    // position overrides the ones it compares.
    wren::Vec2 getKnapsackTopPosition() override { return {}; }
    wren::Vec2 getDailyTaskButtonPosition() override { return {}; }
    wren::Vec2 getGoManorButtonPosition() override { return {}; }
    wren::ui::Widget* getKnapsackList() override { return nullptr; }
    wren::ui::Widget* getConfirmButton() override { return nullptr; }
    wren::ui::Widget* getFinishNowButton() override { return nullptr; }
    wren::ui::Widget* getTrainTroopsButton() override { return nullptr; }
    wren::ui::Widget* getUpgradeTownHallButton() override { return nullptr; }
    wren::ui::Widget* getUpgradeBuildingButton() override { return nullptr; }
    void setKnapsackVisible(bool) override {}
    void setPlayerName(const std::string&) override {}
    void setOtherButtonsTouchEnabled(bool) override {}
    void setAllButtonsTouchEnabled(bool) override {}
    void setKnapsackTouchEnabled(bool) override {}
    void cancelBuildingPlacement() override {}
    void openDailyTasks() override {}
    void setHudEnabled(bool) override {}
};

class QuietWarListener : public FirstGuide::WarListener {
public:
    wren::Vec2 getArmyCellPosition() override { return {}; }
    wren::Vec2 getSecondArmyCellPosition() override { return {}; }
    wren::Vec2 getWarTeamButtonPosition() override { return {}; }
    wren::ui::Widget* getFlagOkButton() override { return nullptr; }
    wren::Vec2 getOkButtonPosition() override { return {}; }
    void setTroopTableTouchEnabled(bool) override {}
    void setWarTeamButtonTouchEnabled(bool) override {}
    // A test in which the flag button shows overrides this together with getFlagOkButton, which
    // otherwise still returns null.
    bool isFlagButtonVisible() override { return false; }
};

}  // namespace skyfort::test
