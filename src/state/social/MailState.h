#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "src/script/visitors/social/MailVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/ScreenListener.h"
#include "src/ui/KeyBackController.h"
#include "wren/ui/ListView.h"

namespace wren::ui {
class RichText;
class Widget;
}  // namespace wren::ui

// The mail box ("MailState.ejson"): three tabs (battle reports, defence reports, normal
// mail), each a list the scripts fill through the MailVisitor methods and page as the
// player scrolls to its end, with a new-mail count on each tab. A report header expands
// into its detail below it; a detail or a mail from another player opens a small player
// menu (profile, base, guild). Reports offer replay, share and revenge; normal mails
// carry rewards to claim and guild invitations. The screen keeps no mail of its own.
class MailState : public BaseAppState, public MailVisitor, public ScreenListener, public KeyBackListener {
public:
    static constexpr int kBattleTab = 0;
    static constexpr int kDefenseTab = 1;
    static constexpr int kNormalTab = 2;
    // Before the first tab press.
    static constexpr int kNoTab = 3;
    static constexpr int kFirstTabZOrder = 100;
    // The tag of a detail cell; any other tag marks a header or a single report.
    static constexpr int kDetailTag = -1;
    // Event 20's first data word for the new-mail counts.
    static constexpr int32_t kCountsLoaded = 10;
    // The title of a report header.
    static constexpr float kTitleWidth = 500.0f;
    static constexpr float kTitleHeight = 30.0f;
    static constexpr float kTitleFontSize = 26.0f;
    static constexpr const char* kTitleFont = "datafiles/font/DroidSans.ttf";
    // The curtain's types: a revenge search, a replay.
    static constexpr int32_t kSearchCurtain = 4;
    static constexpr int32_t kReplayCurtain = 7;
    static constexpr uint64_t kFightTickMs = 60;

    // One piece of a header's title: a player's name in white, or a text id in the
    // title colour.
    struct TitlePiece {
        bool name;
        std::string text;
    };

    MailState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~MailState() override;

    bool openState(State_Action action) override;
    // Always slides out.
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;
    void onKeyBack() override;

    void onReceiveNewMailNum(int32_t battle, int32_t defense, int32_t normal) override;
    void onReceiveWarMailBase(int32_t index, int32_t kind, int32_t playerId, const char* name, int32_t ring,
                              double time) override;
    void onReceiveWarMailSoldier(uint32_t typeId, int32_t count, int32_t level) override;
    void onReceiveWarMailGuild(int32_t, const char*, int32_t, int32_t guildIcon) override;
    void onReceiveWarMailResult(int32_t ring, uint32_t crystal, uint32_t magicspring, int32_t stars, int32_t percent,
                                int32_t labelTag, bool extra, bool canReplay, int32_t revengeCount,
                                int32_t revengeBlocked) override;
    void onReceiveNormalMail(int32_t index, int32_t type, int32_t senderId, const char* senderName, int32_t guildId,
                             const char* guildName, int32_t guildIcon, const char* content, int32_t rewardState,
                             double time) override;
    void onReceiveNormalMailRes(uint32_t resourceKey, uint32_t amount, int32_t position) override;
    void onReceiveNormalMailArmy(uint32_t, uint32_t, int32_t) override {}
    void onReceiveIsNext(bool hasNext) override;
    void onReceiveMailBaseInfo(int32_t index, int32_t kind, int32_t extra, double time, int32_t fightKind, bool win,
                               const char* name1, const char* name2) override;
    void onReceiveEnermyInfo(int32_t cellTag, int32_t playerId, const char* name, const char* ring) override;
    void onReceiveResult(int32_t occupy, int32_t percent, int32_t stars, int32_t ring, uint32_t crystal,
                         uint32_t magicspring) override;
    void onReceiveOperateState(int32_t revengeBlocked, bool canReplay, bool canShare, int32_t stars,
                               int32_t revengeCount, int32_t labelTag) override;

    // The pieces of a header's title for a report kind (0 battle, else defence) and
    // fight kind; none for fight kinds other than 0 to 2.
    static std::vector<TitlePiece> titlePieces(int32_t kind, int32_t fightKind, const char* name1, const char* name2);
    // A rich text of those pieces, as a header shows it.
    static wren::ui::RichText* makeTitle(const std::vector<TitlePiece>& pieces);

    // Presses the tab as its button would.
    void pressTab(int tab);

    int currentTab() const { return currentTab_; }
    int selectedIndex() const { return selectedIndex_; }
    int tabZOrder() const { return tabZOrder_; }
    wren::ui::ListView* list(int tab) const { return tab >= 0 && tab < 3 ? lists_[static_cast<size_t>(tab)] : nullptr; }
    wren::ui::Widget* detailCell() const { return detailCell_; }
    wren::ui::Widget* selectedCell() const { return selectedCell_; }
    wren::ui::Widget* playerMenu() const { return playerMenu_; }
    wren::ui::Widget* pendingRewardButton() const { return pendingRewardButton_; }
    wren::ui::Widget* actionButton() const { return actionButton_; }

private:
    wren::ui::Widget* find(const char* name) const;
    void setFixedTexts();
    void hideMenu();
    void forgetWidgets();
    void onListScrolled(int tab, wren::ui::ScrollView::EventType event);
    void onListSelected(wren::Ref* sender, wren::ui::ListView::EventType event);
    void onCellTapped(wren::ui::ListView* list);
    void toggleHeader(wren::ui::ListView* list, wren::ui::Widget* header);
    void setStripe(wren::ui::Widget* header, bool selected);
    bool touchOnCellButton(wren::ui::ListView* list, wren::ui::Widget* cell) const;
    void onMenuMore();
    void onMenuVisitor();
    void onMenuGuild(wren::ui::Widget* button);
    void setTimeAgo(wren::ui::Widget* cell, double time, size_t limit);
    void armReplay(wren::ui::Widget* cell, bool canReplay);
    void armRevenge(wren::ui::Widget* cell, int32_t revengeCount, int32_t revengeBlocked, int32_t stars,
                    int32_t labelTag);
    void onReplay(wren::ui::Widget* button);
    void onShare(wren::ui::Widget* button);
    void onRevenge(wren::ui::Widget* button);
    void onClaim(wren::ui::Widget* button);
    void onInvitation(wren::ui::Widget* button);
    void onClaimResult(int32_t result);
    void onSearchStarted();
    void onReplayReady();
    // Called by the curtain once it is closed.
    void replayStart();
    // Closes the busy overlays still open for this screen's requests.
    void closeOwnBusy();

    std::array<wren::ui::ListView*, 3> lists_{};
    // The list requests of each tab this screen sent with the busy overlay open and
    // whose answer has not come yet: each answer closes one overlay.
    std::array<int, 3> busyRequests_{};
    int tabZOrder_ = kFirstTabZOrder;
    int selectedIndex_ = -1;
    wren::ui::Widget* detailCell_ = nullptr;
    wren::ui::Widget* pendingRewardButton_ = nullptr;
    int currentTab_ = kNoTab;
    wren::ui::Widget* actionButton_ = nullptr;
    wren::ui::Widget* playerMenu_ = nullptr;
    wren::ui::Widget* selectedCell_ = nullptr;
};
