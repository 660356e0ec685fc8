/*
 * Shows a list of daily rewards that a script describes cell by cell, and lets the player collect
 * one. Opening finds the list and the cell template, then runs the script loader, which calls back
 * into loadListCell for each day. A press on a claimable button goes to claim, which remembers the
 * button and calls the script; the outcome comes back separately as a user event and is shown on
 * that remembered button. The selected cell and the pressed button are bare pointers into the
 * layout, so closing clears them.
 */
#include "src/state/popups/LoginReward.h"

#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/state/home/HomeState.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/Tips.h"
#include "src/ui/WidgetText.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

const wren::Color3B kClaimGrey(166, 166, 166);
// White is the neutral tint: it gives the button its own colours back after the grey.
const wren::Color3B kClaimWhite(255, 255, 255);

// Accepts null because the first highlight has no earlier cell to reset.
void setRewardCellFrame(wren::ui::Widget* cell, const char* frame) {
    if (!cell) return;
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(cell->getChildWidgetByName("bg_cell"))) {
        image->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
    }
}

// Blocks further presses as well as dimming; the caption is left to the caller.
void greyRewardClaim(wren::ui::Widget* button) {
    button->setTouchEnabled(false);
    button->setColor(kClaimGrey);
}

}  // namespace

LoginReward::LoginReward(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

// Only a popup destroyed while open still has its listeners to remove; closeState has done it
// otherwise.
LoginReward::~LoginReward() {
    if (open_) {
        kestrel::Kestrel::removeUserEventListener(this);
        KeyBackController::instance()->removeListener(this);
    }
}

wren::ui::Widget* LoginReward::find(const char* widgetName) const {
    return root() ? wren::ui::findWidgetByName(root(), widgetName) : nullptr;
}

// The default stands if the script gives no answer.
bool LoginReward::isValid() {
    bool valid = false;
    callScriptForBool("LoginReward.isVaild", valid);
    return valid;
}

bool LoginReward::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    list_ = dynamic_cast<wren::ui::ListView*>(find("list"));
    cellTemplate_ = find("cell");
    if (cellTemplate_) cellTemplate_->setVisible(false);
    // The loader calls loadListCell on this object, so the list and template are set before it.
    // The reference covers a script that closes the popup meanwhile.
    retain();
    loadLoginRewardList(this);
    release();
    // The scripts may have closed the screen.
    if (!root()) return false;
    if (list_) {
        list_->addTargetEventListener(this, static_cast<wren::ui::ListView::SEL_ListViewEvent>(&LoginReward::onListEvent));
    }
    setLabelOrTitle(find("title"), translatedText("TID_LOGIN_REWARD"));
    setLabelOrTitle(find("label_content"), translatedText("TID_LOGIN_DAY"));
    if (wren::ui::Widget* close = find("close")) {
        close->addTouchEventListener([this](wren::Ref*, TouchType type) {
            if (type == TouchType::ENDED && owner()) owner()->closeState(this);
        });
    }
    // Registered only after the loader has left the screen open, so a popup closed by its script
    // has nothing to unregister.
    kestrel::Kestrel::addUserEventListener(this);
    KeyBackController::instance()->addListener(this);
    open_ = true;
    return true;
}

// State 1 gives a button that can be pressed, 2 a greyed one already collected; with other values
// the button keeps the template's visibility. Without a template the texts go into the root layout
// itself, which is then not appended to the list.
void LoginReward::loadListCell(int32_t day, const char* icon, int32_t amount, int32_t state) {
    wren::ui::Widget* cell = cellTemplate_ ? cellTemplate_->clone() : nullptr;
    wren::ui::Widget* top = cell ? cell : root();
    if (!top) return;
    if (cell) {
        cell->setName("clone");
        cell->setVisible(true);
    }
    // The day is part of the text's id: day 3 looks up "TID_CONSECUTIVE_DAY3", so each day needs
    // its own text.
    setLabelOrTitle(wren::ui::findWidgetByName(top, "day"), translatedText(formatChecked("TID_CONSECUTIVE_DAY%d", {day})));
    // The amount's text comes with the downloadable language texts: only a format that
    // takes one number is filled.
    setLabelOrTitle(wren::ui::findWidgetByName(top, "desc"), formatChecked(translatedText("TID_X"), {amount}));
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(wren::ui::findWidgetByName(top, "icon"))) {
        image->loadTexture(icon ? icon : "", wren::ui::Widget::TextureResType::PLIST);
    }
    if (wren::ui::Widget* reward = wren::ui::findWidgetByName(top, "reward")) {
        setLabelOrTitle(reward, translatedText("TID_ACHIEVEMENT_ACCEPT"));
        if (state == 1) {
            reward->setVisible(true);
            reward->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
                if (type != TouchType::ENDED) return;
                retain();
                claim(static_cast<wren::ui::Widget*>(sender));
                release();
            });
        } else if (state == 2) {
            // A day already collected says so, as its button does just after the claim.
            setLabelOrTitle(reward, translatedText("TID_LOGIN_HAD"));
            reward->setVisible(true);
            greyRewardClaim(reward);
        }
    }
    if (cell && list_) list_->pushBackItem(cell);
}

void LoginReward::onListEvent(wren::Ref*, wren::ui::ListView::EventType type) {
    if (type != wren::ui::ListView::EventType::SELECTION_ENDED || !list_) return;
    highlight(list_->getItem(list_->getCurSelectedIndex()));
}

// Only one cell carries the selected frame: the old one is reset before the new one is marked.
// Null or the same cell again changes nothing.
void LoginReward::highlight(wren::ui::Widget* cell) {
    if (!cell || cell == selectedCell_) return;
    setRewardCellFrame(selectedCell_, kCellFrame);
    setRewardCellFrame(cell, kSelectedCellFrame);
    selectedCell_ = cell;
}

// Greys the button before the script is asked, so a second press cannot claim twice while the
// answer is pending. The button's parent is taken as its cell; a parent that is no widget
// highlights nothing.
void LoginReward::claim(wren::ui::Widget* button) {
    greyRewardClaim(button);
    highlight(dynamic_cast<wren::ui::Widget*>(button->getParent()));
    // Stored before the script call, so a result that arrives during the call already finds its
    // button.
    rewardButton_ = button;
    callScriptFunction("LoginReward.get");
}

bool LoginReward::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kResultEvent) return false;
    // The result is consumed even if no button was pressed since opening, as there is nothing to
    // show it on.
    if (!rewardButton_) return true;
    // 0 is a success and 1 a reward already collected, and both leave the button grey. Anything
    // else is a failure and makes it pressable again for another try.
    switch (event->m_data.m_user.m_u1) {
    case 1:
        Tips::instance()->addTips(translatedText("TID_LOGIN_HAD").c_str(), true);
        greyRewardClaim(rewardButton_);
        break;
    case 0:
        Tips::instance()->addTips(translatedText("TID_ACCEPT_RESOUCE_SUCCESS").c_str(), false);
        setLabelOrTitle(rewardButton_, translatedText("TID_LOGIN_HAD"));
        greyRewardClaim(rewardButton_);
        // The home screen's badge counted the reward collected.
        if (HomeState* home = HomeState::find()) home->updateLoginRewardBadge();
        break;
    default:
        rewardButton_->setTouchEnabled(true);
        rewardButton_->setColor(kClaimWhite);
        Tips::instance()->addTips(translatedText("TID_LOGIN_FAIL").c_str(), true);
        break;
    }
    return true;
}

void LoginReward::onKeyBack() {
    if (owner()) owner()->closeState(this);
}

void LoginReward::closeState(State_Action) {
    // The next opening builds new cells, and highlight would otherwise reset the frame of one that
    // is gone.
    selectedCell_ = nullptr;
    // The button lives in the layout that goes now.
    rewardButton_ = nullptr;
    list_ = nullptr;
    cellTemplate_ = nullptr;
    if (open_) {
        open_ = false;
        KeyBackController::instance()->removeListener(this);
        kestrel::Kestrel::removeUserEventListener(this);
    }
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}
