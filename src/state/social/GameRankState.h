#pragma once

#include <cstdint>
#include <string>

#include "src/state/shell/BaseAppState.h"
#include "src/ui/KeyBackController.h"

class CampItemSource;
class GuildItemSource;
class PlayerItemSource;
namespace wren::ui {
class Widget;
}  // namespace wren::ui

// The ranking screen: a popup with three tabs, the camp contest (the first), the guild
// ranking and the player ranking. The screen switches tabs, sets its texts and closes;
// the pages' contents belong to the three sources it owns.
class GameRankState : public BaseAppState, public KeyBackListener {
public:
    enum class Tab { Camp, Guild, Player };

    GameRankState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~GameRankState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    virtual void requestClose();
    void onKeyBack() override;

    void showTab(Tab tab);

    wren::ui::Widget* playerPanel() const { return playerPanel_; }
    wren::ui::Widget* guildPanel() const { return guildPanel_; }
    wren::ui::Widget* campPanel() const { return campPanel_; }
    int32_t myPlayerId() const { return myPlayerId_; }
    CampItemSource* campSource() const { return campSource_; }
    GuildItemSource* guildSource() const { return guildSource_; }
    PlayerItemSource* playerSource() const { return playerSource_; }

private:
    void setTexts();
    void initialLook();

    wren::ui::Widget* playerPanel_ = nullptr;
    wren::ui::Widget* guildPanel_ = nullptr;
    wren::ui::Widget* campPanel_ = nullptr;
    wren::ui::Widget* campButton_ = nullptr;
    wren::ui::Widget* guildButton_ = nullptr;
    wren::ui::Widget* playerButton_ = nullptr;
    GuildItemSource* guildSource_ = nullptr;
    CampItemSource* campSource_ = nullptr;
    PlayerItemSource* playerSource_ = nullptr;
    int32_t myPlayerId_ = 0;
};
