/*
 * Shows the achievement list as rows cloned from two hidden templates in the layout and filled
 * from script data. Opening the screen asks the scripts for the list; a load event then parks the
 * current rows as spares and runs a visit, which calls back once per entry to take a spare or a
 * new clone, fill it and add it to the list. Parked rows carry an extra reference until they are
 * taken or dropped, so parking, reuse and dropping must stay balanced. Button taps go back to the
 * scripts, with the achievement's id or the VIP level kept in the button's tag.
 */
#include "src/state/player/AchievementState.h"

#include <algorithm>
#include <limits>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/fight/BattleCenter.h"
#include "src/script/ScriptCall.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/TextureController.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/TextBMFont.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using wren::ui::Widget;

constexpr const char* kCloneName = "cloneCell";

}  // namespace

AchievementState::AchievementState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

// Repeats the part of closeState that matters for a screen destroyed while open: the controller
// must not keep a pointer to it, and parked rows would leak without their release.
AchievementState::~AchievementState() {
    KeyBackController::instance()->removeListener(this);
    dropSpareRows();
}

// Gives back the one reference keepRows took on each parked row. The vectors are emptied too, so
// calling this again does nothing.
void AchievementState::dropSpareRows() {
    for (std::vector<Widget*>* spares : {&spareRows_, &spareVipRows_}) {
        for (Widget* row : *spares) row->release();
        spares->clear();
    }
}

void AchievementState::keepRows() {
    if (!list_) return;
    for (Widget* row : list_->getItems()) {
        // Retained before removeAllItems, which drops the list's own reference and could otherwise
        // destroy the row. The VIP button tells the two kinds of row apart, as each kind can only
        // be refilled by its own callback.
        row->retain();
        (row->getChildWidgetByName("btn_vip_accept") ? spareVipRows_ : spareRows_).push_back(row);
    }
    list_->removeAllItems();
    // Taken from the back: the first row shown comes back first, for the same entry
    // as a rule, whose texts then stay as they are.
    std::reverse(spareRows_.begin(), spareRows_.end());
    std::reverse(spareVipRows_.begin(), spareVipRows_.end());
}

// A spare comes back with its old texts and visibility, unlike a fresh clone, so the caller has to
// overwrite or reset whatever the new entry does not set.
Widget* AchievementState::takeRow(std::vector<Widget*>& spares, Widget* model) {
    if (spares.empty()) {
        Widget* row = model->clone();
        row->setName(kCloneName);
        return row;
    }
    // The reference taken by keepRows leaves the vector with the row and is handed to the
    // autorelease pool. The caller must add the row to the list before the pool drains, or the row
    // is destroyed.
    Widget* row = spares.back();
    spares.pop_back();
    // Back to the list's hold alone once it is added.
    row->autorelease();
    return row;
}

bool AchievementState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    Widget* layout = root();
    for (const char* name : {"exit", "main_cover"}) {
        onTouchEnded(wren::ui::findWidgetByName(layout, name), [this] { requestClose(); });
    }
    // Goes through the key-back controller, where this screen registers below, instead of calling
    // requestClose directly.
    onTouchEnded(wren::ui::findWidgetByName(layout, "return"), [] { KeyBackController::instance()->back(); });
    cellTemplate_ = wren::ui::findWidgetByName(layout, "cell");
    vipCellTemplate_ = wren::ui::findWidgetByName(layout, "vip_cell");
    // The templates stay hidden in the layout and serve only as models, which is why each row is
    // shown explicitly after it is filled.
    showWidget(cellTemplate_, false);
    showWidget(vipCellTemplate_, false);
    list_ = dynamic_cast<wren::ui::ListView*>(wren::ui::findWidgetByName(layout, "list"));
    pendingButton_ = nullptr;
    // Rows of an earlier opening were cloned from that opening's templates.
    dropSpareRows();

    // Fixed texts are set on the templates before any row is cloned, so rows need no translation
    // of their own for them.
    setWidgetText(childWidget(cellTemplate_, "btn_accept"), translatedText("TID_ACHIEVEMENT_ACCEPT"));
    setWidgetText(wren::ui::findWidgetByName(layout, "title"), translatedText("TID_ACHIEVEMENT"));
    setWidgetText(childWidget(vipCellTemplate_, "label_shiled"), translatedText("TID_SHILEDEX"));
    setWidgetText(childWidget(vipCellTemplate_, "btn_vip_accept"), translatedText("TID_ACHIEVEMENT_ACCEPT"));
    setWidgetText(wren::ui::findWidgetByName(vipCellTemplate_, "Label_package"), translatedText("TID_GIFT_PACKAGE"));

    setListening(true);
    KeyBackController::instance()->addListener(this);
    // Hidden until the load event has filled the list, so the player does not see an empty window.
    showWidget(wren::ui::findWidgetByName(layout, "window"), false);
    callScriptWithInt("Achievement.getAchievementList", 0);
    return true;
}

// The given action is ignored: this screen slides out however it was closed.
void AchievementState::closeState(State_Action) {
    setListening(false);
    KeyBackController::instance()->removeListener(this);
    pendingButton_ = nullptr;
    dropSpareRows();
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}

void AchievementState::requestClose() { owner()->closeState(this); }

bool AchievementState::onUserEvent(kestrel::XEvent* event) {
    // Other events are left to other handlers. A load event that arrives while the screen is
    // inactive is reported as handled but changes nothing.
    if (event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kLoadAchievementsEvent) return false;
    if (!isActive()) return true;
    keepRows();
    pendingButton_ = nullptr;
    // The scripts may close the screen from inside the visit: it is held for it.
    retain();
    AchievementVisitor::visit(this, true, false);
    // Checked again because the visit may have closed the screen.
    if (isActive()) showWidget(wren::ui::findWidgetByName(root(), "window"), true);
    // May drop the last reference, so no member may be used after it.
    release();
    return true;
}

void AchievementState::onReceiveAchievement(uint32_t id, const char* name, const char* condition, int32_t stars,
                                            int32_t current, int32_t target, int32_t rewarded, int32_t awardA,
                                            int32_t awardB) {
    if (!isActive() || !cellTemplate_ || !list_) return;
    Widget* row = takeRow(spareRows_, cellTemplate_);
    // A row shown before takes back from its template what this entry leaves as the
    // template has it: the name when none comes, the progress text while a reward
    // waits, the stars of none earned.
    const bool keepsName = !name || !*name;
    const bool keepsSchedule = stars > rewarded;
    // Each pair names a part and whether fillRow will leave it alone for this entry. Only those
    // parts are reset here; the others are written by fillRow, so this loop has to run first.
    for (const auto& [part, kept] : {std::pair{"name", keepsName}, std::pair{"schedule", keepsSchedule},
                                     std::pair{"BitmapLabel_starts", stars == 0}}) {
        Widget* model = childWidget(cellTemplate_, part);
        Widget* shown = childWidget(row, part);
        if (!kept || !model || !shown) continue;
        shown->setVisible(model->isVisible());
        if (auto* glyphs = dynamic_cast<wren::ui::TextBMFont*>(shown)) {
            // The static cast relies on the row being a clone of this template, so that the same
            // part has the same type in both.
            glyphs->setString(static_cast<wren::ui::TextBMFont*>(model)->getString());
        } else {
            setWidgetText(shown, widgetText(model));
        }
    }
    fillRow(row, id, name, condition, stars, current, target, rewarded, awardA, awardB);
    showWidget(row, true);
    list_->pushBackItem(row);
}

void AchievementState::onUpdateAchievement(uint32_t id, const char* condition, int32_t stars, int32_t current,
                                           int32_t target, int32_t rewarded, int32_t awardA, int32_t awardB) {
    if (!isActive() || !list_) return;
    for (Widget* row : list_->getItems()) {
        // The tag holds the id as an int; casting it back to unsigned lets ids above the int range
        // match too. An id with no row is ignored.
        if (static_cast<uint32_t>(row->getTag()) != id) continue;
        // The empty name makes fillRow keep the name already shown.
        fillRow(row, id, "", condition, stars, current, target, rewarded, awardA, awardB);
        return;
    }
}

// Compares stars earned with stars already rewarded. With 2 earned and 1 rewarded, the collect
// button shows and the award and bar are hidden. With 1 and 1, the button is hidden and progress
// to the next star shows with its award. With 3 and 3, only the finished stamp remains of these.
// Each visibility is set both ways because the row may have shown another entry.
void AchievementState::fillRow(Widget* row, uint32_t id, const char* name, const char* condition, int32_t stars,
                               int32_t current, int32_t target, int32_t rewarded, int32_t awardA, int32_t awardB) {
    row->setTag(static_cast<int>(id));
    if (name && *name) setWidgetText(childWidget(row, "name"), name);
    setWidgetText(childWidget(row, "condition"), condition ? condition : "");
    Widget* stamp = childWidget(row, "Achieve_finish");
    if (stamp) stamp->setVisible(false);

    Widget* button = childWidget(row, "btn_accept");
    if (rewarded >= 3 && stars >= 3) {
        if (stamp) {
            if (owner()->getAppLanguange() == kStampLanguage) loadFrame(stamp, "have_Achievement_china.png");
            stamp->setVisible(true);
        }
        showWidget(button, false);
    } else if (stars > rewarded) {
        if (button) {
            showWidget(button, true);
            button->setTag(static_cast<int>(id));
            onTouchEnded(button, [this, button] { collect(button); });
        }
    } else {
        showWidget(button, false);
    }

    if (stars <= rewarded) {
        if (Widget* schedule = childWidget(row, "schedule")) {
            schedule->setVisible(rewarded < 3);
            if (rewarded < 3) setWidgetText(schedule, std::to_string(current) + "/" + std::to_string(target));
        }
    }

    Widget* award = childWidget(row, "award");
    const bool awardShown = award && rewarded <= 2 && stars <= rewarded;
    if (award) award->setVisible(awardShown);
    if (Widget* back = childWidget(row, "award_bg")) back->setVisible(awardShown);
    // The reward text is translated and may be downloaded: its slots are checked.
    if (awardShown) setWidgetText(award, formatChecked(translatedText("TID_ACHIEVEMENT_AWARD"), {awardA, awardB}));

    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(childWidget(row, "loading"))) {
        const bool barShown = !(rewarded < stars || rewarded > 2);
        bar->setVisible(barShown);
        if (Widget* back = childWidget(row, "bg_loading")) back->setVisible(barShown);
        // A target of 0 or less counts as reached.
        if (barShown) bar->setPercent(target > 0 ? static_cast<float>(current * 100.0 / target) : 100.0f);
    }
    if (stars != 0) {
        if (auto* glyphs = dynamic_cast<wren::ui::TextBMFont*>(childWidget(row, "BitmapLabel_starts"))) {
            glyphs->setString(starGlyphText(stars));
        }
    }
}

bool AchievementState::refusedForDefence() {
    BattleCenter* battle = GameWorld::instance().battleCenter();
    // Without a battle centre there is no defence to wait for, so the action is allowed.
    if (!battle || !battle->isWaitDefense()) return false;
    Tips::instance()->addTips(translatedText("TID_FIGHT").c_str(), true);
    return true;
}

// Touch is turned off while the request is under way, so that a second tap does not send it again.
// The button is remembered for onReceiveUpdateState, which turns touch back on.
void AchievementState::collect(Widget* button) {
    if (refusedForDefence()) return;
    pendingButton_ = button;
    button->setTouchEnabled(false);
    callScriptWithInt("Achievement.getReward", button->getTag());
}

void AchievementState::onReceiveUpdateState() {
    if (pendingButton_) pendingButton_->setTouchEnabled(true);
}

void AchievementState::onReceiveVipAchievement(int32_t vipLevel, bool, int32_t shieldHours, uint32_t crystal,
                                               uint32_t magicspring) {
    if (!isActive() || !vipCellTemplate_ || !list_) return;
    Widget* row = takeRow(spareVipRows_, vipCellTemplate_);
    Widget* shield = childWidget(row, "shiled_num");
    if (shieldHours < 1) {
        setWidgetText(shield, translatedText("TID_NOTHING"));
    } else {
        // Hours from the scripts, kept within the seconds a span can count.
        const int64_t seconds = std::min<int64_t>(int64_t{shieldHours} * 3600, std::numeric_limits<int>::max());
        setWidgetText(shield, formatTimeSpan(static_cast<int>(seconds)));
    }
    setWidgetText(childWidget(row, "crystal"), uintToString(crystal));
    setWidgetText(childWidget(row, "magicspring"), uintToString(magicspring));
    if (Widget* button = childWidget(row, "btn_vip_accept")) {
        button->setEnabled(true);
        // A level of 0 or less is stored as -1, which vipGift reads as a player without VIP.
        button->setTag(vipLevel > 0 ? vipLevel : -1);
        onTouchEnded(button, [this, button] { vipGift(button); });
    }
    // The shield line appears from level 2 upwards; at level 1 its text is set but stays hidden.
    for (Widget* line : {shield, childWidget(row, "label_shiled")}) {
        if (line) line->setVisible(vipLevel > 1);
    }
    // Levels below 2 use the icon of level 2.
    loadFrame(childWidget(row, "Image_vip_lv"), TextureController::instance()->getVipIcon(std::max(vipLevel, 2)));
    showWidget(row, true);
    // Inserted at the front, so the gift row ends up above the achievements already added,
    // whatever the order of the callbacks.
    list_->insertItem(row, 0);
}

// A player without VIP is offered the VIP view through a message box, and no reward is requested.
// Otherwise the script is called without the level, which serves here only for this check.
void AchievementState::vipGift(Widget* button) {
    if (refusedForDefence()) return;
    if (button->getTag() < 1) {
        if (XMessageBox* box = XMessageBox::instance()) {
            box->show(XMessageBox::kOkCancel, "", translatedText("TID_IS_VIP"), this, &AchievementState::onVipAnswer);
        }
        return;
    }
    callScriptFunction("Achievement.getVipReward");
}

// Any answer other than OK leaves the player on this screen.
void AchievementState::onVipAnswer(int32_t result) {
    if (result == XMessageBox::kResultOk) PlayerInfoState::openVipView();
}
