#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/script/visitors/social/GuildVisitor.h"
#include "src/ui/WrappingTextLines.h"
#include "wren/extension/TableView.h"

// The guild castle's window, the player's way into guilds. Without a guild the player
// browses the guilds, searches them by name and creates one (name, flag, join type,
// trophy limit, announcement, cost in crystals); in a guild the player sees its details
// and its members, and the chairman and vice chairman promote, demote and dismiss
// members, edit the guild and write a mail to all. Anyone may leave.
//
// All guild data and every action live in the scripts: the window asks by calling
// them, receives the data through the guild visitor and learns outcomes from user
// events. Which member actions a post may take is decided here only by the menu
// entries shown; the scripts check the requester's post. Main thread only.
class GuildCastleWindow : public BuildingPopWindow,
                          public GuildVisitor,
                          public kestrel::UserEventListener,
                          public wren::extension::TableViewDataSource,
                          public wren::extension::TableViewDelegate {
public:
    using TouchType = wren::ui::Widget::TouchEventType;

    static constexpr int32_t kWindowId = 7;
    static constexpr int32_t kMaxMembers = 50;
    static constexpr int32_t kFirstTabZOrder = 100;
    static constexpr int32_t kFlagsPerRow = 7;
    static constexpr int32_t kMemberTableZOrder = 10000;
    // Posts.
    static constexpr int32_t kMember = 1;
    static constexpr int32_t kElder = 2;
    static constexpr int32_t kViceChairman = 3;
    static constexpr int32_t kChairman = 4;
    // Menu entries by tag.
    enum MenuTag : int32_t {
        kViewProfile = 1,
        kVisitBase = 2,
        kHandOverChair = 3,
        kDemoteViceChairman = 4,
        kPromoteElder = 5,
        kDemoteElder = 6,
        kPromoteMember = 7,
        kDismiss = 8,
    };

    struct GuildCell {
        GuildCell(int32_t guildId, const char* guildName, int32_t icon, const char* text, int32_t type,
                  int32_t ring, int32_t count, int32_t total)
            : id(guildId), iconId(icon), joinType(type), needRing(ring), memberCount(count), totalRing(total),
              announcement(text ? text : ""), name(guildName ? guildName : "") {}
        int32_t id;
        int32_t iconId;
        int32_t joinType;
        int32_t needRing;
        int32_t memberCount;
        int32_t totalRing;
        std::string announcement;
        std::string name;
    };
    struct GuildMemberCell {
        int32_t id = 0;
        std::string name;
        int32_t level = 0;
        int32_t ring = 0;
        int32_t career = 0;
        int32_t donated = 0;
        int32_t received = 0;
    };
    struct GuildMemMenu {
        wren::ui::Widget* background = nullptr;
        wren::ui::Widget* button = nullptr;
    };

    GuildCastleWindow();
    ~GuildCastleWindow() override;

    // ---- the window contract ----
    void open(GameObject* building, const IDatabaseObject* record) override;
    void close() override;
    void setShown(bool shown) override;
    void setup(wren::ui::Widget* barLayout, const TouchCallback& callback) override;

    // ---- the scripts' answers ----
    void onFreshSelfGuild() override;
    void onReceiveGuildBaseInfo(int32_t guildId, const char* name, int32_t iconId, const char* announcement,
                                int32_t joinType, int32_t needRing, int32_t memberCount, int32_t totalRing) override;
    void onReceiveMeCareer(int32_t career) override;
    void onReceiveMemberInfo(int32_t id, const char* name, int32_t level, int32_t unused, int32_t ring,
                             int32_t career, int32_t donated, int32_t received, double unusedTime) override;
    void onReceiveEnd() override;
    bool onUserEvent(kestrel::XEvent* event) override;

    // ---- the tables ----
    void tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                          wren::Touch* touch) override;
    void scrollViewDidScroll(wren::extension::ScrollView* view) override;
    void scrollViewDidZoom(wren::extension::ScrollView*) override {}
    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;

    // ---- touches (the tabs act on a press and an end, the rest on an end) ----
    void onJoinTab(wren::Ref* sender, TouchType type);
    void onCreateTab(wren::Ref* sender, TouchType type);
    void onMyGuildTab(wren::Ref* sender, TouchType type);
    void onSearchTab(wren::Ref* sender, TouchType type);
    void onSearchTouched(wren::Ref* sender, TouchType type);
    void onMenuItemTouched(wren::Ref* sender, TouchType type);
    void onFireAnswer(wren::Ref* sender, TouchType type);
    void onExitGuildTouched(wren::Ref* sender, TouchType type);
    void onSendMailTouched(wren::Ref* sender, TouchType type);
    void onEditGuildTouched(wren::Ref* sender, TouchType type);
    void onSaveEditTouched(wren::Ref* sender, TouchType type);
    void onCreateGuildTouched(wren::Ref* sender, TouchType type);
    void onBrowseFlagTouched(wren::Ref* sender, TouchType type);
    void onFlagTouched(wren::Ref* sender, TouchType type);
    void onFlagConfirmed(wren::Ref* sender, TouchType type);
    void onBackTouched(wren::Ref* sender, TouchType type);
    void onTypeLeft(wren::Ref* sender, TouchType type);
    void onTypeRight(wren::Ref* sender, TouchType type);
    void onRingLeft(wren::Ref* sender, TouchType type);
    void onRingRight(wren::Ref* sender, TouchType type);
    void onAdFieldEvent(wren::Ref* sender, wren::ui::TextField::EventType type);

    // The selectors' steps.
    static int32_t joinTypeLeft(int32_t value);
    static int32_t joinTypeRight(int32_t value);
    static int32_t trophiesLeft(int32_t value);
    static int32_t trophiesRight(int32_t value);

    // ---- what the window holds ----
    wren::ui::Widget* currentPage() const { return currentPage_; }
    wren::ui::Widget* currentTab() const { return currentTab_; }
    wren::ui::Widget* myGuildPanel() const { return myGuildPanel_; }
    wren::ui::Widget* createPanel() const { return createPanel_; }
    wren::ui::Widget* joinPanel() const { return joinPanel_; }
    wren::ui::Widget* searchPanel() const { return searchPanel_; }
    wren::ui::Widget* editPanel() const { return editPanel_; }
    wren::ui::Widget* flagPanel() const { return flagPanel_; }
    wren::ui::Widget* memberMenu() const { return memberMenu_; }
    wren::ui::Widget* firePanel() const { return firePanel_; }
    wren::ui::Widget* backButton() const { return backButton_; }
    wren::ui::Widget* highlightedCell() const { return highlightedCell_; }
    wren::extension::TableView* memberTable() const { return memberTable_; }
    wren::extension::TableView* guildTable() const { return guildTable_; }
    wren::extension::TableView* searchTable() const { return searchTable_; }
    const std::vector<GuildMemberCell>& members() const { return members_; }
    const std::vector<GuildCell>& guilds() const { return guilds_; }
    const std::vector<GuildMemMenu>& menuItems() const { return menuItems_; }
    int32_t selectedRow() const { return selectedRow_; }
    int32_t selectedIconId() const { return selectedIconId_; }
    int32_t myCareer() const { return myCareer_; }
    int32_t tabZOrder() const { return tabZOrder_; }
    const WrappingTextLines& adLines() const { return adLines_; }

private:
    // What the own guild last reported: the edit page starts from it.
    struct OwnGuild {
        int32_t iconId = 1;
        int32_t joinType = 0;
        int32_t needRing = 0;
    };

    // Lets go of the tables, the row templates and the pages made from the last layout.
    void releaseWidgets();
    wren::ui::Widget* layoutChild(const char* name) const;
    // The common steps of a tab's end; false when its page is missing.
    bool selectTab(wren::ui::Widget* tab, wren::ui::Widget* page);
    void raiseTab(wren::Ref* sender);
    void setTablesTouchEnabled(bool enabled);
    void refreshTexts();
    void wireMenu();
    void setMenuItemShown(int32_t tag, bool shown);
    void placeMenuItem(int32_t tag, int32_t slot);
    GuildMemMenu* menuItem(int32_t tag);
    void onMemberRowTouched(ssize_t index, wren::ui::Widget* content, wren::Touch* touch);
    // The row the menu or the confirmation was opened on; null once the rows changed
    // under it.
    const GuildMemberCell* selectedMember() const;
    void wireCreatePage(wren::ui::Widget* page, bool editing);
    void updateCreateCost();
    void payCreateCost();
    void showFlagPicker(bool shown);
    void buildFlagList();
    void fillFlagList(int32_t count);
    void prepareEditPage();
    // The page the selectors act on now; null for none.
    wren::ui::Widget* selectorPage() const;
    void stepSelector(const char* name, int32_t (*step)(int32_t), bool asJoinType);

    wren::ui::Widget* myGuildPanel_ = nullptr;
    wren::ui::Widget* createPanel_ = nullptr;
    wren::ui::Widget* joinPanel_ = nullptr;
    wren::ui::Widget* searchPanel_ = nullptr;
    wren::ui::Widget* flagPanel_ = nullptr;
    wren::ui::Widget* editPanel_ = nullptr;
    wren::ui::Widget* currentPage_ = nullptr;
    wren::ui::Widget* currentTab_ = nullptr;
    wren::ui::Widget* selectedFlag_ = nullptr;
    wren::ui::Widget* highlightedCell_ = nullptr;
    wren::ui::Widget* backButton_ = nullptr;
    wren::ui::Widget* memberMenu_ = nullptr;
    wren::ui::Widget* firePanel_ = nullptr;
    wren::ui::Widget* memberTemplate_ = nullptr;
    wren::ui::Widget* guildTemplate_ = nullptr;
    bool templatesTaken_ = false;
    int32_t tabZOrder_ = kFirstTabZOrder;
    int32_t selectedIconId_ = 0;
    int32_t selectedRow_ = 0;
    int32_t myCareer_ = 0;
    int32_t memberCount_ = 1;
    // The member whose row opened the menu.
    int32_t menuMemberId_ = 0;
    OwnGuild ownGuild_;
    std::vector<GuildMemberCell> members_;
    std::vector<GuildCell> guilds_;
    std::vector<GuildMemMenu> menuItems_;
    wren::extension::TableView* memberTable_ = nullptr;
    wren::extension::TableView* guildTable_ = nullptr;
    wren::extension::TableView* searchTable_ = nullptr;
    WrappingTextLines adLines_;
};
