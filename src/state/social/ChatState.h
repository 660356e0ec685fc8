#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/script/visitors/TroopVisitor.h"
#include "src/script/visitors/social/ChatVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "wren/math/Geometry.h"
#include "wren/text/IMEDelegate.h"
#include "wren/ui/TextField.h"

class XListView;
namespace wren {
class Touch;
}  // namespace wren
namespace wren::ui {
class Widget;
}  // namespace wren::ui

// The chat: a panel below the bottom edge of the home screen and the world map that
// slides up over them, with the camp channel and the guild channel. The scripts keep the
// messages; the screen asks for new ones and shows each as a cell cloned from a hidden
// template, its values in the cell's texts and tags. Guild members answer troop
// requests from here with the donation panel.
class ChatState : public BaseAppState,
                  public kestrel::UserEventListener,
                  public ChatVisitor,
                  public TroopVisitor,
                  public kestrel::ITimerCallBack,
                  public wren::IMEDelegate {
public:
    static constexpr int32_t kRefreshEvent = 9;
    static constexpr int32_t kVideoReadyEvent = 44;
    static constexpr uint64_t kRefreshPeriodMs = 20000;
    static constexpr int kMaxItems = 50;
    static constexpr int32_t kCampKind = 100;
    static constexpr int32_t kBattleKind = 1;
    static constexpr int32_t kMaxGiven = 5;
    static constexpr float kSlideInSeconds = 0.15f;
    static constexpr float kSlideOutSeconds = 0.35f;
    // How far above the keyboard the input line stays.
    static constexpr float kAboveKeyboard = 30.0f;
    // A touch whose cell moved farther than this (inches) was a scroll of the list.
    static constexpr float kScrollInches = 0.04375f;

    ChatState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~ChatState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    void onChatReceivedUser(int32_t cellTag, int32_t senderId, int32_t post, const char* name) override;
    void onChatReceivedGuild(int32_t ignored, int32_t guildId, int32_t guildIcon, const char* guildName) override;
    void onChatReceivedWords(int32_t senderId, int32_t kind, const char* text, double timeMs) override;
    void onChatReceivedBattleVideo(int32_t videoId, int32_t result, const char* name, const char* guildName,
                                   int32_t guildIcon, int32_t percent, int32_t ignored, int32_t ring) override;
    void onChatReceivedTroopRequest(int32_t requesterId, int32_t filled, int32_t capacity, int32_t givenByPlayer,
                                    bool update) override;
    void onChatInform(const char* text) override;
    void onChatReceiveGuildApply(int32_t applicantId) override;

    void keyboardWillShow(wren::KeyboardNotificationInfo&) override {}
    void keyboardDidShow(wren::KeyboardNotificationInfo& info) override;
    void keyboardWillHide(wren::KeyboardNotificationInfo& info) override;
    void keyboardDidHide(wren::KeyboardNotificationInfo&) override {}

    bool onUserEvent(kestrel::XEvent* event) override;
    bool onTimer(uint64_t milliseconds) override;

    void onReceiveSoldier(uint32_t type, int32_t level, int32_t count) override;

    // The home screen folds its side panels away (true) or brings them back (false):
    // the tab shrinks and stops taking touches while they are away.
    static void setChatCursorShown(bool shown);
    // After a change of language, when the chat is open.
    static void refreshChatTexts();

    // Asks the scripts for new messages of both channels (the guild's only in a guild).
    void refreshLists(bool first, bool again);
    // The ages of every entry against the client's server time.
    void updateTimes();
    void clearInput();
    void slidePanelTo(const wren::Vec2& target);
    void slidePanelOut();
    void startListening();
    void selectCampChannel(bool touched);
    void selectGuildChannel();
    void sendMessage();
    void closeAssistance();

    bool isPanelOpen() const;
    int channel() const { return channel_; }
    bool inGuild() const { return inGuild_; }
    int unreadCount() const { return unreadCount_; }
    XListView* campList() const { return campList_; }
    XListView* guildList() const { return guildList_; }
    wren::ui::Widget* panel() const { return chatPanel_; }
    wren::ui::Widget* menu() const { return menu_; }
    wren::ui::Widget* assistance() const { return assistance_; }
    wren::ui::Widget* assistanceTarget() const { return assistanceTarget_; }
    const std::vector<std::pair<uint32_t, wren::ui::Widget*>>& donationCells() const { return donationCells_; }

private:
    void refreshTexts();
    void toggleCursor();
    void onCellTouched(wren::ui::Widget* cell, int type);
    void showMenu(int32_t senderId, int32_t guildId, float y);
    void blockSender(int32_t senderId);
    void onDonateTouched(wren::ui::Widget* button);
    void openAssistance(int32_t given);
    void buildDonationCells();
    void onDonationCellTouched(wren::ui::Widget* cell);
    void onVideoTouched(int32_t videoId);
    void onReplayReady();
    void onInputChanged();
    void onTextFieldEvent(wren::Ref* sender, wren::ui::TextField::EventType type);
    // An entry leaves a list: the donation panel serving its request closes first.
    void forgetCell(wren::ui::Widget* cell);
    void setSidePanelsHidden(bool hidden);
    void setImeListening(bool listening);
    static ChatState* active();

    wren::ui::Widget* chatPanel_ = nullptr;
    wren::ui::Widget* sendText_ = nullptr;
    // The message field's distance from its clip's edges, as the layout places it.
    float inputMargin_ = 0.0f;
    wren::ui::Widget* currentCell_ = nullptr;
    XListView* campList_ = nullptr;
    XListView* guildList_ = nullptr;
    wren::ui::Widget* campItemTemplate_ = nullptr;
    wren::ui::Widget* guildItemTemplate_ = nullptr;
    wren::ui::Widget* assistance_ = nullptr;
    wren::ui::Widget* assistanceTarget_ = nullptr;
    wren::ui::Widget* menu_ = nullptr;
    wren::ui::Widget* pressedCell_ = nullptr;
    wren::ui::Widget* cursor_ = nullptr;
    wren::ui::Widget* msgTip_ = nullptr;
    float touchStartY_ = 0.0f;
    std::vector<std::pair<uint32_t, wren::ui::Widget*>> donationCells_;
    int channel_ = 0;
    int32_t currentKind_ = kCampKind;
    bool inGuild_ = false;
    bool guildListStale_ = true;
    bool firstRefresh_ = true;
    int unreadCount_ = 0;
    bool listening_ = false;
    bool timing_ = false;
    bool imeListening_ = true;
};
