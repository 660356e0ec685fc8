/*
 * Runs the chat panel with its camp and guild channels and the troop donations asked for in the
 * guild. refreshLists() asks the scripts for messages, on a timer and after sending; onUserEvent()
 * then lets ChatVisitor walk them, and for each message onChatReceivedWords() creates
 * currentCell_, which the later callbacks fill in. Much of the state lives in widget tags: sender
 * and guild ids, message times, troop counts, whether the panel is open. The widget pointers don't
 * keep their widgets alive, so a cell goes through forgetCell() before it is removed, and
 * closeState() clears the rest.
 */
#include "src/state/social/ChatState.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Kestrel/src/common/Logger.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/battle/DefendTimeState.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/social/GuildViewState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/XListView.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/base/Touch.h"
#include "wren/platform/Clock.h"
#include "wren/platform/Device.h"
#include "wren/platform/GLView.h"
#include "wren/text/IMEDispatcher.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextField.h"

namespace {

// The program's clock, in whole seconds (0 when it cannot be read).
int64_t programSeconds() {
    wren::TimeValue now;
    return wren::getClock()->now(now) ? int64_t(now.seconds) : 0;
}

using wren::ui::Widget;
using ChatTouch = wren::ui::Widget::TouchEventType;

constexpr const char* kChatCloneName = "cloneCell";
// Real guild ids start at 2, so both 0 and 1 read as no guild in the tests below.
constexpr int32_t kChatNoGuild = 1;
constexpr int kChatDonationZOrder = 100;
// Room after a typed message for the field's caret, which stands past its text.
constexpr float kInputCaretRoom = 12.0f;
const wren::Color3B kChatOwnColour(255, 100, 1);
const wren::Color3B kChatTabOff(179, 169, 157);
const wren::Color3B kChatTabOn(245, 187, 118);


// known is false when the script gave no answer, in which case the id says nothing about the
// player's guild.
int32_t chatMeGuildId(bool& known) {
    int32_t id = kChatNoGuild;
    known = callScriptForInt("GuildManage.getMeGuildId", id);
    return id;
}

float chatWorldY(const Widget* widget, float localY) {
    return widget->convertToWorldSpace(wren::Vec2(0, localY)).y;
}

void chatShowIcon(Widget* icon, int32_t iconId) {
    if (!icon) return;
    loadFrame(icon, TextureController::instance()->getGuildIcon(iconId));
    icon->setVisible(true);
}

// A missing widget reads as 0, the same as the sender tag of the player's own messages.
int32_t chatTagOf(const Widget* widget) { return widget ? widget->getTag() : 0; }

void chatSetPercent(Widget* widget, int percent) {
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(widget)) bar->setPercent(static_cast<float>(percent));
}

std::string chatFillText(int32_t filled, int32_t capacity) {
    return std::to_string(filled) + "/" + std::to_string(capacity);
}

}  // namespace

ChatState::ChatState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {
    // Keyboard notifications only while the panel is open.
    setImeListening(false);
}

// The listener and the timer outlive closeState(), so they are taken off here; otherwise they
// would be left holding a dead object.
ChatState::~ChatState() {
    if (listening_) kestrel::Kestrel::removeUserEventListener(this);
    if (timing_) {
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    }
}

ChatState* ChatState::active() {
    AppGame* app = AppGame::instance();
    auto* chat = app ? dynamic_cast<ChatState*>(app->findState("ChatState")) : nullptr;
    return chat && chat->isActive() ? chat : nullptr;
}

void ChatState::setImeListening(bool listening) {
    if (listening == imeListening_) return;
    imeListening_ = listening;
    if (wren::IMEDispatcher* ime = wren::IMEDispatcher::getInstance()) {
        if (listening) {
            ime->addDelegate(this);
        } else {
            ime->removeDelegate(this);
        }
    }
}

// The cursor's tag is the record of the panel's state: 1 while open, 0 while shut. After
// closeState() there is no cursor and the panel counts as shut.
bool ChatState::isPanelOpen() const { return cursor_ && cursor_->getTag() == 1; }

// Collects the widgets and sets their handlers, which needs the layout that the base class opens
// first. The order at the end matters too: the flag for the first refresh must be set before
// startListening() reads it.
bool ChatState::openState(State_Action) {
    if (!BaseAppState::openState(STATE_ACTION_NONE)) return false;
    Widget* layout = root();
    chatPanel_ = screen::find(layout, "ChatPanel");
    menu_ = screen::find(layout, "menu");
    assistance_ = screen::find(layout, "assistance");
    Widget* cover = screen::find(layout, "assistanceCover");
    cursor_ = screen::find(layout, "chat_cursor");
    msgTip_ = screen::find(layout, "msgTip");
    sendText_ = screen::find(chatPanel_, "SendText");
    // Taken before the field is ever moved: onInputChanged() and sendMessage() use the layout's
    // own position as the margin.
    if (sendText_) inputMargin_ = std::max(0.0f, sendText_->getPositionX());
    currentCell_ = pressedCell_ = assistanceTarget_ = nullptr;
    Widget* buttons = screen::child(chatPanel_, "ButtonPanel");
    onTouchEnded(screen::child(buttons, "CampButton"), [this] { selectCampChannel(true); });
    onTouchEnded(screen::child(buttons, "GuildButton"), [this] { selectGuildChannel(); });
    onTouchEnded(screen::child(chatPanel_, "SendButton"), [this] { sendMessage(); });
    onTouchEnded(cursor_, [this] { toggleCursor(); });
    onTouchEnded(screen::child(chatPanel_, "btn_camp_rank"), [this] {
        screen::Held hold(this);
        owner()->openState("GameRankState", STATE_ACTION_NONE);
    });
    onTouchEnded(cover, [this] { closeAssistance(); });
    if (auto* field = dynamic_cast<wren::ui::TextField*>(sendText_)) {
        field->addTargetEventListener(this, static_cast<wren::ui::TextField::SEL_TextFieldEvent>(
                                                &ChatState::onTextFieldEvent));
    }
    static const char* const kMenuButtons[] = {"moreinfo", "vistor", "guild", "refuse", "inform"};
    for (const char* name : kMenuButtons) {
        Widget* button = screen::child(menu_, name);
        // The handler reads the tag when touched, because showMenu() gives the buttons the ids of
        // the message they were opened for.
        onTouchEnded(button, [this, button, name = std::string(name)] {
            screen::Held hold(this);
            screen::setVisible(menu_, false);
            const int32_t tag = button->getTag();
            if (name == "moreinfo") {
                PushOtherPlayerState::open(tag, false, false);
            } else if (name == "vistor") {
                GameController::instance().setGameMode(1);
                pushVisitPlayer::open(tag, false, 0, 0);
            } else if (name == "guild") {
                PushGuildViewState::open(tag, GameWorld::instance().race());
            } else if (name == "refuse") {
                callScriptWithInt("Chat.refuse", tag);
                blockSender(tag);
            } else {
                // Stands for "inform", the last name left; a button added to kMenuButtons needs a
                // branch above this one.
                callScriptWithInt("Chat.inform", tag);
            }
        });
    }

    guildList_ = XListView::create(dynamic_cast<wren::ui::Layout*>(screen::child(chatPanel_, "ChatGuildXList")));
    if (guildList_) {
        // The list's tag is the guild whose messages it holds. Starting at no guild makes the
        // first slide in with a guild count as a change.
        guildList_->setTag(kChatNoGuild);
        guildList_->setMaxItems(kMaxItems);
    }
    campList_ = XListView::create(dynamic_cast<wren::ui::Layout*>(screen::child(chatPanel_, "ChatCampXList")));
    if (campList_) campList_->setMaxItems(kMaxItems);

    campItemTemplate_ = screen::child(chatPanel_, "ChatItem");
    guildItemTemplate_ = screen::child(chatPanel_, "ChatGuildItem");
    for (Widget* hidden : {menu_, campItemTemplate_, guildItemTemplate_, cover, screen::child(assistance_, "close")}) {
        screen::setVisible(hidden, false);
    }
    if (assistance_) {
        assistance_->setVisible(false);
        // Tag 0 means the donation cells are yet to be built for this layout; buildDonationCells()
        // sets 1.
        assistance_->setTag(0);
    }
    // The layout's tip line is the designer's, not the player's.
    if (Widget* tips = screen::child(chatPanel_, "tips")) tips->removeFromParent();

    // Without a touch no messages are requested here; startListening() does that at the end.
    selectCampChannel(false);
    // The shut position, one panel height below the open one at 0, where slidePanelOut() also
    // ends.
    if (chatPanel_) chatPanel_->setPositionY(-chatPanel_->getContentSize().height);
    if (cursor_) {
        cursor_->setTag(0);
        cursor_->setScale(1.0f);
    }
    screen::setVisible(msgTip_, false);
    guildListStale_ = true;
    firstRefresh_ = true;
    donationCells_.clear();
    refreshTexts();
    startListening();
    return true;
}

// The panel and cursor are put back while their layout still exists. The pointers into it are then
// cleared, as the timer and events keep calling in and the code they reach tests for null.
void ChatState::closeState(State_Action action) {
    if (chatPanel_) chatPanel_->setPositionY(-chatPanel_->getContentSize().height);
    if (cursor_) cursor_->setTag(0);
    setImeListening(false);
    BaseAppState::closeState(action);
    // The lists and cells go with the layout; the timer and the listener stay.
    chatPanel_ = sendText_ = currentCell_ = campItemTemplate_ = guildItemTemplate_ = nullptr;
    assistance_ = assistanceTarget_ = menu_ = pressedCell_ = cursor_ = msgTip_ = nullptr;
    campList_ = guildList_ = nullptr;
    donationCells_.clear();
}

// Opening and shutting both count as having read the messages, so the script's counter and the tip
// are cleared before the direction is known.
void ChatState::toggleCursor() {
    screen::Held hold(this);
    screen::setVisible(menu_, false);
    callScriptFunction("Chat.clearMsgNum");
    screen::setVisible(msgTip_, false);
    if (!cursor_) return;
    if (cursor_->getTag() == 1) {
        slidePanelOut();
        cursor_->setTag(0);
        setImeListening(false);
        setSidePanelsHidden(false);
    } else if (cursor_->getTag() == 0) {
        slidePanelTo(wren::Vec2(0, 0));
        cursor_->setTag(1);
        updateTimes();
        clearInput();
        setImeListening(true);
        setSidePanelsHidden(true);
    }
}

void ChatState::setSidePanelsHidden(bool hidden) {
    if (auto* defend = dynamic_cast<DefendTimeState*>(owner()->findState("DefendTimeState"))) {
        defend->setPanelHidden(hidden);
    }
    if (auto* battles = dynamic_cast<BattleInfoState*>(owner()->findState("BattleInfoState"))) {
        battles->setPanelHidden(hidden);
    }
}

void ChatState::slidePanelOut() {
    // Shutting the panel also ends an open donation: closeAssistance() submits what was given.
    if (assistance_ && assistance_->isVisible()) closeAssistance();
    if (!chatPanel_) return;
    // A slide still running would go on moving the panel toward its old target.
    chatPanel_->stopAllActions();
    chatPanel_->runAction(wren::EaseExponentialOut::create(
        wren::MoveTo::create(kSlideOutSeconds, wren::Vec2(0, -chatPanel_->getContentSize().height))));
}

// Besides moving the panel this brings the guild up to date, so joining, leaving or changing guild
// is noticed at the next opening and whenever the keyboard comes or goes.
void ChatState::slidePanelTo(const wren::Vec2& target) {
    if (!chatPanel_) return;
    chatPanel_->stopAllActions();
    chatPanel_->runAction(wren::EaseExponentialOut::create(wren::MoveTo::create(kSlideInSeconds, target)));
    startListening();
    bool known = false;
    const int32_t id = chatMeGuildId(known);
    if (known && id >= 2) {
        inGuild_ = true;
        // With tag 1 and id 7 the list is emptied and marked stale, then tagged 7; the next slide
        // finds 7 again and keeps the messages.
        if (guildList_ && id != guildList_->getTag()) {
            guildListStale_ = true;
            for (Widget* item : guildList_->getItems()) forgetCell(item);
            guildList_->removeAllItems();
            screen::setVisible(screen::child(chatPanel_, "guild_label"), false);
        }
        if (guildList_) guildList_->setTag(id);
    } else {
        // A failed script call ends here too: with no known guild, no guild messages are shown.
        inGuild_ = false;
        if (guildList_) {
            for (Widget* item : guildList_->getItems()) forgetCell(item);
            guildList_->removeAllItems();
        }
        screen::setVisible(screen::child(chatPanel_, "guild_label"), false);
    }
}

void ChatState::keyboardDidShow(wren::KeyboardNotificationInfo& info) {
    if (!isActive() || !cursor_ || cursor_->getTag() == 0 || !sendText_) return;
    wren::Node* parent = sendText_->getParent();
    const float inputY = parent ? parent->convertToWorldSpace(sendText_->getPosition()).y : sendText_->getPositionY();
    // With the panel at rest, the field at height 40 and a keyboard of 500, the panel rises by 460
    // plus kAboveKeyboard, which leaves the field kAboveKeyboard above the keyboard.
    slidePanelTo(wren::Vec2(0, info.end.size.height - inputY + kAboveKeyboard));
}

void ChatState::keyboardWillHide(wren::KeyboardNotificationInfo&) {
    if (isActive()) slidePanelTo(wren::Vec2(0, 0));
}

void ChatState::selectCampChannel(bool touched) {
    screen::setVisible(menu_, false);
    clearInput();
    channel_ = 0;
    Widget* buttons = screen::child(chatPanel_, "ButtonPanel");
    // The chosen tab's button is hidden and the other shown, so the open channel can't be picked
    // again.
    screen::setVisible(screen::child(buttons, "CampButton"), false);
    screen::setVisible(screen::child(buttons, "GuildButton"), true);
    if (Widget* label = screen::child(buttons, "GuildLabel")) label->setColor(kChatTabOff);
    if (Widget* label = screen::child(buttons, "CampLabel")) label->setColor(kChatTabOn);
    screen::setVisible(screen::child(buttons, "bg_select_camp"), true);
    screen::setVisible(screen::child(buttons, "bg_camp_line"), false);
    screen::setVisible(screen::child(buttons, "bg_select_guild"), false);
    screen::setVisible(screen::child(buttons, "bg_guild_line"), true);
    screen::setVisible(campList_, true);
    screen::setVisible(guildList_, false);
    showWidget(screen::child(chatPanel_, "btn_camp_rank"), true);
    showWidget(screen::child(chatPanel_, "guild_label"), false);
    screen::setVisible(screen::child(chatPanel_, "bg_chat_guild"), false);
    screen::setVisible(screen::child(chatPanel_, "bg_chat_camp"), true);
    if (touched) {
        screen::Held hold(this);
        refreshLists(false, false);
        updateTimes();
    }
    // New messages are inserted at index 0, so the first item is the latest.
    if (campList_) campList_->jumpToFirstItem();
}

void ChatState::selectGuildChannel() {
    screen::Held hold(this);
    screen::setVisible(menu_, false);
    clearInput();
    channel_ = 1;
    Widget* buttons = screen::child(chatPanel_, "ButtonPanel");
    screen::setVisible(screen::child(buttons, "CampButton"), true);
    screen::setVisible(screen::child(buttons, "GuildButton"), false);
    if (Widget* label = screen::child(buttons, "CampLabel")) label->setColor(kChatTabOff);
    if (Widget* label = screen::child(buttons, "GuildLabel")) label->setColor(kChatTabOn);
    screen::setVisible(screen::child(buttons, "bg_select_camp"), false);
    screen::setVisible(screen::child(buttons, "bg_camp_line"), true);
    screen::setVisible(screen::child(buttons, "bg_select_guild"), true);
    screen::setVisible(screen::child(buttons, "bg_guild_line"), false);
    screen::setVisible(campList_, false);
    screen::setVisible(guildList_, true);
    showWidget(screen::child(chatPanel_, "btn_camp_rank"), false);
    if (guildList_ && guildList_->getTag() > kChatNoGuild) {
        Widget* label = screen::child(chatPanel_, "guild_label");
        showWidget(label, true);
        std::string name;
        callScriptForString("GuildManage.getMeGuildName", name);
        setWidgetText(screen::find(label, "guild_name"), name);
        int32_t flag = 0;
        Widget* icon = screen::child(label, "guild_icon");
        if (callScriptForInt("GuildManage.getMeGuildFlag", flag)) {
            chatShowIcon(icon, flag);
        } else {
            screen::setVisible(icon, false);
        }
    }
    screen::setVisible(screen::child(chatPanel_, "bg_chat_guild"), true);
    screen::setVisible(screen::child(chatPanel_, "bg_chat_camp"), false);
    // After a change of guild, or on the first visit since opening, the list is emptied and
    // requested with first set; otherwise its messages stay and a plain refresh follows.
    if (guildListStale_) {
        guildListStale_ = false;
        if (guildList_) {
            for (Widget* item : guildList_->getItems()) forgetCell(item);
            guildList_->removeAllItems();
        }
        refreshLists(true, false);
    } else {
        refreshLists(false, false);
    }
    updateTimes();
    if (guildList_) guildList_->jumpToFirstItem();
}

void ChatState::onTextFieldEvent(wren::Ref*, wren::ui::TextField::EventType type) {
    if (type == wren::ui::TextField::EventType::INSERT_TEXT || type == wren::ui::TextField::EventType::DELETE_BACKWARD) {
        onInputChanged();
    }
}

void ChatState::onInputChanged() {
    Widget* clip = screen::child(chatPanel_, "send_clip");
    if (!sendText_ || !clip) return;
    // The text keeps the layout's margin from the clip's left edge while it fits; longer,
    // it scrolls left so that its end and the caret after it stay in view, the same
    // margin from the right edge. The text's own width: the field takes it as its size
    // only after its listeners heard of the insert.
    const float width = sendText_->getVirtualRendererSize().width + kInputCaretRoom;
    const float clipWidth = clip->getContentSize().width;
    // With a margin of 10 and a clip of 300, a width of 212 gives min(10, 78) = 10 and the text
    // stays. A width of 362 gives -72, which puts its end at 290, 10 short of the clip's right
    // edge.
    sendText_->setPositionX(std::min(inputMargin_, clipWidth - inputMargin_ - width));
}

void ChatState::sendMessage() {
    screen::Held hold(this);
    auto* field = dynamic_cast<wren::ui::TextField*>(sendText_);
    // Trimming makes a message of nothing but spaces count as empty, so it is not sent.
    const std::string text = trimSpaces(field ? field->getText().c_str() : "");
    // The touch that began the typing took the field's hint away; the emptied field
    // shows it again, as at the panel's opening.
    auto empty = [this, field] {
        if (!field) return;
        clearInput();
        // clearInput() changes the text but not the position, which a long message has moved to
        // the left.
        field->setPositionX(inputMargin_);
    };
    if (text.empty()) {
        empty();
        return;
    }
    // The text goes to the scripts as a string value, nothing else.
    if (channel_ == 0) {
        callScriptWithString("Chat.sendCampsChat", text);
    } else if (channel_ == 1 && inGuild_) {
        callScriptWithString("Chat.sendGuildChat", text);
    }
    empty();
    // Asks at once, so the player's own message need not wait for the timer.
    refreshLists(false, false);
}

void ChatState::clearInput() {
    Widget* input = sendText_ ? sendText_ : screen::find(root(), "SendText");
    if (auto* field = dynamic_cast<wren::ui::TextField*>(input)) {
        field->setText("");
        field->setPlaceHolder(translatedText("TID_INPUT_CHAT_CONTENT"));
    }
}

// Called at opening and on each slide in, so flags guard against registering twice. timing_ is set
// only when there is a time system, so a later call can still add the timer.
void ChatState::startListening() {
    if (!listening_) {
        listening_ = true;
        kestrel::Kestrel::addUserEventListener(this);
    }
    if (!timing_) {
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
            timing_ = true;
            time->addTimer(this, kRefreshPeriodMs, true);
        }
    }
    if (firstRefresh_) {
        firstRefresh_ = false;
        refreshLists(true, false);
    } else {
        refreshLists(false, true);
    }
}

// Asks for both channels whichever is on show, the guild's only with a known guild. The number
// given to callScriptWith() must match the values pushed, and the order of the pushes is the order
// in which the script gets them.
void ChatState::refreshLists(bool first, bool again) {
    if (channel_ == 1 && !inGuild_) return;
    callScriptWith("Chat.refreshCampList", 1, [first](kestrel::ScriptSystem& s) { s.pushBool(first); });
    bool known = false;
    // The call has to stand to the left of && because it is what sets known.
    if (chatMeGuildId(known) >= 2 && known) {
        callScriptWith("Chat.refreshGuildList", 2, [first, again](kestrel::ScriptSystem& s) {
            s.pushBool(first);
            s.pushBool(again);
        });
    }
}

// The timer goes on after closeState(). The lists are null then, so updateTimes() skips them.
bool ChatState::onTimer(uint64_t) {
    refreshLists(false, false);
    // The ages go on with no new message too.
    updateTimes();
    return true;
}

// Takes two kinds of event: a video ready to play and a refresh of one channel. In a refresh m_u1
// names the channel (1 guild, 0 camp), m_u2 of 1 asks to jump to the newest message and m_u3 of 1
// to clear the unread count.
bool ChatState::onUserEvent(kestrel::XEvent* event) {
    if (!isActive() || !event || event->m_type != kestrel::EVT_USER) return false;
    const auto& user = event->m_data.m_user;
    if (user.m_u0 == kVideoReadyEvent) {
        // Only the chat's own video: another screen's replay (the mail box's, the
        // battle log's) is that screen's to start.
        if (user.m_u1 != 1) return false;
        WaittingState::instance()->show(7, this, static_cast<wren::SEL_CallFunc>(&ChatState::onReplayReady));
        return true;
    }
    if (user.m_u0 != kRefreshEvent) return false;
    screen::Held hold(this);
    if (user.m_u1 == 1) {
        ChatVisitor::visitGuildChat(this);
        if (user.m_u2 == 1 && guildList_) {
            guildList_->jumpToFirstItem();
            screen::setVisible(menu_, false);
        }
    } else if (user.m_u1 == 0) {
        ChatVisitor::visitCampsChat(this);
        if (user.m_u2 == 1 && campList_) {
            campList_->jumpToFirstItem();
            screen::setVisible(menu_, false);
        }
    }
    // What the visit set off may have closed the state, which leaves the widget pointers null, so
    // it is asked again.
    if (!isActive()) return true;
    // The clearing comes before the count is read, or the tip would show the old number.
    if (user.m_u3 == 1) callScriptFunction("Chat.clearMsgNum");
    callScriptForInt("Chat.getMsgNum", unreadCount_);
    if (unreadCount_ <= 0 || isPanelOpen()) {
        screen::setVisible(msgTip_, false);
    } else {
        screen::setVisible(msgTip_, true);
        setWidgetText(screen::find(chatPanel_, "msgNum"), std::to_string(unreadCount_));
    }
    updateTimes();
    return true;
}

// A fixed label added to the layout belongs here, as this runs both at opening and through
// refreshChatTexts().
void ChatState::refreshTexts() {
    Widget* layout = root();
    if (!layout) return;
    static const std::pair<const char*, const char*> kPanelTexts[] = {
        {"CampLabel", "TID_CAMP_CHAT"}, {"GuildLabel", "TID_GUILD_CHAT"}, {"inform", "TID_LEAVE_GUILD"},
        {"SendButton", "TID_SEND"}};
    for (const auto& [name, id] : kPanelTexts) setWidgetText(screen::find(chatPanel_, name), translatedText(id));
    if (auto* field = dynamic_cast<wren::ui::TextField*>(screen::find(chatPanel_, "SendText"))) {
        field->setPlaceHolder(translatedText("TID_INPUT_CHAT_CONTENT"));
        screen::sayInputLimit(field, "TID_CHAT_TOO_LONG");
    }
    setWidgetText(screen::find(layout, "btn_camp_rank"), translatedText("TID_CAMP_RANK_NAME"));
    if (screen::find(chatPanel_, "apply")) {
        setWidgetText(screen::find(layout, "label_refuse"), translatedText("TID_BTN_NOACCEPT"));
        setWidgetText(screen::find(layout, "label_accept"), translatedText("TID_BTN_ACCEPT"));
        setWidgetText(screen::find(layout, "title"), translatedText("TID_APPLY_JOIN_GUILD"));
    }
    setWidgetText(screen::child(screen::find(layout, "support"), "btn"), translatedText("TID_REINFORCE_GUILD"));
    Widget* war = screen::find(layout, "war");
    setWidgetText(screen::child(war, "btn_video"), translatedText("TID_PLAY_SHARE_VIDEO"));
    setWidgetText(screen::child(war, "title"), translatedText("TID_YOU_BATTLE"));
    static const std::pair<const char*, const char*> kMenuTexts[] = {
        {"moreinfo", "TID_DETAILS_MORE"}, {"vistor", "TID_VISIT_PLAYER"}, {"guild", "TID_CHECK_GUILD"},
        {"refuse", "TID_PEMINDZ_TISHI6"}, {"inform", "TID_PEMINDZ_TISHI7"}};
    for (const auto& [name, id] : kMenuTexts) setWidgetText(screen::child(menu_, name), translatedText(id));
    setWidgetText(screen::find(menu_, "guid"), translatedText("TID_LOOK_GUILD"));
    setWidgetText(screen::find(menu_, "morinfo"), translatedText("TID_DETAILS_MORE"));
}

// Not shown means shrunk to half size and deaf to touches; the cursor is not made invisible.
void ChatState::setChatCursorShown(bool shown) {
    ChatState* chat = active();
    if (!chat) return;
    Widget* cursor = screen::find(chat->root(), "chat_cursor");
    if (!cursor) return;
    cursor->stopAllActions();
    cursor->runAction(wren::EaseExponentialOut::create(wren::ScaleTo::create(0.25f, shown ? 1.0f : 0.5f)));
    cursor->setTouchEnabled(shown);
}

void ChatState::refreshChatTexts() {
    if (ChatState* chat = active()) chat->refreshTexts();
}

// ---- the message list ----

void ChatState::forgetCell(Widget* cell) {
    // Drops the three pointers that can lead to this cell. Call it while the cell still exists, as
    // the parent of assistanceTarget_ is compared with it. A donation open on the cell is
    // submitted through closeAssistance().
    if (!cell) return;
    if (assistanceTarget_ && assistanceTarget_->getParent() == cell) closeAssistance();
    if (currentCell_ == cell) currentCell_ = nullptr;
    if (pressedCell_ == cell) pressedCell_ = nullptr;
}

// Comes first for each message: the callbacks for user, guild, battle, notice and new troop
// request write into the currentCell_ made here. kind decides the template and the list; whatever
// isn't kCampKind goes to the guild's.
void ChatState::onChatReceivedWords(int32_t senderId, int32_t kind, const char* text, double timeMs) {
    currentKind_ = kind;
    Widget* source = kind == kCampKind ? campItemTemplate_ : guildItemTemplate_;
    XListView* list = kind == kCampKind ? campList_ : guildList_;
    if (!source || !list) {
        // Cleared so that the callbacks after this one don't write into the previous message's
        // cell.
        currentCell_ = nullptr;
        return;
    }
    Widget* cell = source->clone();
    if (!cell) return;
    currentCell_ = cell;
    cell->setName(kChatCloneName);
    cell->setVisible(true);
    cell->setPosition(wren::Vec2(0, 0));
    cell->setAnchorPoint(wren::Vec2(0, 1));
    auto* words = dynamic_cast<wren::ui::Text*>(screen::child(cell, "PlayerSendText"));
    Widget* clip = screen::child(cell, "clip");
    if (words) {
        words->setString(text ? text : "");
        const wren::Size size = words->getContentSize();
        const float clipWidth = clip ? clip->getContentSize().width : 0.0f;
        if (clip && clipWidth > 0.0f && size.width > clipWidth) {
            // With a clip of 300, text 700 wide and 20 high gives 3.33, cut to 3 lines, so 60
            // high. The cell then grows by 60 - 20 = 40, as one line is already part of the
            // template's height.
            const int lines = static_cast<int>(size.width / clipWidth + 1.0f);
            const wren::Size wrapped(clipWidth, lines * size.height);
            words->ignoreContentAdaptWithSize(false);
            words->setContentSize(wrapped);
            words->setTextAreaSize(wrapped);
            const wren::Size cellSize = cell->getContentSize();
            cell->setContentSize(
                wren::Size(cellSize.width, cellSize.height + words->getContentSize().height - size.height));
        }
        // Sender 0 is the player; the ids of others start at 1.
        if (senderId == 0) words->setColor(kChatOwnColour);
    }
    // The message's time, told in the client's (the server's) time, is kept as the
    // program clock's: the client's clock stands still while its timers pause and jumps
    // as the server is heard again, and an age read from it would jump with it.
    if (Widget* time = screen::child(cell, "time")) {
        // If the message is 60 s old and the program's clock reads 5000, the tag is 4940;
        // updateTimes() gets the age back by subtracting it from the clock.
        const int64_t age = static_cast<int64_t>(GameClient::instance().getTime() / 1000.0) -
                            static_cast<int64_t>(timeMs / 1000.0);
        time->setTag(static_cast<int32_t>(programSeconds() - age));
    }
    cell->setOpacity(0);
    cell->runAction(wren::FadeIn::create(0.25f));
    // A full list lets its oldest entry go.
    if (static_cast<int>(list->getItems().size()) >= list->getMaxItems()) forgetCell(list->getItems().back());
    // Set again because forgetCell() can call a script through closeAssistance(), and what that
    // sets off may change currentCell_.
    currentCell_ = cell;
    // Newest first: the oldest message is therefore at the back, where forgetCell() took it above.
    list->insertItem(cell, 0);
    if (senderId >= 1) {
        cell->setTouchEnabled(true);
        cell->addTouchEventListener([this, cell](wren::Ref*, ChatTouch type) {
            onCellTouched(cell, static_cast<int>(type));
        });
    }
}

void ChatState::onChatReceivedUser(int32_t cellTag, int32_t senderId, int32_t post, const char* name) {
    if (!currentCell_) return;
    currentCell_->setTag(cellTag);
    if (Widget* label = screen::child(currentCell_, "PlayerName")) {
        // Another player's name is shown as it stands, never read as markup.
        setWidgetText(label, senderId != 0 ? std::string(name ? name : "") : translatedText("TID_ME"));
        // This tag is how the menu and blockSender() find out who wrote the message.
        label->setTag(senderId);
    }
    if (Widget* title = screen::child(currentCell_, "guild_pt")) {
        if (senderId != 0) {
            setWidgetText(title, guildCareerText(post));
        } else {
            title->setVisible(false);
        }
        title->setTag(post);
    }
}

void ChatState::onChatReceivedGuild(int32_t, int32_t guildId, int32_t guildIcon, const char* guildName) {
    if (!currentCell_) return;
    Widget* name = nullptr;
    Widget* icon = nullptr;
    // Battle messages keep the guild in the war block and camp messages in the cell itself; the
    // other kinds show none, so nothing is done for them.
    if (currentKind_ == kBattleKind) {
        Widget* war = screen::child(currentCell_, "war");
        name = screen::child(war, "guild_name");
        icon = screen::child(war, "guild_icon");
    } else if (currentKind_ == kCampKind) {
        name = screen::child(currentCell_, "guildName");
        icon = screen::child(currentCell_, "guild_icon");
    } else {
        return;
    }
    if (name) {
        if (guildId < 2) {
            setWidgetText(name, "");
        } else {
            setWidgetText(name, guildName ? guildName : "");
            name->setVisible(true);
        }
        // In a camp message this tag tells onCellTouched() which guild the menu can open.
        name->setTag(guildId);
    }
    if (guildId >= 2) {
        chatShowIcon(icon, guildIcon);
    } else {
        screen::setVisible(icon, false);
    }
}

void ChatState::onChatReceivedBattleVideo(int32_t videoId, int32_t result, const char* name, const char* guildName,
                                          int32_t guildIcon, int32_t percent, int32_t, int32_t ring) {
    Widget* war = screen::child(currentCell_, "war");
    if (!war) return;
    war->setVisible(true);
    // Result 1 is a defence and 0 an attack; another value leaves the template's title.
    if (result == 1) setWidgetText(screen::child(war, "title"), translatedText("TID_DEFENSED"));
    if (result == 0) setWidgetText(screen::child(war, "title"), translatedText("TID_ATTACKED"));
    setWidgetText(screen::child(war, "name"), name ? name : "");
    setWidgetText(screen::child(war, "guild_name"), guildName ? guildName : "");
    setWidgetText(screen::child(war, "percent"), std::to_string(percent) + "%");
    // Gains carry a plus sign, while 0 and losses read as they are: 3 gives +3 and -2 gives -2.
    setWidgetText(screen::child(war, "ring"), ring >= 1 ? "+" + std::to_string(ring) : std::to_string(ring));
    if (guildIcon < 2) {
        screen::setVisible(screen::child(war, "guild_icon"), false);
    } else {
        chatShowIcon(screen::child(war, "guild_icon"), guildIcon);
    }
    if (Widget* button = screen::child(war, "btn_video")) {
        button->setTag(videoId);
        onTouchEnded(button, [this, button] { onVideoTouched(button->getTag()); });
    }
}

void ChatState::onChatInform(const char* text) {
    Widget* inform = screen::child(currentCell_, "inform");
    if (!inform) return;
    inform->setVisible(true);
    setWidgetText(inform, text ? text : "");
}

// Shows a request to join the guild. Both buttons carry the applicant's id for the script call,
// and either answer takes the message out of the list.
void ChatState::onChatReceiveGuildApply(int32_t applicantId) {
    if (!currentCell_) return;
    screen::setVisible(menu_, false);
    Widget* apply = screen::child(currentCell_, "apply");
    if (!apply) return;
    apply->setVisible(true);
    apply->setTag(applicantId);
    for (const char* name : {"accept", "refuse"}) {
        Widget* button = screen::child(apply, name);
        if (!button) continue;
        button->setTag(applicantId);
        const bool accept = std::string(name) == "accept";
        onTouchEnded(button, [this, button, accept] {
            screen::Held hold(this);
            callScriptWithInt(accept ? "GuildManage.approvalJoin" : "GuildManage.refuseJoin", button->getTag());
            // The button sits in the apply block and that in the list item, so the cell is two
            // parents up.
            Widget* cell = button->getParent() ? dynamic_cast<Widget*>(button->getParent()->getParent()) : nullptr;
            if (cell && guildList_) {
                // Comes after the script call, since the button and its tag go with the cell.
                forgetCell(cell);
                guildList_->removeItemWidget(cell, true);
            }
        });
    }
}

void ChatState::updateTimes() {
    const int64_t now = programSeconds();
    for (XListView* list : {campList_, guildList_}) {
        if (!list) continue;
        for (Widget* item : list->getItems()) {
            Widget* time = screen::child(item, "time");
            if (!time) continue;
            // Up to and including 60 s, and when the tag lies ahead of the clock and the age is
            // negative, the text is TID_TIME_SOON; from 61 s on the time span is written out.
            const int64_t age = now - time->getTag();
            if (age <= 60) {
                setWidgetText(time, translatedText("TID_TIME_SOON"));
            } else {
                // The format is a translated text, perhaps downloaded: its slot is checked.
                setWidgetText(time, screen::format("TID_TIME_FRONT", {formatTimeSpan(static_cast<int>(age))}, 128));
            }
        }
    }
}

// Opens the message's menu on a tap, and tells a tap from a scroll by how far the cell itself
// moved between press and release.
void ChatState::onCellTouched(Widget* cell, int type) {
    if (type == static_cast<int>(ChatTouch::BEGAN)) {
        // A press while the menu is open closes it. On the same message pressedCell_ is cleared
        // too, so that the release does not open it again; on another message it stays set and the
        // release opens the menu there.
        if (menu_ && menu_->isVisible()) {
            menu_->setVisible(false);
            if (pressedCell_ == cell) pressedCell_ = nullptr;
        } else {
            pressedCell_ = cell;
        }
        touchStartY_ = chatWorldY(cell, 0);
        return;
    }
    if (type != static_cast<int>(ChatTouch::ENDED)) return;
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    const float scale = view ? (view->getScaleX() + view->getScaleY()) / 2.0f : 1.0f;
    const int dpi = wren::Device::getDPI();
    // Measured in inches, so the limit feels alike on different screens: 30 points at scale 2 are
    // 60 pixels, at 320 dpi about 0.19 inches. A dpi of 0 or less counts as 160.
    const float moved = std::fabs(chatWorldY(cell, 0) - touchStartY_) * scale / static_cast<float>(dpi > 0 ? dpi : 160);
    if (moved > kScrollInches) return;
    const int32_t senderId = chatTagOf(screen::child(cell, "PlayerName"));
    // In the guild channel the menu offers no guild button, and kChatNoGuild makes showMenu() hide
    // it.
    const int32_t guildId = channel_ == 0 ? chatTagOf(screen::child(cell, "guildName")) : kChatNoGuild;
    const float y = chatWorldY(cell, cell->getContentSize().height / 2);
    if (pressedCell_) showMenu(senderId, guildId, y);
    pressedCell_ = cell;
}

void ChatState::showMenu(int32_t senderId, int32_t guildId, float y) {
    if (!menu_) return;
    menu_->setVisible(true);
    for (const char* name : {"moreinfo", "vistor", "refuse", "inform"}) {
        if (Widget* button = screen::child(menu_, name)) button->setTag(senderId);
    }
    Widget* guild = screen::child(menu_, "guild");
    if (guild) guild->setTag(guildId);
    screen::setVisible(guild, guildId > kChatNoGuild);
    screen::setVisible(screen::child(menu_, "bg_guild"), guildId > kChatNoGuild);
    const float h = guild ? guild->getContentSize().height : 0.0f;
    const float gy = guild ? guild->getPositionY() : 0.0f;
    Widget* cursor = screen::child(menu_, "cursor");
    static const char* const kBlockParts[] = {"refuse", "bg_refuse", "inform", "bg_inform"};
    // The guild channel has no refusing or reporting, so the menu is short and goes one row above
    // the message's middle.
    if (channel_ == 1) {
        for (const char* name : kBlockParts) screen::setVisible(screen::child(menu_, name), false);
        if (cursor) cursor->setPositionY(0);
        menu_->setPositionY(y + h);
        return;
    }
    for (const char* name : kBlockParts) screen::setVisible(screen::child(menu_, name), true);
    // With the guild button at 100 and rows of 40, refuse goes to 60 and inform to 20. Without a
    // guild they move up a row, to 100 and 60, to close the gap.
    const float refuseY = guildId >= 2 ? gy - h : gy;
    for (const char* name : {"refuse", "bg_refuse"}) {
        if (Widget* part = screen::child(menu_, name)) part->setPositionY(refuseY);
    }
    for (const char* name : {"inform", "bg_inform"}) {
        if (Widget* part = screen::child(menu_, name)) part->setPositionY(refuseY - h);
    }
    // With rows of 40, a message at 300 puts the menu at 400. One at 100 is too near the lower
    // edge, as three rows need 120, so the menu goes to a fixed 200 instead.
    if (3 * h > y) {
        if (cursor) cursor->setPositionY(-3 * h);
        menu_->setPositionY(5 * h);
    } else {
        if (cursor) cursor->setPositionY(gy);
        menu_->setPositionY(y + 2.5f * h);
    }
}

// Starts over after each removal, because the indexes have shifted and forgetCell() may have
// reached the scripts. Ends with a pass that finds nothing more from this sender.
void ChatState::blockSender(int32_t senderId) {
    if (!campList_) return;
    for (bool removed = true; removed;) {
        removed = false;
        const auto& items = campList_->getItems();
        for (size_t i = 0; i < items.size(); ++i) {
            if (chatTagOf(screen::child(items[i], "PlayerName")) != senderId) continue;
            forgetCell(items[i]);
            campList_->removeItem(static_cast<int>(i), true);
            removed = true;
            break;
        }
    }
}

void ChatState::onVideoTouched(int32_t videoId) {
    screen::Held hold(this);
    callScriptWithInt("Chat.playVideo", videoId);
}

// Everything past the first test handles a script that answered but started no replay: the player
// is taken back to the home. If the replay started or the script call failed, nothing is done
// here.
void ChatState::onReplayReady() {
    bool started = false;
    if (!callScriptForBool("MailMgr.replayVideo", started) || started) return;
    GameController& controller = GameController::instance();
    // The old routes and scene are cleared before the home is rebuilt, and the curtain opens last,
    // when HomeState has been asked for.
    controller.routeController().cleanUp();
    controller.leaveScene();
    controller.setGameMode(0);
    callScriptFunction("LuaEntry.buildHomeload");
    callScriptFunction("TroopMgr.restoreSoliders");
    if (AppGame* app = AppGame::instance()) app->translateState("HomeState", true);
    WaittingState* curtain = WaittingState::instance();
    curtain->notifyLoaded();
    curtain->runWeaponAction(WaittingState::kOpening);
}

// ---- troop donation ----

void ChatState::onChatReceivedTroopRequest(int32_t requesterId, int32_t filled, int32_t capacity,
                                           int32_t givenByPlayer, bool update) {
    // Remembers whose donation is open, -1 for none, before anything below can close it and clear
    // assistanceTarget_.
    const int32_t openFor = assistance_ && assistance_->isVisible() && assistanceTarget_ ? assistanceTarget_->getTag()
                                                                                          : -1;
    // Finds the message that holds this player's request. A hidden support block belongs to a
    // message of another kind, so its tag is not compared.
    auto requestOf = [this, requesterId]() -> Widget* {
        if (!guildList_) return nullptr;
        for (Widget* item : guildList_->getItems()) {
            Widget* support = screen::child(item, "support");
            if (support && support->isVisible() && support->getTag() == requesterId) return item;
        }
        return nullptr;
    };
    Widget* support = nullptr;
    if (update) {
        if (Widget* item = requestOf()) {
            // A filled request needs no more donors, so its message goes, and a donation open on
            // it is submitted first.
            if (filled >= capacity) {
                if (openFor == requesterId) closeAssistance();
                forgetCell(item);
                guildList_->removeItemWidget(item, false);
                return;
            }
            support = screen::child(item, "support");
        }
    } else {
        // A new request replaces the older one by the same player, so the list doesn't show both.
        // The cell now being filled in is spared.
        if (Widget* older = requestOf(); older && older != currentCell_) {
            forgetCell(older);
            guildList_->removeItemWidget(older, false);
        }
        support = screen::child(currentCell_, "support");
        if (support) support->setTag(requesterId);
        if (!support) return;
    }
    // The counts below are about to be overwritten, so a donation open on this request is ended
    // and submitted first.
    if (openFor == requesterId) closeAssistance();
    if (!support) {
        kestrel::Logger::instance()->warn("ChatState", "support node is not find!");
        return;
    }
    support->setVisible(true);
    if (Widget* percent = screen::child(support, "percent")) {
        setWidgetText(percent, chatFillText(filled, capacity));
        // Packs both numbers into one tag: 7 of 20 is 720. onDonationCellTouched() unpacks it with
        // % 100 and / 100, so the capacity has to stay below 100.
        percent->setTag(capacity + filled * 100);
    }
    if (Widget* loading = screen::child(support, "loading")) {
        // A capacity of 0 fills nothing rather than dividing by it.
        chatSetPercent(loading, capacity > 0 ? static_cast<int>(filled * 100.0 / capacity) : 0);
        // How much the player has already given, read by onDonateTouched() as the starting count.
        loading->setTag(givenByPlayer);
    }
    if (Widget* button = screen::child(support, "btn")) {
        // Requester 0 is the player, who gets no button on an own request; at kMaxGiven the limit
        // is used up.
        if (requesterId == 0 || givenByPlayer >= kMaxGiven) {
            button->setVisible(false);
        } else {
            button->setTag(requesterId);
            onTouchEnded(button, [this, button] { onDonateTouched(button); });
        }
    }
}

void ChatState::onDonateTouched(Widget* button) {
    if (!assistance_) return;
    screen::Held hold(this);
    Widget* support = dynamic_cast<Widget*>(button->getParent());
    const int32_t given = chatTagOf(screen::child(support, "loading"));
    const float height = assistance_->getContentSize().height;
    // With a panel 200 high, a button at 300 puts it at 180. A button at 200 would give 80, less
    // than half the height, so the panel goes above the button instead, to 380.
    float y = chatWorldY(button, -0.6f * height);
    if (y < height / 2) y = chatWorldY(button, 0.9f * height);
    screen::setVisible(screen::find(root(), "assistanceCover"), true);
    assistance_->setPositionY(y);
    assistanceTarget_ = support;
    // Starts the donation on the script's side; the touches on the cells add to it and
    // closeAssistance() submits it.
    callScriptWithInt("GuildManage.beginReinforceSoldier", button->getTag());
    screen::setVisible(menu_, false);
    openAssistance(given);
}

// First greys out the cells, then has visitSoldier() report through onReceiveSoldier(), which
// brings back the troops the player has. The cells are built once per layout.
void ChatState::openAssistance(int32_t given) {
    if (assistance_->getTag() == 0) buildDonationCells();
    for (const auto& [type, cell] : donationCells_) {
        screen::setVisible(screen::child(cell, "level"), false);
        screen::setVisible(screen::child(cell, "num"), false);
        cell->setTouchEnabled(false);
        grayWidget(cell);
    }
    if (Widget* count = screen::child(assistance_, "num")) {
        count->setTag(given);
        // The 5 is plain text, here and in onDonationCellTouched(); the limit itself is tested
        // against kMaxGiven.
        setWidgetText(count, std::to_string(given) + " / 5");
    }
    assistance_->setVisible(true);
    TroopVisitor::visitSoldier(this);
}

void ChatState::buildDonationCells() {
    Widget* army = screen::child(assistance_, "army");
    if (!army) return;
    army->setVisible(false);
    assistance_->setTag(1);
    const wren::Vec2 origin = army->getPosition();
    const wren::Size size = army->getContentSize();
    DataCenter* shared = GameWorld::instance().shareDataCenter();
    if (!shared) return;
    int i = 0;
    for (const auto& [key, stores] : shared->troopTable()) {
        for (const ObjectStore& store : stores) {
            Widget* cell = army->clone();
            if (!cell) continue;
            cell->setVisible(true);
            cell->setName(kChatCloneName);
            assistance_->addChild(cell, kChatDonationZOrder);
            // Two rows, the first of four: with a cell 50 wide the step is 60, so index 5 stands
            // at origin.x + 60 in the second row. Indexes from 8 on extend the second row to the
            // right.
            const float x = origin.x + static_cast<float>(i < 4 ? i : i - 4) * size.width * 1.2f;
            const float y = i < 4 ? origin.y : origin.y - size.height * 1.2f;
            cell->setPosition(wren::Vec2(x, y));
            onTouchEnded(cell, [this, cell] { onDonationCellTouched(cell); });
            // The tag is the cell's index in donationCells_, so adding to that vector and counting
            // i up must stay together. A failed clone skips both.
            cell->setTag(i);
            if (auto* image = dynamic_cast<wren::ui::ImageView*>(cell)) {
                SceneIconMan::instance()->setWidgetIcon(image, store.id, 0);
            }
            donationCells_.emplace_back(store.id, cell);
            ++i;
        }
    }
}

// Levels arrive counted from 0 and are shown from 1. A type reported with no troops stays grey,
// and one without a cell is ignored.
void ChatState::onReceiveSoldier(uint32_t type, int32_t level, int32_t count) {
    if (count <= 0) return;
    for (const auto& [cellType, cell] : donationCells_) {
        if (cellType != type) continue;
        if (Widget* label = screen::child(cell, "level")) {
            setWidgetText(label, std::to_string(level + 1));
            label->setVisible(true);
        }
        if (Widget* number = screen::child(cell, "num")) {
            setWidgetText(number, timesText(count));
            number->setVisible(true);
            number->setTag(count);
        }
        cell->setTouchEnabled(true);
        normalWidget(cell);
        return;
    }
}

void ChatState::onDonationCellTouched(Widget* cell) {
    const int index = cell->getTag();
    if (!assistanceTarget_ || index < 0 || index >= static_cast<int>(donationCells_.size())) return;
    screen::Held hold(this);
    const uint32_t type = donationCells_[static_cast<size_t>(index)].first;
    DataCenter* data = GameWorld::instance().dateCenter();
    const int32_t housing = data ? record::toInt(data->data(type), DataKeys::HousingSpace, 0) : 0;
    Widget* percent = screen::child(assistanceTarget_, "percent");
    const int32_t tag = chatTagOf(percent);
    // With tag 720 and a troop that needs 5 places, capacity is 20 and filled becomes 12.
    const int32_t capacity = tag % 100;
    const int32_t filled = tag / 100 + housing;
    // Refuses before a tag, a count or the script has changed, so nothing needs undoing.
    if (capacity < filled) {
        screen::refusalTip(translatedText("TID_ZENGYUANMAN"));
        return;
    }
    if (percent) {
        percent->setTag(filled * 100 + capacity);
        setWidgetText(percent, chatFillText(filled, capacity));
    }
    if (Widget* loading = screen::child(assistanceTarget_, "loading")) {
        chatSetPercent(loading, capacity > 0 ? filled * 100 / capacity : 0);
        loading->setTag(loading->getTag() + 1);
    }
    if (Widget* number = screen::child(cell, "num")) {
        const int32_t n = number->getTag();
        number->setTag(n - 1);
        setWidgetText(number, timesText(n - 1));
        if (n <= 1) {
            grayWidget(cell);
            cell->setTouchEnabled(false);
        }
    }
    cell->stopAllActions();
    // ScaleBy works from the current scale, so a pulse cut short has to be reset, or quick taps
    // would make the cell grow.
    cell->setScale(1.0f);
    auto* pulse = wren::ScaleBy::create(0.1f, 1.2f, 1.2f);
    cell->runAction(wren::Sequence::createWithTwoActions(pulse, pulse->reverse()));
    Widget* count = screen::child(assistance_, "num");
    const int32_t m = chatTagOf(count) + 1;
    if (count) {
        count->setTag(m);
        setWidgetText(count, std::to_string(m) + " / 5");
    }
    callScriptWith("GuildManage.addReinforceSoldier", 1, [type](kestrel::ScriptSystem& s) {
        s.pushUInt(type);
    });
    // The limit ends the donation. The button is hidden before closeAssistance(), which clears
    // assistanceTarget_.
    if (m >= kMaxGiven) {
        for (const auto& [cellType, donation] : donationCells_) {
            donation->setTouchEnabled(false);
            grayWidget(donation);
        }
        screen::setVisible(screen::child(assistanceTarget_, "btn"), false);
        closeAssistance();
    }
}

// The cover, the limit, sliding the panel out and losing the message all end a donation here. The
// target is cleared before the script runs, so that a callback from it finds no donation open.
void ChatState::closeAssistance() {
    screen::Held hold(this);
    assistanceTarget_ = nullptr;
    screen::setVisible(assistance_, false);
    screen::setVisible(screen::find(root(), "assistanceCover"), false);
    callScriptFunction("GuildManage.submitReinforce");
}
