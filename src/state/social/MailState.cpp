/*
 * Runs the mailbox screen: three lists, for battle reports, defence reports and normal mail, of
 * which one is shown at a time. Pressing a tab empties its list and sends a script request; the
 * answer arrives as USER_EVT_LOAD_MAIL_OK in onUserEvent, where MailVisitor is given this object
 * and the onReceive methods build the cells. Those cells are clones of hidden layout templates,
 * and widget tags carry the ids that later taps need, such as report index, player, guild and mail
 * type. detailCell_ names the cell being filled, so the onReceive calls for one cell depend on
 * their order. A script call may close the screen, so widget pointers have to be checked again
 * after one.
 */
#include "src/state/social/MailState.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/app/UserEventCodes.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/shell/SystemPrompt.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/social/GuildViewState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/RefHold.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/RichText.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using wren::ui::Widget;

// Given to cloned cells so that a later search for the template's name, such as "battle_cell", is
// not met by a clone of it.
constexpr const char* kMailCloneName = "cloneCell";
// The five arrays from here on are indexed by tab number and have to stay in the same order:
// battle, defence, normal. The widget names are looked up as they stand, so their spelling has to
// match the layout.
constexpr const char* kMailTabButtons[] = {"btn_battle", "btn_defense", "btn_normal"};
constexpr const char* kMailTabLists[] = {"battle_list", "defense_list", "nromal_list"};
constexpr const char* kMailTabBadges[] = {"battle_new", "defense_new", "normal_new"};
// Asked by pressTab for the first page of a tab.
constexpr const char* kMailListRequests[] = {"MailMgr.getBattleMailList", "MailMgr.getDefenseMailList",
                                         "MailMgr.getNormalMailList"};
// Asked by onListScrolled when a list reaches its bottom and its tag says there is more.
constexpr const char* kMailNextRequests[] = {"MailMgr.getBattleMailNextList", "MailMgr.getDefenseMailNextList",
                                         "MailMgr.getNormalMailNextList"};

const wren::Color3B kMailNameColour(255, 255, 255);
const wren::Color3B kMailTitleColour(203, 131, 30);
const wren::Color3B kMailGrey(166, 166, 166);
const wren::Color3B kMailWhite(255, 255, 255);
const wren::Color3B kMailLostColour(183, 76, 60);
const wren::Color3B kMailWonColour(255, 241, 126);

// Buffers of the time texts: a report cell's and a mail's.
constexpr size_t kMailReportTimeBytes = 63;
// Also the limit for the texts of mail types 3, 4 and 5, which have player and guild names put
// into them.
constexpr size_t kMailContentBytes = 127;

// Mail types whose tap opens the player menu.
bool mailOpensMenu(int type) { return type == 1 || type == 3 || type == 4 || type == 5; }

// Gives null for a null parent, as mailFind does for a null start, so lookups can be nested
// without a check at each step.
Widget* mailChild(Widget* parent, const char* name) { return parent ? parent->getChildWidgetByName(name) : nullptr; }

Widget* mailFind(Widget* from, const char* name) { return from ? wren::ui::findWidgetByName(from, name) : nullptr; }

// Climbs from the widget through its parents. A cell counts as holding itself, and a null widget
// is held by nothing.
bool mailCellHolds(const Widget* widget, const Widget* cell) {
    for (const wren::Node* n = widget; n; n = n->getParent()) {
        if (n == cell) return true;
    }
    return false;
}

// Takes 64 bits so that both signed ring counts and unsigned resource amounts keep their value:
// 4000000000 crystals stay positive.
void setMailNumber(Widget* widget, int64_t value) { screen::setText(widget, std::to_string(value)); }

void setMailTouchable(Widget* widget, bool touchable) {
    if (widget) widget->setTouchEnabled(touchable);
}

// The translated text as a format of one integer.
std::string mailFormat(const char* id, int32_t value) { return formatChecked(translatedText(id), {value}); }

void mailRefusal(const char* id) { Tips::instance()->addTips(translatedText(id).c_str(), true); }

}  // namespace

MailState::MailState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

// closeState removes the listener too; this covers a state that is destroyed without having been
// closed.
MailState::~MailState() { KeyBackController::instance()->removeListener(this); }

Widget* MailState::find(const char* name) const { return mailFind(root(), name); }

// Only drops the pointers; the widgets themselves are left alone. A selectedIndex_ of -1 means
// that nothing is selected, since 0 is a real row.
void MailState::forgetWidgets() {
    lists_ = {};
    detailCell_ = pendingRewardButton_ = actionButton_ = playerMenu_ = selectedCell_ = nullptr;
    selectedIndex_ = -1;
}

// The base class has to open first, because each find below searches from root(). Pointers,
// overlay counts and the current tab are reset here, so a reopened screen starts with nothing from
// its last use.
bool MailState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    forgetWidgets();
    busyRequests_ = {};
    currentTab_ = kNoTab;
    KeyBackController* keys = KeyBackController::instance();
    // The exit button and the cover go through the key-back controller, so they leave by the same
    // route as the back key, ending in onKeyBack.
    for (const char* name : {"exit", "main_cover"}) {
        onTouchEnded(find(name), [keys] { keys->back(); });
    }
    for (int tab = 0; tab < 3; ++tab) onTouchEnded(find(kMailTabButtons[tab]), [this, tab] { pressTab(tab); });
    onTouchEnded(find("more"), [this] { onMenuMore(); });
    onTouchEnded(find("visitor"), [this] { onMenuVisitor(); });
    // The button is handed over because onCellTapped stores the guild id in its tag.
    if (Widget* guild = find("look_guild")) onTouchEnded(guild, [this, guild] { onMenuGuild(guild); });

    for (int tab = 0; tab < 3; ++tab) {
        auto* list = dynamic_cast<wren::ui::ListView*>(find(kMailTabLists[tab]));
        lists_[static_cast<size_t>(tab)] = list;
        if (!list) continue;
        // Each list gets two listeners: this one for scrolling and paging, the next for taps on
        // its items.
        list->addEventListener(
            [this, tab](wren::Ref*, wren::ui::ScrollView::EventType event) { onListScrolled(tab, event); });
        list->addTargetEventListener(this, static_cast<wren::ui::ListView::SEL_ListViewEvent>(&MailState::onListSelected));
    }
    playerMenu_ = find("bg_menu");
    screen::setVisible(playerMenu_, false);
    setFixedTexts();

    // Listening starts before pressTab sends its request, so that the answering event can be
    // received.
    setListening(true);
    keys->addListener(this);
    // Three zeros hide all the badges until real counts arrive.
    onReceiveNewMailNum(0, 0, 0);
    pressTab(kBattleTab);
    return true;
}

// Sets the texts that do not depend on a mail. Templates get theirs before anything is cloned from
// them, so the clones carry the translated labels and the onReceive methods fill in only what
// differs.
void MailState::setFixedTexts() {
    auto title = [](Widget* w, const char* id) { screen::setText(w, translatedText(id)); };
    auto hideTemplate = [](Widget* w) { showWidget(w, false); };

    // Every template is hidden and out of the touches' way until cloned.
    for (const char* name : {"cell_head", "battle_cell", "defense_cell"}) hideTemplate(find(name));
    for (const char* name : {"cell_battle", "cell_defense"}) {
        Widget* cell = find(name);
        if (std::string(name) == "cell_defense") title(mailChild(cell, "btn_revenge"), "TID_REVENGE");
        title(mailChild(cell, "btn_replay"), "TID_REPLAY");
        title(mailChild(cell, "btn_share_video"), "TID_SHARE_VIDEO");
        title(mailChild(cell, "label_replay_failed"), "TID_SORRY_REPLAY");
        hideTemplate(cell);
    }
    // The template for one lost unit lies inside the battle detail itself, so it is hidden on its
    // own; onReceiveWarMailSoldier and onReceiveWarMailGuild clone it from there.
    if (Widget* loss = mailChild(find("cell_battle"), "bg_loss")) {
        title(mailFind(loss, "label"), "TID_DISPATCH");
        screen::setVisible(mailChild(loss, "army_cell"), false);
    }
    if (Widget* mail = find("normal_cell")) {
        title(mailChild(mail, "reward"), "TID_ACHIEVEMENT_ACCEPT");
        // Button_refuse is a child of Button_accept. onInvitation relies on this nesting to find
        // the guild and the mail.
        Widget* accept = mailChild(mail, "Button_accept");
        title(accept, "TID_BTN_ACCEPT");
        title(mailChild(accept, "Button_refuse"), "TID_BTN_NOACCEPT");
        hideTemplate(mail);
    }
    title(mailChild(playerMenu_, "look_guild"), "TID_LOOK_GUILD");
    title(mailChild(playerMenu_, "more"), "TID_DETAILS_MORE");
    title(mailChild(playerMenu_, "visitor"), "TID_VISIT_PLAYER");
    title(find("label_normal"), "TID_NORAML_MAIL");
    title(find("label_defense"), "TID_DEFENSE_MAIL");
    title(find("label_battle"), "TID_BATTLE_MAIL");
    title(find("title"), "TID_MAIL");
    // Listed in the reverse order of kMailTabButtons, hence the index 2 - i below: panel 0, the
    // normal one, is paired with button 2, btn_normal.
    const std::pair<const char*, const char*> panels[] = {{"bt_layer_normal", "TID_NORAML_MAIL"},
                                                          {"bt_layer_defense", "TID_DEFENSE_MAIL"},
                                                          {"bt_layer_battle", "TID_BATTLE_MAIL"}};
    for (int i = 0; i < 3; ++i) {
        Widget* panel = find(panels[i].first);
        title(mailFind(panel, kMailTabButtons[2 - i]), panels[i].second);
        title(mailFind(panel, "name"), panels[i].second);
    }
}

// The action passed in is ignored and the screen slides out. Listening, the key listener and the
// overlays go first and the widget pointers next, so a script that calls back during the closing
// finds no widget to touch.
void MailState::closeState(State_Action) {
    setListening(false);
    KeyBackController::instance()->removeListener(this);
    closeOwnBusy();
    forgetWidgets();
    // Keeps this object alive through the script call and the base class's closing.
    RefHold hold(this);
    callScriptFunction("MailMgr.getNewMailNum");
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}

void MailState::onKeyBack() { owner()->closeState(this); }

// Closes as many prompts as this screen opened and no more, since other screens share the same
// prompt. Pressing battle, defence and battle again with no answer yet leaves counts of 2, 1 and
// 0, so closePrompt is called three times. The counts fall to zero even without a prompt.
void MailState::closeOwnBusy() {
    SystemPrompt* prompt = owner() ? owner()->systemPrompt() : nullptr;
    for (int& waiting : busyRequests_) {
        for (; waiting > 0; --waiting) {
            if (prompt) prompt->closePrompt();
        }
    }
}

void MailState::hideMenu() { screen::setVisible(playerMenu_, false); }

// ---- tabs, lists and paging ------------------------------------------------------------------

void MailState::pressTab(int tab) {
    // Without a root the screen is closed and there is nothing to fill.
    if (tab < 0 || tab >= 3 || !root()) return;
    hideMenu();
    currentTab_ = tab;
    if (wren::ui::ListView* list = lists_[static_cast<size_t>(tab)]) list->removeAllItems();
    // The emptied list's cells are gone: nothing may name them any more. The cell last
    // created and the last pressed button may lie in it, the pending reward too.
    detailCell_ = nullptr;
    actionButton_ = nullptr;
    // Reward buttons exist only in normal mails, so a pending claim survives a change to a report
    // tab.
    if (tab == kNormalTab) pendingRewardButton_ = nullptr;

    selectedCell_ = nullptr;
    // All three lists are hidden, the pressed one included; onReceiveIsNext shows it again once
    // the scripts have answered.
    for (int i = 0; i < 3; ++i) {
        showWidget(lists_[static_cast<size_t>(i)], false);
        Widget* button = find(kMailTabButtons[i]);
        showWidget(button, true);
        if (button) screen::setVisible(mailChild(dynamic_cast<Widget*>(button->getParent()), "image_click"), false);
    }
    selectedIndex_ = -1;

    screen::setVisible(find(kMailTabBadges[tab]), false);
    if (Widget* button = find(kMailTabButtons[tab])) {
        // The counter only grows, so the tab pressed last is drawn above both others without their
        // order being reset.
        button->setLocalZOrder(++tabZOrder_);
        showWidget(button, false);
        screen::setVisible(mailChild(dynamic_cast<Widget*>(button->getParent()), "image_click"), true);
    }
    RefHold hold(this);
    // The overlay opens only if the call went through. The count kept with it lets the answer, or
    // closeOwnBusy, close exactly this overlay.
    if (callScriptFunction(kMailListRequests[tab])) {
        ++busyRequests_[static_cast<size_t>(tab)];
        if (SystemPrompt* prompt = owner()->systemPrompt()) prompt->openNetBusy();
    }
}

// A count below 1 hides its badge and leaves the old number in it. Safe to call before any list is
// loaded, as openState does with zeros.
void MailState::onReceiveNewMailNum(int32_t battle, int32_t defense, int32_t normal) {
    const int32_t counts[] = {battle, defense, normal};
    for (int i = 0; i < 3; ++i) {
        Widget* badge = find(kMailTabBadges[i]);
        if (!badge) continue;
        badge->setVisible(counts[i] >= 1);
        if (counts[i] >= 1) setMailNumber(mailChild(badge, "num"), counts[i]);
    }
}

// Called by the visitor with whether another page exists. The list's tag keeps the answer for
// onListScrolled: 1 allows a request for the next page, 0 means there is none or it has already
// been asked for. This is also where the list hidden by pressTab becomes visible.
void MailState::onReceiveIsNext(bool hasNext) {
    if (currentTab_ < 0 || currentTab_ >= 3) return;
    wren::ui::ListView* list = lists_[static_cast<size_t>(currentTab_)];
    if (!list) return;
    list->setTag(hasNext ? 1 : 0);
    showWidget(list, true);
}

void MailState::onListScrolled(int, wren::ui::ScrollView::EventType event) {
    // The menu stands at the point that was touched, so it would no longer belong to its cell once
    // the list moves.
    if (event == wren::ui::ScrollView::EventType::SCROLLING) {
        hideMenu();
        return;
    }
    if (event != wren::ui::ScrollView::EventType::REACHED_BOTTOM) return;
    if (currentTab_ < 0 || currentTab_ >= 3) return;
    wren::ui::ListView* list = lists_[static_cast<size_t>(currentTab_)];
    if (!list || list->getTag() != 1) return;
    // One request per page: further reaches wait for the scripts' next answer, which
    // says again whether there is more.
    list->setTag(0);
    RefHold hold(this);
    callScriptFunction(kMailNextRequests[currentTab_]);
}

// Handles only user events; m_u0 is the event code, and the meaning of m_u1 and m_u2 depends on
// it. The hold is needed because several cases run scripts or close the screen.
bool MailState::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER) return false;
    const kestrel::EventUser& user = event->m_data.m_user;
    RefHold hold(this);
    switch (user.m_u0) {
    case USER_EVT_LOAD_MAIL_OK: {
        // Only answers to this screen's own requests close an overlay: another
        // screen's answer (the counts among them) leaves its overlay alone.
        if (user.m_u1 >= 0 && user.m_u1 < 3 && busyRequests_[static_cast<size_t>(user.m_u1)] > 0) {
            // Done before the check of the current tab, so an answer for a tab the player has
            // already left still closes its overlay.
            --busyRequests_[static_cast<size_t>(user.m_u1)];
            if (SystemPrompt* prompt = owner()->systemPrompt()) prompt->closePrompt();
        }
        if (user.m_u1 == kCountsLoaded) {
            MailVisitor::visitNewMailNum(this);
            return true;
        }
        // A late answer for another tab is not visited: its cells would be built for a list that
        // is not on show.
        if (user.m_u1 != currentTab_) return false;
        switch (currentTab_) {
        case kBattleTab: MailVisitor::visitBattleMail(this); return true;
        case kDefenseTab: MailVisitor::visitDefenseMail(this); return true;
        case kNormalTab:
            MailVisitor::visitNormalMail(this);
            // The visit comes first, because going back can close the screen and clear the lists.
            if (user.m_u2 == 1 || user.m_u2 == 2) KeyBackController::instance()->back();
            return true;
        default: return false;
        }
    }
    case USER_EVT_GOTO_SEARCH: onSearchStarted(); return true;
    case USER_EVT_VIDEO_PREPARE_OK:
        if (user.m_u1 != 2) return false;
        onReplayReady();
        return true;
    // The result is acted on, yet the event is reported as not handled.
    case USER_EVT_MAIL_REWARD: onClaimResult(user.m_u1); return false;
    default: return false;
    }
}

// ---- headers, taps and the player menu --------------------------------------------------------

std::vector<MailState::TitlePiece> MailState::titlePieces(int32_t kind, int32_t fightKind, const char* name1,
                                                          const char* name2) {
    // Builds a header title as a row of pieces, each a text id to translate or a literal name. For
    // an attack of fight kind 1 with names A and B the row is TID_BATTLE_FIGHT, A, TID_DE, B; the
    // same fight as a defence gives A, TID_DE, B, TID_FIGHTED. An unknown fight kind gives no
    // pieces, and a null name counts as empty.
    const std::string first = name1 ? name1 : "";
    const std::string second = name2 ? name2 : "";
    auto id = [](const char* text) { return TitlePiece{false, text}; };
    auto name = [](const std::string& text) { return TitlePiece{true, text}; };
    if (kind == 0) {
        switch (fightKind) {
        case 0: return {id("TID_PLUNDER"), name(first)};
        case 1: return {id("TID_BATTLE_FIGHT"), name(first), id("TID_DE"), name(second)};
        case 2: return {id("TID_BATTLE_FIGHT"), name(first)};
        default: return {};
        }
    }
    switch (fightKind) {
    case 0: return {id("TID_DEFENSES"), name(first), id("TID_DE_PLUNDER")};
    case 1: return {name(first), id("TID_DE"), name(second), id("TID_FIGHTED")};
    case 2: return {name(first), id("TID_FIGHTED")};
    default: return {};
    }
}

wren::ui::RichText* MailState::makeTitle(const std::vector<TitlePiece>& pieces) {
    auto* text = wren::ui::RichText::create();
    // The size is fixed rather than fitted to the text, so onReceiveMailBaseInfo can place the
    // title by half its width whatever it says.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(wren::Size(kTitleWidth, kTitleHeight));
    for (const TitlePiece& piece : pieces) {
        // A name is another player's own text: it is only ever the argument of the
        // translated name format, never a format itself, and each element is literal.
        const std::string shown = piece.name ? formatChecked(translatedText("TID_PLAYER_NAME"), {piece.text})
                                             : translatedText(piece.text.c_str());
        text->pushBackElement(wren::ui::RichElementText::create(1, piece.name ? kMailNameColour : kMailTitleColour, 255, shown,
                                                                 kTitleFont, kTitleFontSize));
    }
    return text;
}

void MailState::setTimeAgo(Widget* cell, double time, size_t limit) {
    Widget* label = mailChild(cell, "time");
    if (!label) return;
    // Both times are in milliseconds: 90500 apart gives 90 whole seconds, which formatTimeSpan
    // turns into text.
    const int32_t seconds = kestrel::truncToInt32((GameClient::instance().getTime() - time) / 1000.0);
    screen::setText(label, formatChecked(translatedText("TID_TIME_FRONT"), {formatTimeSpan(seconds)}, limit));
}

// Adds one collapsed report header to the battle list for kind 0 and to the defence list for any
// other kind. The tab is taken from the report, not from the button last pressed.
void MailState::onReceiveMailBaseInfo(int32_t index, int32_t kind, int32_t, double time, int32_t fightKind, bool win,
                                      const char* name1, const char* name2) {
    Widget* model = find("cell_head");
    if (!model) return;
    Widget* cell = model->clone();
    detailCell_ = cell;
    showWidget(cell, true);
    currentTab_ = kind != 0 ? kDefenseTab : kBattleTab;
    // The header keeps its report index as its tag. onCellTapped tells a header from an open
    // detail by kDetailTag, so no index may equal that value.
    cell->setTag(index);
    if (wren::ui::ListView* list = lists_[static_cast<size_t>(currentTab_)]) list->pushBackItem(cell);

    if (Widget* place = mailChild(cell, "title")) {
        wren::ui::RichText* title = makeTitle(titlePieces(kind, fightKind, name1, name2));
        // Moved right by half the title's width, so that a title anchored at its centre begins
        // where the placeholder stands.
        title->setPosition(place->getPosition() + wren::Vec2(title->getContentSize().width / 2, 0));
        cell->addChild(title);
    }
    loadFrame(mailChild(cell, "icon"), fightKind != 0 ? "battle_icon.png" : "pillage_icon.png");
    if (Widget* stripe = mailChild(cell, "bg_title")) {
        loadFrame(stripe, win ? "mail_cell_win_title.png" : "mail_cell_def_title.png");
        // Remembers the outcome for setStripe, which has to choose among four pictures later
        // without the report at hand.
        stripe->setTag(win ? 1 : 0);
    }
    setTimeAgo(cell, time, kMailReportTimeBytes);
}

// Switches the stripe between its plain and its pressed picture. The tag set by
// onReceiveMailBaseInfo picks the win pair or the other one; a null header is let through.
void MailState::setStripe(Widget* header, bool selected) {
    Widget* stripe = mailChild(header, "bg_title");
    if (!stripe) return;
    if (stripe->getTag() != 0) {
        loadFrame(stripe, selected ? "mail_cell_win_title_click.png" : "mail_cell_win_title.png");
    } else {
        loadFrame(stripe, selected ? "mail_cell_def_title_click.png" : "mail_cell_def_title.png");
    }
}

void MailState::onListSelected(wren::Ref* sender, wren::ui::ListView::EventType event) {
    // The list also reports the start of a selection; acting on that too would open and close a
    // cell with a single tap.
    if (event != wren::ui::ListView::EventType::SELECTION_ENDED) return;
    if (auto* list = dynamic_cast<wren::ui::ListView*>(sender)) {
        RefHold hold(this);
        onCellTapped(list);
    }
}

// A touch on a button also ends as a selection of its cell, so this tells onCellTapped to leave
// such a touch to the button. The button's position is taken as its centre: one of 100 by 40 at
// (300, 200) covers x from 250 to 350 and y from 180 to 220, edges included.
bool MailState::touchOnCellButton(wren::ui::ListView* list, Widget* cell) const {
    const wren::Vec2 point = list->getTouchEndPosition();
    for (const char* name : {"btn_share_video", "btn_replay", currentTab_ == kDefenseTab ? "btn_revenge" : "btn_clear"}) {
        Widget* button = mailChild(cell, name);
        // A hidden button must not swallow the tap, as its place then belongs to the cell.
        if (!button || !button->isVisible() || !button->getParent()) continue;
        const wren::Size size = button->getContentSize();
        const wren::Vec2 anchor = button->getParent()->convertToWorldSpace(button->getPosition());
        const float left = anchor.x - size.width / 2, bottom = anchor.y - size.height / 2;
        if (point.x >= left && point.x <= left + size.width && point.y >= bottom && point.y <= bottom + size.height) {
            return true;
        }
    }
    return false;
}

// A tap on a report header opens or closes its detail; a tap on a detail or on a suitable normal
// mail opens the player menu. The menu buttons know their target only through the tags set here.
void MailState::onCellTapped(wren::ui::ListView* list) {
    const ssize_t position = list->getCurSelectedIndex();
    Widget* cell = list->getItem(position);
    if (!cell) return;
    const int index = static_cast<int>(position);
    const bool reports = currentTab_ == kBattleTab || currentTab_ == kDefenseTab;
    if (reports) {
        if (cell->getTag() != kDetailTag) {
            toggleHeader(list, cell);
            return;
        }
        // From here the selection names the detail's own row instead of its header's. toggleHeader
        // tells the two cases apart by the cell's tag.
        selectedIndex_ = index;
        selectedCell_ = cell;
    } else if (currentTab_ != kNormalTab) {
        return;
    }
    if (touchOnCellButton(list, cell)) return;

    int32_t playerId = 0;
    // 1 stands for no guild, so it is what remains if the script gives no answer, and the guild
    // button stays hidden.
    int32_t guildId = 1;
    if (!reports) {
        Widget* content = mailChild(cell, "content");
        // The content line's tag holds the mail type, put there by onReceiveNormalMail.
        if (!content || !mailOpensMenu(content->getTag())) return;
        if (Widget* name = mailFind(cell, "name")) playerId = name->getTag();
        // The mail's place in the list, counted from 1 as the reward amounts count it.
        callScriptWith(
            "MailMgr.getUserGd", 2, 1,
            [&](kestrel::ScriptSystem& s) {
                s.pushInt(kNormalTab);
                s.pushInt(index + 1);
            },
            [&](kestrel::ScriptSystem& s) { guildId = s.popInt(); });
    } else {
        if (Widget* name = mailChild(mailChild(cell, "bg_info"), "name")) playerId = name->getTag();
        // A detail's row equals its header's place counted from 1: the third header is at row 2
        // and its detail at row 3.
        guildId = MailVisitor::getUserGd(currentTab_, selectedIndex_);
    }
    if (!playerMenu_ || !root()) return;
    Widget* guildButton = mailChild(playerMenu_, "look_guild");
    Widget* guildMark = mailChild(playerMenu_, "Image_105");
    if (guildButton && guildMark) {
        // Read back by onMenuGuild. The button is both shown and touchable only for ids above 1.
        guildButton->setTag(guildId);
        guildButton->setVisible(guildId > 1);
        guildButton->setTouchEnabled(guildId > 1);
        guildMark->setVisible(guildId > 1);
        if (reports) screen::setVisible(mailChild(playerMenu_, "Image_104"), guildId < 2);
    }
    // Read back by onMenuMore and onMenuVisitor as the player to open.
    playerMenu_->setTag(playerId);
    if (wren::Node* parent = playerMenu_->getParent()) {
        // The menu's place in its parent, at the touch point in the layout's space.
        const wren::Vec2 inRoot = root()->convertToNodeSpace(list->getTouchEndPosition());
        playerMenu_->setPosition(parent->convertToNodeSpace(root()->convertToWorldSpace(inRoot)));
    }
    // For a report selectedIndex_ was set to this index above, so each tap toggles the menu. A
    // normal mail gets here only when the same one is tapped again.
    if (selectedIndex_ == index) {
        playerMenu_->setVisible(!playerMenu_->isVisible());
        return;
    }
    playerMenu_->setVisible(true);
    int32_t me = 0;
    // The menu makes no sense for the player's own mail. selectedIndex_ is left as it was, so
    // another tap comes through this check again instead of toggling the menu.
    if (callScriptForInt("UserManage.getMeId", me) && me == playerId) {
        hideMenu();
        return;
    }
    selectedIndex_ = index;
}

// Keeps at most one detail open, in the row right below its header. The selection is in one of two
// forms: selectedCell_ and selectedIndex_ name the header, or, once the detail itself has been
// tapped, the detail. Both forms are cleared up before a new detail is inserted.
void MailState::toggleHeader(wren::ui::ListView* list, Widget* header) {
    auto removeAt = [&](int index) {
        Widget* item = list->getItem(index);
        if (!item) return;
        // What names the cell goes with it.
        if (detailCell_ && mailCellHolds(detailCell_, item)) detailCell_ = nullptr;
        if (actionButton_ && mailCellHolds(actionButton_, item)) actionButton_ = nullptr;
        list->removeItem(index);
    };
    // The detail was tapped last, so selectedIndex_ is its own row and the header lies one above.
    // If that header is the one tapped now, closing is all that was wanted; otherwise the tapped
    // header is opened further down.
    if (selectedCell_ && selectedCell_->getTag() == kDetailTag) {
        const int detail = selectedIndex_;
        Widget* itsHeader = list->getItem(detail - 1);
        removeAt(detail);
        setStripe(itsHeader, false);
        selectedCell_ = nullptr;
        selectedIndex_ = -1;
        hideMenu();
        if (itsHeader == header) return;
    }
    // The open header was tapped again: its detail, one row below, goes and nothing is opened.
    if (selectedCell_ && selectedCell_ == header) {
        removeAt(selectedIndex_ + 1);
        setStripe(header, false);
        selectedCell_ = nullptr;
        selectedIndex_ = -1;
        list->refreshView();
        return;
    }
    // The old detail has to go before the new header's row is read, since the removal moves later
    // rows up. With header 1 open and its detail at row 2, a tapped header at row 4 moves to row
    // 3, and its detail is inserted at row 4.
    if (selectedIndex_ != -1) removeAt(selectedIndex_ + 1);
    selectedIndex_ = static_cast<int>(list->getIndex(header));
    if (selectedCell_) setStripe(selectedCell_, false);
    selectedCell_ = header;
    setStripe(header, true);
    Widget* model = find(currentTab_ == kDefenseTab ? "cell_defense" : "cell_battle");
    if (!model) return;
    Widget* detail = model->clone();
    // Set before the visit, because the onReceive methods called during it fill whatever
    // detailCell_ names.
    detailCell_ = detail;
    // The scripts fill the detail from inside the visit and may close the screen there.
    RefHold holdDetail(detail);
    RefHold holdList(list);
    // Serves both as the report's number counted from 1 for the visitor and as the row where the
    // detail is inserted.
    const int position = selectedIndex_ + 1;
    if (currentTab_ == kDefenseTab) {
        MailVisitor::visitDefenseMailDetail(this, position);
    } else {
        MailVisitor::visitBattleMailDetail(this, position);
    }
    // Closing the screen clears lists_, so this comparison fails then. The detail is not inserted
    // and the holds release it.
    if (!root() || lists_[static_cast<size_t>(currentTab_ == kDefenseTab ? 1 : 0)] != list) return;
    // Must follow the visit: until then the cell's tag is the report's, which armReplay and
    // armRevenge copy to their buttons.
    detail->setTag(kDetailTag);
    showWidget(detail, true);
    list->insertItem(detail, position);
    list->refreshView();
}

void MailState::onMenuMore() {
    if (!playerMenu_) return;
    // The id is copied before anything is closed, since closeState clears playerMenu_.
    const int32_t id = playerMenu_->getTag();
    hideMenu();
    PushOtherPlayerState::open(id, false, true);
}

void MailState::onMenuVisitor() {
    if (!playerMenu_) return;
    const int32_t id = playerMenu_->getTag();
    hideMenu();
    GameController::instance().setGameMode(1);
    // popToBottom may close this screen, so it stops listening first and is held until the visit
    // has been opened.
    setListening(false);
    RefHold hold(this);
    KeyBackController::instance()->popToBottom();
    pushVisitPlayer::open(id, true, 0, 0);
}

void MailState::onMenuGuild(Widget* button) {
    const int32_t guildId = button->getTag();
    hideMenu();
    // Asks for the guild in the camp opposite to the player's own: race 2 gives 1, anything else
    // gives 2.
    PushGuildViewState::open(guildId, GameWorld::instance().race() == 2 ? 1 : 2);
}

// ---- battle and defence reports --------------------------------------------------------------

void MailState::onReceiveWarMailBase(int32_t index, int32_t kind, int32_t playerId, const char* name, int32_t ring,
                                     double time) {
    Widget* battle = find("battle_cell");
    Widget* defense = find("defense_cell");
    // Cleared first, so that for an unknown kind the calls that follow find no cell and do not
    // write into the previous one.
    detailCell_ = nullptr;
    Widget* model = kind == 1 ? defense : kind == 0 ? battle : nullptr;
    if (!model) return;
    Widget* cell = model->clone();
    detailCell_ = cell;
    cell->setName(kMailCloneName);
    if (wren::ui::ListView* list = lists_[static_cast<size_t>(kind)]) list->pushBackItem(cell);
    showWidget(cell, true);
    // Only 0 and 1 get this far, so the kind is a valid tab and list index.
    currentTab_ = kind;
    cell->setTag(index);
    if (Widget* label = mailChild(cell, "name")) {
        screen::setText(label, name ? name : "");
        // onCellTapped takes the player for the menu from this tag, and onRevenge the opponent.
        label->setTag(playerId);
    }
    setMailNumber(mailChild(cell, "ring_num"), ring);
    setTimeAgo(cell, time, kMailReportTimeBytes);
}

// Adds one lost unit type to the army list of the cell in detailCell_. Cells without such a list,
// or no current cell at all, are skipped.
void MailState::onReceiveWarMailSoldier(uint32_t typeId, int32_t count, int32_t level) {
    Widget* loss = mailFind(detailCell_, "bg_loss");
    auto* list = dynamic_cast<wren::ui::ListView*>(mailChild(loss, "army_list"));
    Widget* model = mailChild(loss, "army_cell");
    if (!list || !model) return;
    showWidget(model, false);
    Widget* unit = model->clone();
    unit->setName(kMailCloneName);
    showWidget(unit, true);
    // A defence report lists the attacker's units, of the other race.
    const int32_t race = currentTab_ == kDefenseTab ? (GameWorld::instance().race() == 1 ? 2 : 1) : 0;
    if (auto* head = dynamic_cast<wren::ui::ImageView*>(mailChild(unit, "head"))) {
        SceneIconMan::instance()->setWidgetIcon(head, typeId, race);
    }
    screen::setText(mailChild(unit, "num"), formatChecked("X%d", {count}));
    if (Widget* grade = mailChild(unit, "grade")) {
        // Levels are counted from 0 and shown from 1. The sum is made in 64 bits, so even the
        // largest level cannot overflow.
        screen::setText(grade, std::to_string(int64_t{level} + 1));
        grade->setVisible(true);
    }
    if (Widget* name = mailChild(unit, "name")) {
        const DataCenter* data = GameWorld::instance().dateCenter();
        if (const IDatabaseObject* record = data ? data->data(typeId) : nullptr) {
            screen::setText(name, translatedText(record->value({DataKeys::NameTID, 0}).asString().c_str()));
        }
        name->setVisible(false);
    }
    list->pushBackItem(unit);
}

void MailState::onReceiveWarMailGuild(int32_t, const char*, int32_t, int32_t guildIcon) {
    // An icon of 0 or less means that no guild took part, so no cell is added.
    if (guildIcon <= 0) return;
    Widget* loss = mailFind(detailCell_, "bg_loss");
    auto* list = dynamic_cast<wren::ui::ListView*>(mailChild(loss, "army_list"));
    Widget* model = mailChild(loss, "army_cell");
    if (!list || !model) return;
    showWidget(model, false);
    Widget* unit = model->clone();
    unit->setName(kMailCloneName);
    loadFrame(mailChild(unit, "head"), TextureController::instance()->getGuildIcon(guildIcon));
    // The guild's cell counts no units: its emblem alone.
    showWidget(mailChild(unit, "num"), false);
    showWidget(unit, true);
    list->pushBackItem(unit);
}

// Fills the outcome of the report cell that onReceiveWarMailBase has just created, and so has to
// come after it. One star is enough for the winning text and colour.
void MailState::onReceiveWarMailResult(int32_t ring, uint32_t crystal, uint32_t magicspring, int32_t stars,
                                       int32_t percent, int32_t labelTag, bool, bool canReplay, int32_t revengeCount,
                                       int32_t revengeBlocked) {
    Widget* cell = detailCell_;
    if (!cell) return;
    setMailNumber(mailChild(cell, "result_ring"), ring);
    if (Widget* result = mailChild(cell, "result")) {
        Widget* back = mailChild(cell, "bg_win");
        screen::setVisible(back, true);
        const bool won = stars >= 1;
        screen::setText(result, translatedText(won ? "TID_YOU_WIN" : "TID_YOU_FAILED"));
        result->setColor(won ? kMailWonColour : kMailLostColour);
        // The backing picture is reused for both outcomes and greyed for a lost one, so the normal
        // look has to be set explicitly as well.
        if (back) won ? BaseAppState::normalWidget(back) : BaseAppState::grayWidget(back);
    }
    screen::setText(mailChild(cell, "crystal_num"), uintToString(crystal));
    screen::setText(mailChild(cell, "magicspring_num"), uintToString(magicspring));
    screen::setText(mailChild(cell, "result_ratio"), formatChecked("%d%%", {percent}));
    if (currentTab_ == kDefenseTab) {
        armRevenge(cell, revengeCount, revengeBlocked, stars, labelTag);
    } else {
        showWidget(mailChild(cell, "btn_clear"), false);
        screen::setVisible(mailChild(cell, "Label_cannot_revenge"), false);
    }
    screen::setText(mailChild(cell, "BitmapLabel_star"), starMaskText(stars));
    armReplay(cell, canReplay);
    // Starts as no guild, so a failed script call leaves sharing off.
    int32_t guild = 1;
    RefHold hold(cell);
    callScriptForInt("GuildManage.getMeGuildId", guild);
    // The script may have closed the screen or changed the current cell. The hold kept the cell
    // valid for this comparison, and the rest is dropped if it is no longer the current one.
    if (detailCell_ != cell) return;
    const bool share = canReplay && guild != 1;
    if (Widget* button = mailChild(cell, "btn_share_video")) {
        if (share) {
            button->setTag(cell->getTag());
            onTouchEnded(button, [this, button] { onShare(button); });
        }
        showWidget(button, share);
    }
}

void MailState::onReceiveEnermyInfo(int32_t cellTag, int32_t playerId, const char* name, const char* ring) {
    Widget* info = mailFind(detailCell_ ? detailCell_ : root(), "bg_info");
    // The report's tag stands on the detail only during the visit. onReceiveOperateState copies it
    // to the buttons, so this call has to come before that one.
    if (detailCell_) detailCell_->setTag(cellTag);
    if (Widget* label = mailChild(info, "name")) {
        label->setTag(playerId);
        screen::setText(label, name ? name : "");
    }
    screen::setText(mailChild(info, "ring"), ring ? ring : "");
    screen::setText(mailChild(info, "label_name"), translatedText("TID_MAIL_ENERMY"));
}

// Fills a detail in one of two forms: an occupation shows a verdict line, any other fight shows
// the resources gained or lost. Each form hides the other's widgets.
void MailState::onReceiveResult(int32_t occupy, int32_t percent, int32_t stars, int32_t ring, uint32_t crystal,
                                uint32_t magicspring) {
    Widget* results = mailFind(detailCell_ ? detailCell_ : root(), "bg_result");
    Widget* battleResult = mailChild(detailCell_, "battle_result");
    setMailNumber(mailFind(battleResult ? battleResult : root(), "result_ring"), ring);
    screen::setText(mailChild(battleResult, "BitmapLabel_star"), starMaskText(stars));
    Widget* resultLine = mailChild(results, "label_result");
    Widget* damage = mailChild(results, "label_damage");
    Widget* percentLine = mailFind(mailChild(detailCell_, "battle_percent"), "result");
    const bool defence = currentTab_ == kDefenseTab;
    if (occupy != 0) {
        screen::setVisible(resultLine, true);
        screen::setVisible(damage, false);
        screen::setText(percentLine, mailFormat("TID_OCCUPY_PERCENT", percent));
        // The two sides are judged by different limits: with 2 stars a defence counts as a
        // success, while an attack, which needs 3, counts as failed.
        const char* id = defence ? (stars >= 1 ? "TID_DEFEND_SUCCESS" : "TID_DEFEND_LOSE")
                                 : (stars >= 3 ? "TID_OCCUPY_VICTORY" : "TID_OCCUPY_FAIL");
        screen::setText(resultLine, translatedText(id));
    } else {
        screen::setVisible(damage, true);
        screen::setVisible(resultLine, false);
        screen::setText(mailFind(damage, "label_info"), translatedText(defence ? "TID_LOSS_THING" : "TID_GAIN"));
        screen::setText(percentLine, mailFormat(defence ? "TID_DESTROYED" : "TID_DESTROY_PERCENT", percent));
        setMailNumber(mailChild(mailChild(damage, "crystal"), "num"), crystal);
        setMailNumber(mailChild(mailChild(damage, "magicspring"), "num"), magicspring);
    }
}

// The counterpart of onReceiveWarMailResult for an opened detail. Here the scripts say directly
// whether sharing is allowed, so the player's guild is not asked for.
void MailState::onReceiveOperateState(int32_t revengeBlocked, bool canReplay, bool canShare, int32_t stars,
                                      int32_t revengeCount, int32_t labelTag) {
    Widget* cell = detailCell_;
    if (!cell) return;
    armReplay(cell, canReplay);
    if (Widget* button = mailChild(cell, "btn_share_video")) {
        if (canShare) {
            button->setTag(cell->getTag());
            onTouchEnded(button, [this, button] { onShare(button); });
        }
        showWidget(button, canShare);
    }
    if (currentTab_ == kDefenseTab) armRevenge(cell, revengeCount, revengeBlocked, stars, labelTag);
}

// Leaves either the replay button or the failure label in place. The button takes over the cell's
// tag, so the cell must already carry the report's tag.
void MailState::armReplay(Widget* cell, bool canReplay) {
    Widget* button = mailChild(cell, "btn_replay");
    if (!button) return;
    Widget* failed = mailChild(cell, "label_replay_failed");
    if (canReplay) {
        button->setTag(cell->getTag());
        onTouchEnded(button, [this, button] { onReplay(button); });
        screen::setVisible(failed, false);
    } else {
        showWidget(button, false);
        screen::setVisible(failed, true);
    }
}

void MailState::armRevenge(Widget* cell, int32_t revengeCount, int32_t revengeBlocked, int32_t stars,
                           int32_t labelTag) {
    Widget* button = mailChild(cell, "btn_revenge");
    Widget* label = mailChild(cell, "Label_cannot_revenge");
    // Revenge needs a count of at least 1 and no block. A block decides the text even when the
    // count is 0 as well.
    if (revengeCount < 1 || revengeBlocked != 0) {
        if (label) {
            label->setVisible(true);
            screen::setText(label, translatedText(revengeBlocked != 0 ? "TID_CANNOT_REVENGE_BIG" : "TID_CANNOT_REVENGE"));
        }
        screen::setVisible(button, false);
        setMailTouchable(button, false);
        return;
    }
    if (label) {
        label->setTag(labelTag);
        label->setVisible(false);
    }
    if (!button) return;
    button->setTag(cell->getTag());
    onTouchEnded(button, [this, button] { onRevenge(button); });
    // Only a lost defence can be avenged.
    button->setVisible(stars < 1);
    button->setTouchEnabled(stars < 1);
}

// Only the two report tabs have a replay function; on the normal tab the press is remembered and
// nothing is called.
void MailState::onReplay(Widget* button) {
    actionButton_ = button;
    const char* function = currentTab_ == kDefenseTab ? "MailMgr.defenseReplay"
                           : currentTab_ == kBattleTab ? "MailMgr.battleReplay"
                                                       : nullptr;
    RefHold hold(this);
    if (function) callScriptWithInt(function, button->getTag());
}

void MailState::onShare(Widget* button) {
    actionButton_ = button;
    RefHold hold(this);
    callScriptWithInt("MailMgr.shareVideo", button->getTag());
}

void MailState::onRevenge(Widget* button) {
    BattleCenter* battle = GameWorld::instance().battleCenter();
    // While a defence is being waited for, no attack may begin. This is checked before the scripts
    // are asked about troops.
    if (battle && battle->isWaitDefense()) {
        mailRefusal("TID_FIGHT");
        return;
    }
    // The pressed button's own report: its cell's opponent and the tag it was armed
    // with, whichever cell was created since.
    auto* cell = dynamic_cast<Widget*>(button->getParent());
    Widget* name = mailChild(mailFind(cell, "bg_info"), "name");
    // An opened detail has the opponent's name inside bg_info, while a cell from
    // onReceiveWarMailBase has it as a direct child.
    if (!name) name = mailChild(cell, "name");
    const int32_t opponent = name ? name->getTag() : 0;
    const int32_t report = button->getTag();
    RefHold hold(this);
    bool empty = false;
    // Refuses only on a definite answer that there are no troops; if the call fails, the search
    // goes ahead.
    if (callScriptForBool("TroopMgr.isEmpty", empty) && empty) {
        mailRefusal("TID_SEARCH_NO_TROOP");
        return;
    }
    callScriptWith("BattleSearch.revenge", 2, [&](kestrel::ScriptSystem& s) {
        s.pushInt(opponent);
        s.pushInt(report);
    });
}

void MailState::onSearchStarted() {
    GameController::instance().setGameMode(9);
    // The curtain is up before the screen closes, so the change of scene happens behind it.
    WaittingState::instance()->show(kSearchCurtain);
    owner()->closeState(this);
}

void MailState::onReplayReady() {
    // replayStart is handed to the curtain to call; the replay does not begin here. Meanwhile the
    // screen stops listening and leaves by the key-back route.
    WaittingState::instance()->show(kReplayCurtain, this, static_cast<wren::SEL_CallFunc>(&MailState::replayStart));
    setListening(false);
    KeyBackController::instance()->back();
}

void MailState::replayStart() {
    bool runs = false;
    // Only an answer of false goes on. The steps below then take the player home: leave the scene,
    // rebuild the home load and the soldiers, switch to HomeState, restart the fight timer, and
    // open the curtain that onReplayReady raised.
    if (!callScriptForBool("MailMgr.replayVideo", runs) || runs) return;
    GameController& controller = GameController::instance();
    controller.leaveScene();
    controller.setGameMode(0);
    callScriptFunction("LuaEntry.buildHomeload");
    callScriptFunction("TroopMgr.restoreSoliders");
    owner()->translateState("HomeState", true);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        time->addTimer(&FightModel::instance(), kFightTickMs, true);
    }
    WaittingState* curtain = WaittingState::instance();
    curtain->notifyLoaded();
    curtain->runWeaponAction(WaittingState::kOpening);
}

// ---- normal mail ----------------------------------------------------------------------------

void MailState::onReceiveNormalMail(int32_t index, int32_t type, int32_t senderId, const char* senderName,
                                    int32_t guildId, const char* guildName, int32_t guildIcon, const char* content,
                                    int32_t rewardState, double time) {
    Widget* model = find("normal_cell");
    if (!model) return;
    Widget* cell = model->clone();
    detailCell_ = cell;
    cell->setName(kMailCloneName);
    cell->setTouchEnabled(true);
    showWidget(cell, true);
    currentTab_ = kNormalTab;
    cell->setTag(index);
    Widget* contentLine = mailChild(cell, "content");
    // onCellTapped decides by this tag whether the mail opens the player menu.
    if (contentLine) contentLine->setTag(type);
    Widget* sender = mailChild(cell, "Panel_sender_info");
    screen::setVisible(sender, false);

    // A reward state of 0 means no reward and 2 one already accepted; both leave the button hidden
    // and untouchable. Any other state can be claimed.
    if (Widget* reward = mailChild(cell, "reward")) {
        reward->setVisible(rewardState != 0);
        reward->setTouchEnabled(rewardState != 0);
        for (const auto& [image, label] : {std::pair{"Image_crystal", "Label_crystal_num"},
                                           std::pair{"Image_spring", "Label_spring_num"},
                                           std::pair{"Image_gems", "Label_gems_num"}}) {
            // Amounts start at zero because onReceiveNormalMailRes writes only the resources the
            // mail really has.
            screen::setText(mailChild(mailChild(reward, image), label), "0");
        }
        reward->setTag(index);
        onTouchEnded(reward, [this, reward] { onClaim(reward); });
        if (rewardState == 2) {
            reward->setColor(kMailGrey);
            if (auto* button = dynamic_cast<wren::ui::Button*>(reward)) {
                button->setTitleText(translatedText("TID_ACHIEVEMENT_HAD_ACCEPTED"));
                button->setTitleColor(kMailGrey);
            }
            reward->setTouchEnabled(false);
            reward->setVisible(false);
        } else {
            reward->setTouchEnabled(rewardState != 0);
        }
    }

    const bool system = type == 0 || type == 2;
    // Types 0, 2, 6, 7 and 8 show no sender panel. Of these, 0 and 2 get the system name further
    // down instead.
    const bool withSender = !(system || type == 6 || type == 7 || type == 8);
    const char* senderText = senderName ? senderName : "";
    const char* guildText = guildName ? guildName : "";
    if (withSender && sender) {
        sender->setVisible(true);
        if (Widget* name = mailChild(sender, "name")) {
            screen::setText(name, senderText);
            name->setTag(senderId);
        }
        Widget* guild = mailChild(sender, "guild_name");
        Widget* icon = mailChild(sender, "guild_icon");
        if (guild) guild->setTag(guildId);
        // Guild 1 means the sender has none, so name and emblem are hidden together.
        if (guildId != 1 && guild && icon) {
            screen::setText(guild, guildText);
            loadFrame(icon, TextureController::instance()->getGuildIcon(guildIcon));
        } else {
            screen::setVisible(guild, false);
            screen::setVisible(icon, false);
        }
    }
    // The mail's own content is the default; types 3, 4, 5 and 9 replace it with a translated
    // text.
    std::string text = content ? content : "";
    switch (type) {
    // Names go into the translated formats only as their arguments.
    case 3: text = formatChecked(translatedText("TID_FIRE_YOU_GUILD"), {senderText, guildText}, kMailContentBytes); break;
    case 4: text = formatChecked(translatedText("TID_REFUSE_YOU_JION"), {senderText, guildText}, kMailContentBytes); break;
    case 5:
        if (guildId == 1) {
            // Not listed: the clone goes with the frame's pool.
            detailCell_ = nullptr;
            return;
        }
        text = formatChecked(translatedText("TID_INVITE_JOIN_GUILD"), {senderText, guildText}, kMailContentBytes);
        if (Widget* accept = mailChild(cell, "Button_accept")) {
            accept->setVisible(true);
            // The accept button carries the guild and the refuse button a plain 1. The two cannot
            // be confused, because an invitation from guild 1 has already been turned away above.
            accept->setTag(guildId);
            onTouchEnded(accept, [this, accept] { onInvitation(accept); });
            if (Widget* refuse = mailChild(accept, "Button_refuse")) {
                refuse->setTag(1);
                onTouchEnded(refuse, [this, refuse] { onInvitation(refuse); });
            }
        }
        break;
    case 9: text = translatedText("TID_ATTACKER_ARMY_LOSE"); break;
    default: break;
    }
    if (system) {
        if (Widget* name = mailChild(cell, "sys_name")) {
            screen::setText(name, translatedText("TID_SUPERMWOM"));
            name->setVisible(true);
        }
    }
    screen::setText(contentLine, text);
    setTimeAgo(cell, time, kMailContentBytes);
    if (wren::ui::ListView* list = lists_[kNormalTab]) list->pushBackItem(cell);
}

// Writes one reward amount into a mail already in the list. Positions count from 1, so position 1
// is item 0. Any key other than crystal or magicspring goes to the gems label.
void MailState::onReceiveNormalMailRes(uint32_t resourceKey, uint32_t amount, int32_t position) {
    static const uint32_t kCrystal = kestrel::HashString("crystal").id();
    static const uint32_t kSpring = kestrel::HashString("magicspring").id();
    wren::ui::ListView* list = lists_[kNormalTab];
    Widget* cell = list && position >= 1 ? list->getItem(position - 1) : nullptr;
    const char* name = resourceKey == kCrystal  ? "Label_crystal_num"
                       : resourceKey == kSpring ? "Label_spring_num"
                                                : "Label_gems_num";
    if (Widget* label = mailFind(cell ? cell : root(), name)) {
        screen::setText(label, uintToString(amount));
        label->setVisible(true);
    }
}

void MailState::onClaim(Widget* button) {
    actionButton_ = button;
    int32_t result = 0;
    RefHold hold(this);
    // The script may rebuild the list during the call, so the button is held for the changes made
    // after it.
    RefHold holdButton(button);
    const int32_t tag = button->getTag();
    if (!callScriptWith(
            "MailMgr.acceptReward", 1, 1, [tag](kestrel::ScriptSystem& s) { s.pushInt(tag); },
            [&](kestrel::ScriptSystem& s) { result = s.popInt(); })) {
        return;
    }
    // A nonzero answer only means that the claim is under way; the outcome comes later through
    // onClaimResult. Until then the button is hidden and untouchable, so the reward cannot be
    // claimed twice.
    if (result != 0) {
        pendingRewardButton_ = button;
        button->setColor(kMailGrey);
        button->setTouchEnabled(false);
        button->setVisible(false);
    } else {
        mailRefusal("TID_ACHIEVEMENT_ACCEPT_FAILED");
    }
}

void MailState::onClaimResult(int32_t result) {
    Widget* pending = pendingRewardButton_;
    // Cleared at once, so one result settles one claim. pending is null if the normal list was
    // emptied in the meantime; the player still gets the message.
    pendingRewardButton_ = nullptr;
    if (result != 0) {
        mailRefusal("TID_ACHIEVEMENT_HAD_ACCEPTED");
        if (auto* button = dynamic_cast<wren::ui::Button*>(pending)) {
            button->setTitleText(translatedText("TID_ACHIEVEMENT_HAD_ACCEPTED"));
            button->setTitleColor(kMailGrey);
        }
        return;
    }
    // The claim failed: its own button comes back as it was, to be pressed again.
    if (pending) {
        pending->setColor(kMailWhite);
        pending->setTouchEnabled(true);
        pending->setVisible(true);
    }
    mailRefusal("TID_ACHIEVEMENT_ACCEPT_FAILED");
}

// Serves both buttons of an invitation. For guild 57 in mail 3, accept has tag 57 and its parent
// cell tag 3, which sends 57, 3, 0. Refuse has tag 1, so the guild comes from its parent, the
// accept button, and the mail from the cell above that, which sends 57, 3, 1.
void MailState::onInvitation(Widget* button) {
    const int32_t tag = button->getTag();
    auto* parent = dynamic_cast<Widget*>(button->getParent());
    int32_t guildId = tag;
    int32_t mail = parent ? parent->getTag() : 0;
    int32_t refuse = 0;
    if (tag == 1) {
        auto* cell = parent ? dynamic_cast<Widget*>(parent->getParent()) : nullptr;
        guildId = parent ? parent->getTag() : 0;
        mail = cell ? cell->getTag() : 0;
        refuse = 1;
    }
    RefHold hold(this);
    callScriptWith("GuildManage.handleInviteJoin", 3, [&](kestrel::ScriptSystem& s) {
        s.pushInt(guildId);
        s.pushInt(mail);
        s.pushInt(refuse);
    });
}
