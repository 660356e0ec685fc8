/*
 * Shows one popup in two forms, a dialog with buttons or a cover for busy requests, with
 * dialogForm_ choosing the form and busyCount_ counting the requests. openDialog and openNetBusy
 * set the form first, then show opens the screen and updateView applies the form to its widgets. A
 * button runs its script function through onButton, and finishButton then closes the popup or,
 * with requests open, hides only the notice window. The widget pointers are valid only between
 * openState and closeState.
 */
#include "src/state/shell/SystemPromptState.h"

#include "Kestrel/src/common/Kestrel.h"
#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

constexpr int kTouchEnded = static_cast<int>(TouchType::ENDED);

}  // namespace

bool SystemPromptState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    wren::ui::Layout* layout = root();
    noticeWindow_ = wren::ui::findWidgetByName(layout, "NoticeMenuWindow");
    busyWidget_ = wren::ui::findWidgetByName(layout, "netLoading");
    layout->setEnabled(true);
    // Touches on the prompt reach nothing behind it.
    layout->setTouchEnabled(true);
    layout->addTouchEventListener([](wren::Ref*, TouchType) {});
    KeyBackController::instance()->addListener(this);
    return true;
}

void SystemPromptState::closeState(State_Action action) {
    noticeWindow_ = nullptr;
    busyWidget_ = nullptr;
    KeyBackController::instance()->removeListener(this);
    BaseAppState::closeState(action);
    // Called last, so the script finds the prompt closed and its widget pointers cleared.
    callScriptFunction("TaskCenter.MessageTips");
}

void SystemPromptState::show(int zOrder) {
    if (AppGame* app = owner()) app->openState(name().c_str(), STATE_ACTION_NONE);
    if (root()) root()->setLocalZOrder(zOrder);
    // A close asked for before now belonged to what showed before.
    markShown();
}

void SystemPromptState::openDialog(const std::string& sureCallback, const std::string& closeCallback,
                                   bool closeVisible) {
    dialogForm_ = true;
    SystemPrompt::openDialog(sureCallback, closeCallback, closeVisible);
    // Stored before show and updateView, because the close button may not exist until show has
    // opened the layout.
    closeVisible_ = closeVisible;
    show(kDialogZOrder);
    updateView();
    if (noticeWindow_) {
        // The pop scales relative to the present size. Without the reset, a dialog opened while
        // the last pop stood at 1.1 would swell to 1.32 and settle at 1.1 instead of 1.
        noticeWindow_->stopAllActions();
        noticeWindow_->setScale(1.0f);
        auto* pop = wren::ScaleBy::create(kPopSeconds, kPopScale, kPopScale);
        noticeWindow_->runAction(wren::Sequence::create(pop, pop->reverse(), nullptr));
    }
    kestrel::Kestrel::showActivityIndicator(false);
    // A dialog drops the open busy requests. A closePrompt that still arrives for one takes the
    // count to -1, which is put back to 0, and the dialog stays.
    busyCount_ = 0;
}

void SystemPromptState::openNetBusy() {
    // Only the first request changes the screen. After two requests, the first closePrompt leaves
    // 1 and returns; the second reaches 0 and closes the popup.
    if (++busyCount_ > 1) return;
    dialogForm_ = false;
    show(kBusyZOrder);
    updateView();
    // updateView has just shown this widget for the busy form; it is hidden again because the
    // platform's indicator takes its place.
    if (busyWidget_) busyWidget_->setVisible(false);
    kestrel::Kestrel::showActivityIndicator(true);
}

void SystemPromptState::closePrompt() {
    if (--busyCount_ > 0) return;
    busyCount_ = 0;
    kestrel::Kestrel::showActivityIndicator(false);
    if (busyWidget_ && busyWidget_->isVisible()) busyWidget_->setVisible(false);
    if (dialogForm_) return;
    if (AppGame* app = owner()) app->closeState(this);
}

void SystemPromptState::updateView() {
    // Both widgets are needed; without them the close button's visibility is left alone too.
    if (!noticeWindow_ || !busyWidget_) return;
    noticeWindow_->setVisible(dialogForm_);
    busyWidget_->setVisible(!dialogForm_);
    if (dialogForm_) {
        if (wren::ui::Widget* sure = rootChild("sure")) {
            sure->addTouchEventListener([this](wren::Ref*, TouchType type) { onSureTouched(static_cast<int>(type)); });
        }
        if (wren::ui::Widget* close = rootChild("close")) {
            close->addTouchEventListener(
                [this](wren::Ref*, TouchType type) { onCloseTouched(static_cast<int>(type)); });
        }
    }
    setCloseVisible(closeVisible_);
}

void SystemPromptState::onSureTouched(int touchType) { onButton(touchType, &SystemPrompt::callSure); }

void SystemPromptState::onCloseTouched(int touchType) { onButton(touchType, &SystemPrompt::callClose); }

void SystemPromptState::onButton(int touchType, bool (SystemPrompt::*callScript)()) {
    // A touch reports several phases; acting on the end alone gives one script call for each
    // press.
    if (touchType != kTouchEnded) return;
    // The function may close the prompt and open it again: the prompt stays alive for
    // the call, and its close applies to the dialog that was touched.
    retain();
    const uint32_t shown = showSerial();
    if ((this->*callScript)()) finishButton(shown);
    release();
}

void SystemPromptState::finishButton(uint32_t shown) {
    // The script function may have called openNetBusy, for example to send a request. The count is
    // then 1 and the popup must stay as the cover, so only the notice window goes.
    if (busyCount_ < 1) {
        if (AppGame* app = owner()) app->closeState(this, shown);
    } else if (noticeWindow_) {
        noticeWindow_->setVisible(false);
    }
}

void SystemPromptState::onKeyBack() { onCloseTouched(kTouchEnded); }

wren::ui::Widget* SystemPromptState::rootChild(const char* widgetName) const {
    return wren::ui::findWidgetByName(root(), widgetName);
}

wren::ui::Widget* SystemPromptState::noticeChild(const char* widgetName) const {
    return wren::ui::findWidgetByName(noticeWindow_, widgetName);
}

// Hiding the title leaves its old text in place.
void SystemPromptState::setTitle(const std::string& text, bool visible) {
    auto* title = dynamic_cast<wren::ui::Text*>(noticeChild("title"));
    if (!title) return;
    if (visible) title->setString(text);
    title->setVisible(visible);
}

void SystemPromptState::setContent(const std::string& text) {
    auto* content = dynamic_cast<wren::ui::Text*>(noticeChild("content"));
    if (!content) return;
    content->setString(text);
    content->setVisible(true);
}

// The values go straight into the widgets and are not stored, so this has no effect before the
// prompt is open.
void SystemPromptState::setSureText(const std::string& number, const std::string& icon) {
    if (!noticeWindow_) return;
    auto* resNum = dynamic_cast<wren::ui::Text*>(rootChild("resNum"));
    if (!resNum) return;
    resNum->setString(number);
    resNum->setVisible(true);
    auto* resIcon = dynamic_cast<wren::ui::ImageView*>(rootChild("resicon"));
    if (!resIcon) return;
    if (!icon.empty()) {
        resIcon->loadTexture(icon, wren::ui::Widget::TextureResType::PLIST);
        resIcon->setVisible(true);
    } else {
        resIcon->setVisible(false);
        if (wren::Node* parent = resNum->getParent()) {
            const wren::Size size = parent->getContentSize();
            // Without an icon the number takes the middle of its parent: 200 by 60 puts it at
            // (100, 30).
            resNum->setPosition(wren::Vec2(size.width / 2.0f, size.height / 2.0f));
        }
    }
}

// closeVisible_ is not changed here, so the next updateView applies the value last given to
// openDialog.
void SystemPromptState::setCloseVisible(bool visible) {
    wren::ui::Widget* close = rootChild("close");
    if (!close) return;
    close->setVisible(visible);
    close->setTouchEnabled(visible);
}
