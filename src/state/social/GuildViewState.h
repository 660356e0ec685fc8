#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/script/visitors/social/GuildVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/ScreenListener.h"
#include "src/ui/KeyBackController.h"
#include "wren/extension/TableView.h"

namespace wren::ui {
class Widget;
}  // namespace wren::ui

// One guild in detail: name, flag, trophies, members against the maximum, join
// conditions, announcement and the table of members. From it the player joins, applies
// or leaves, and opens a member's profile or base.
class GuildViewState : public BaseAppState,
                       public GuildVisitor,
                       public ScreenListener,
                       public wren::extension::TableViewDataSource,
                       public wren::extension::TableViewDelegate,
                       public KeyBackListener {
public:
    static constexpr int32_t kGuildLoadedEvent = 13;
    static constexpr int32_t kJoinEvent = 15;
    static constexpr int32_t kExitEvent = 16;
    static constexpr int32_t kApplyEvent = 17;
    static constexpr int32_t kMaxMembers = 50;
    static constexpr int32_t kNoGuild = 1;
    static constexpr int32_t kChairman = 4;
    // The tags of the action button.
    enum Action : int32_t { kLeave = 0, kJoin = 1, kApply = 2, kTooFewTrophies = 3 };

    struct GuildMemberCell {
        int32_t id = 0;
        std::string name;
        int32_t level = 0;
        int32_t ring = 0;
        int32_t career = 0;
        int32_t donated = 0;
        int32_t received = 0;
    };

    GuildViewState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~GuildViewState() override;

    // Opens the view at once and asks the scripts for the guild; `race` is the camp the
    // guild belongs to.
    void openForGuild(int32_t guildId, int32_t race);

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    void onKeyBack() override;
    bool onUserEvent(kestrel::XEvent* event) override;

    void onReceiveGuildBaseInfo(int32_t guildId, const char* name, int32_t iconId, const char* announcement,
                                int32_t joinType, int32_t needRing, int32_t memberCount, int32_t totalRing) override;
    void onReceiveMeCareer(int32_t career) override;
    void onReceiveMemberInfo(int32_t id, const char* name, int32_t level, int32_t unused, int32_t ring,
                             int32_t career, int32_t donated, int32_t received, double unusedTime) override;
    void onReceiveEnd() override;

    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                          wren::Touch* touch) override;
    void scrollViewDidScroll(wren::extension::ScrollView* view) override;


    const std::vector<GuildMemberCell>& members() const { return members_; }
    wren::extension::TableView* memberTable() const { return memberTable_; }
    wren::ui::Widget* memberMenu() const { return memberMenu_; }
    int32_t selectedRow() const { return selectedRow_; }
    int32_t viewedGuildId() const { return viewedGuildId_; }
    int32_t viewedRace() const { return viewedRace_; }

private:
    void onActionTouched();
    void onDetailsTouched();
    void onVisitTouched();
    wren::ui::Widget* window() const;
    wren::ui::Widget* actionButton() const;
    void setHighlight(wren::ui::Widget* content, bool shown);
    void clearMembers();
    void releaseTable();

    std::vector<GuildMemberCell> members_;
    wren::extension::TableView* memberTable_ = nullptr;
    wren::ui::Widget* memberMenu_ = nullptr;
    wren::ui::Widget* highlightedCell_ = nullptr;
    int32_t viewedRace_ = 0;
    int32_t selectedRow_ = 0;
    int32_t myCareer_ = 0;
    int32_t memberCount_ = 1;
    int32_t viewedGuildId_ = kNoGuild;
    // The viewed guild is the player's own (its button leaves it).
    bool ownGuild_ = false;
};

// How the other screens open a guild's view: the guild and the race (camp) it
// belongs to.
class PushGuildViewState {
public:
    static void open(int32_t guildId, int32_t race);
};
