/*
 * Puts one question at a time in front of the player and reports the answer through a callback.
 * show opens the state, makes one panel visible, fills it and stores the callback; a button press
 * then goes through answer or straight to startClose, whose animation ends in closed, and closed
 * makes the call and closes the state. kind_ doubles as a lock: kChoosing means an answer is
 * already taken. The show serial ties a running close to its own question, so a newer question is
 * not closed or answered by it.
 */
#include "src/state/shell/XMessageBox.h"

#include <ctime>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/platform/Clock.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

XMessageBox* s_messageBox = nullptr;

const char* const kPanels[] = {"okCancel", "gems", "energy", "battleResult"};

// Kinds 0, 1 and 2 share "okCancel", as does a value outside the list; arrangeButtons then tells
// them apart.
const char* panelOfKind(int32_t kind) {
    switch (kind) {
    case XMessageBox::kGems: return "gems";
    case XMessageBox::kEnergy: return "energy";
    case XMessageBox::kBattleResult: return "battleResult";
    default: return "okCancel";
    }
}

std::string translated(const char* key) { return kestrel::Kestrel::text(kestrel::HashString(key)); }

void setChildText(wren::ui::Widget* panel, const char* child, const std::string& text) {
    if (panel) setWidgetText(panel->getChildWidgetByName(child), text);
}

// A question without a title shows no empty title line; the next one with a title
// shows it again.
void setTitle(wren::ui::Widget* panel, const std::string& title) {
    wren::ui::Widget* label = panel ? panel->getChildWidgetByName("title") : nullptr;
    if (!label) return;
    setWidgetText(label, title);
    label->setVisible(!title.empty());
}

// The hour (0 to 23) of the device's local time now.
int localHour() {
    wren::TimeValue now;
    // A clock that can't be read counts as hour 0, so the energy script is still asked, as if it
    // were midnight.
    if (!wren::getClock()->now(now)) return 0;
    const std::time_t seconds = static_cast<std::time_t>(now.seconds);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    return local.tm_hour;
}

}  // namespace

XMessageBox* XMessageBox::instance() { return s_messageBox; }

XMessageBox::XMessageBox(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {
    // A box constructed later takes the place of an earlier one, which is why the destructor
    // clears the pointer only when it still names this box.
    s_messageBox = this;
}

XMessageBox::~XMessageBox() {
    KeyBackController::instance()->removeListener(this);
    // Releases a target still held when the box is destroyed with its question open.
    setCallback(nullptr, nullptr);
    if (s_messageBox == this) s_messageBox = nullptr;
}

wren::ui::Widget* XMessageBox::find(const char* widgetName) const {
    return wren::ui::findWidgetByName(root(), widgetName);
}

// Sets the button texts and notes where the layout put OK and Cancel. The positions must be read
// here, before arrangeButtons moves a button, because it restores both from these values at each
// plain question.
bool XMessageBox::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    wireButtons();
    wren::ui::Widget* okCancel = find("okCancel");
    // The search stays inside the "okCancel" panel where there is one, so a button of the same
    // name in another panel can't be picked by mistake.
    wren::ui::Widget* titled = okCancel ? okCancel : root();
    wren::ui::Widget* ok = wren::ui::findWidgetByName(titled, "btn_ok");
    wren::ui::Widget* cancel = wren::ui::findWidgetByName(titled, "btn_cancel");
    if (ok) {
        setWidgetText(ok, translated("TID_BTN_OK"));
        okPosition_ = ok->getPosition();
    }
    if (cancel) {
        setWidgetText(cancel, translated("TID_BTN_CANCEL"));
        cancelPosition_ = cancel->getPosition();
    }
    energyOk_ = find("btn_energy_sure");
    if (energyOk_) setWidgetText(energyOk_, translated("TID_BTN_OK"));
    if (wren::ui::Widget* resultOk = find("btn_result_sure")) setWidgetText(resultOk, translated("TID_BTN_OK"));
    for (const char* close : {"btn_energy_close", "btn_result_close"}) {
        if (wren::ui::Widget* button = find(close)) setWidgetText(button, translated("TID_BTN_CLOSE"));
    }
    return true;
}

void XMessageBox::wireButtons() {
    // The box stays alive while a handler runs: an answer may close it.
    auto wire = [this](const char* widgetName, void (XMessageBox::*handler)()) {
        wren::ui::Widget* widget = find(widgetName);
        if (!widget) return;
        widget->addTouchEventListener([this, handler](wren::Ref*, TouchType type) {
            if (type != TouchType::ENDED || !handler) return;
            retain();
            (this->*handler)();
            release();
        });
    };
    // Goes past answer, so result_ keeps the kResultNone that show stored and the callback learns
    // that nothing was chosen.
    wire("btn_close", &XMessageBox::startClose);
    // With no handler the cover's listener does nothing: a tap beside the panel neither answers
    // nor closes.
    wire("mainCover", nullptr);
    struct Answer {
        const char* widgetName;
        int32_t result;
    };
    // The OK and Cancel buttons of the different panels give the same results, so a caller needn't
    // know which panel was shown.
    static const Answer kAnswers[] = {
        {"btn_ok", kResultOk},         {"btn_energy_sure", kResultOk},      {"btn_result_sure", kResultOk},
        {"btn_cancel", kResultCancel}, {"btn_energy_close", kResultCancel}, {"btn_result_close", kResultCancel},
        {"btn_buyGems", kResultBuyGems},
    };
    for (const Answer& a : kAnswers) {
        wren::ui::Widget* widget = find(a.widgetName);
        if (!widget) continue;
        const int32_t result = a.result;
        widget->addTouchEventListener([this, result](wren::Ref*, TouchType type) {
            if (type != TouchType::ENDED) return;
            retain();
            answer(result);
            release();
        });
    }
}

void XMessageBox::closeState(State_Action action) {
    KeyBackController::instance()->removeListener(this);
    // Both point into the layout, so they are dropped before the base class closes it; fillEnergy
    // and show test them again after calling scripts.
    panel_ = nullptr;
    energyOk_ = nullptr;
    // Closed without an answer (a reconnect, a shutdown): nobody is told.
    setCallback(nullptr, nullptr);
    BaseAppState::closeState(action);
}

void XMessageBox::setCallback(wren::Ref* target, Callback callback) {
    // The new target is retained before the old one is released. If the same object is passed
    // again and the box holds its last reference, the other order would destroy it in between.
    if (target) target->retain();
    wren::Ref* old = target_;
    target_ = target;
    callback_ = callback;
    if (old) old->release();
}

void XMessageBox::show(int32_t kind, const std::string& title, const std::string& content, wren::Ref* target,
                       Callback callback, uint32_t cost) {
    // Opening comes first, since the panels can be found only once the layout is there.
    if (AppGame* app = owner()) app->openState(name().c_str(), STATE_ACTION_NONE);
    // A close asked for by an earlier question no longer applies.
    markShown();
    // A question closed without a choice must not report the result of the one before.
    result_ = kResultNone;
    setCallback(target, callback);
    // Also stops a close animation still running from the previous question, along with its
    // pending call to closed.
    if (panel_) panel_->stopAllActions();
    if (!root()) return;
    // The question is the window opened last: the back key closes it first.
    KeyBackController::instance()->addListener(this);

    const char* wanted = panelOfKind(kind);
    for (const char* panelName : kPanels) {
        // This compares addresses, not text. Should two equal literals have different addresses,
        // the wanted panel is hidden here too, and the setVisible(true) after the loop brings it
        // back, so that step must stay behind the loop.
        if (panelName == wanted) continue;
        if (wren::ui::Widget* other = find(panelName)) other->setVisible(false);
    }
    panel_ = find(wanted);
    if (panel_) {
        panel_->setVisible(true);
        panel_->setEnabled(true);
    }
    fillPanel(kind, title, content, cost);
    // Tested again because a script called by fillEnergy may have closed the box, which sets
    // panel_ to null.
    if (panel_) {
        // An animation stopped halfway leaves the panel at a scale between 1.0 and 1.2, and
        // ScaleBy multiplies what it finds. From 1.0 the bounce goes to 1.2 and its reverse
        // returns to 1.0, 0.2 seconds in all.
        panel_->setScale(1.0f);
        auto* bounce = wren::ScaleBy::create(kBounceSeconds, kBounceScale, kBounceScale);
        panel_->runAction(wren::Sequence::create(bounce, bounce->reverse(), nullptr));
        // The fade of an earlier close leaves the panel at opacity 0, and the same panel is used
        // again.
        panel_->setOpacity(255);
    }
    // Lifts the lock left by an earlier answer: until kind_ differs from kChoosing, answer and
    // onKeyBack ignore input.
    kind_ = kind;
}

void XMessageBox::fillPanel(int32_t kind, const std::string& title, const std::string& content, uint32_t cost) {
    switch (kind) {
    case kBattleResult:
        setTitle(panel_, title);
        // On this panel the caller's text goes to "content1", because "content" holds a fixed
        // line.
        setChildText(panel_, "content1", content);
        setChildText(panel_, "content", translated("TID_DEAR_LRADER"));
        break;
    // The energy panel has its own fixed texts and takes only the title from the caller; content
    // and cost are not used.
    case kEnergy: fillEnergy(title); break;
    case kGems:
        setTitle(panel_, title);
        setChildText(panel_, "content", content);
        setWidgetText(find("costNum"), timesText(cost));
        break;
    default: {
        wren::ui::Widget* clone = wren::ui::findWidgetByName(panel_ ? panel_ : root(), "btn_clone");
        if (clone) {
            clone->addTouchEventListener([this](wren::Ref*, TouchType type) {
                if (type != TouchType::ENDED) return;
                retain();
                startClose();
                release();
            });
        }
        setTitle(panel_, title);
        setChildText(panel_, "content", content);
        arrangeButtons(kind);
        break;
    }
    }
}

void XMessageBox::fillEnergy(const std::string& title) {
    setTitle(panel_, title);
    setChildText(panel_, "content", translated("TID_MESSAGE_WARRIOR"));
    setChildText(panel_, "content1", translated("TID_MESSAGE_HAVE_ENERGY"));
    setChildText(panel_, "content2", translated("TID_MESSAGE_TIME_ENERGY"));
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // Without the script function this stays 0 and the panel reads "X 0".
    int32_t most = 0;
    if (scripts.getFunction("Energy.getEveryMax")) {
        scripts.call(0, 1);
        most = scripts.popInt();
        scripts.endCall();
    }
    setChildText(panel_, "energyNum", "X " + std::to_string(most));
    // The button stays grey and untouchable unless the script says yes for the local hour; at
    // 13:45 it is asked about 13.
    bool allowed = false;
    if (scripts.getFunction("Energy.isShowPow")) {
        scripts.pushInt(localHour());
        scripts.call(1, 1);
        allowed = scripts.popBool();
        scripts.endCall();
    }
    // The script may have closed the box meanwhile.
    if (!energyOk_ || !root()) return;
    if (allowed) {
        normalWidget(energyOk_);
    } else {
        grayWidget(energyOk_);
    }
    energyOk_->setTouchEnabled(allowed);
}

// kOk hides Cancel and centres OK under the content, kCancel does the reverse, and other kinds
// keep both buttons. Only x changes: with OK laid out at x 100 and the content at 200, kOk moves
// OK to 200, and a later kOkCancel puts it back at 100.
void XMessageBox::arrangeButtons(int32_t kind) {
    wren::ui::Widget* ok = panel_ ? panel_->getChildWidgetByName("btn_ok") : nullptr;
    wren::ui::Widget* cancel = panel_ ? panel_->getChildWidgetByName("btn_cancel") : nullptr;
    wren::ui::Widget* content = panel_ ? panel_->getChildWidgetByName("content") : nullptr;
    // An earlier question of another kind may have moved or hidden one of them.
    if (ok) {
        ok->setVisible(true);
        ok->setPosition(okPosition_);
    }
    if (cancel) {
        cancel->setVisible(true);
        cancel->setPosition(cancelPosition_);
    }
    wren::ui::Widget* hidden = kind == kOk ? cancel : kind == kCancel ? ok : nullptr;
    wren::ui::Widget* centred = kind == kOk ? ok : kind == kCancel ? cancel : nullptr;
    if (hidden) hidden->setVisible(false);
    if (centred && content) centred->setPositionX(content->getPositionX());
}

void XMessageBox::answer(int32_t result) {
    // Further presses during the close animation are dropped here, so the first result stands.
    if (kind_ == kChoosing) return;
    kind_ = kChoosing;
    result_ = result;
    startClose();
}

void XMessageBox::onKeyBack() {
    // An answer already given closes the box on its own.
    if (kind_ == kChoosing || !root()) return;
    retain();
    startClose();
    release();
}

void XMessageBox::startClose() {
    // closed compares this with the serial of that moment to see whether its question is still the
    // one shown.
    closingShow_ = showSerial();
    if (!panel_) {
        closed();
        return;
    }
    panel_->setScale(1.0f);
    panel_->stopAllActions();
    // The two sequences run side by side: the bounce takes 0.1 + 0.1 seconds and the fade 0.2, so
    // closed runs as both finish.
    auto* bounce = wren::ScaleBy::create(kBounceSeconds, kBounceScale, kBounceScale);
    // The call holds the box until it has run.
    panel_->runAction(wren::Spawn::create(
        wren::Sequence::create(bounce, bounce->reverse(), nullptr),
        wren::Sequence::create(wren::FadeOut::create(kFadeSeconds),
                               wren::CallFunc::create(this, static_cast<wren::SEL_CallFunc>(&XMessageBox::closed)),
                               nullptr),
        nullptr));
}

void XMessageBox::closed() {
    const uint32_t shown = closingShow_;
    // Another question came while this one was closing: it is not answered by this.
    if (shown != showSerial()) return;
    setRootTouchEnabled(true);
    // Taken off the box first: the callback may ask a new question, with a callback
    // of its own.
    wren::Ref* target = target_;
    const Callback callback = callback_;
    // The box's reference passes to the local pointer, so nothing is released here; the release
    // after the call balances the retain in setCallback.
    target_ = nullptr;
    callback_ = nullptr;
    if (target) {
        // Results 0 to 2 pass through; a value outside that range is reported as kResultNone (3).
        const int32_t result = result_ >= kResultOk && result_ <= kResultBuyGems ? result_ : kResultNone;
        if (callback) (target->*callback)(result);
        target->release();
    }
    // A question asked from the callback stays: this close belongs to the one answered.
    if (AppGame* app = owner()) app->closeState(this, shown);
}
