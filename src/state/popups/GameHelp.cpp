/*
 * Shows a scrolling list of questions and answers with a button for writing to support. Opening
 * finds the widgets, hides the row template and calls "GameHelp.visit" with this object;
 * onReceiveGameHelp turns each question and answer pair into a copy of the template, made taller
 * for wrapped text. The support button takes one text from the scripts, splits it into the parts
 * of a mail and opens the mail editor. The widget pointers are borrowed from the layout and valid
 * only between opening and closing.
 */
#include "src/state/popups/GameHelp.h"

#include "Kestrel/src/os/MailInferface.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/ui/Tips.h"
#include "src/ui/WidgetText.h"
#include "wren/platform/MailComposer.h"
#include "wren/ui/Button.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

// Puts the text into the label and wraps it at `lineWidth`: the extra height its
// further lines take (0 for one line).
float wrapHelpText(wren::ui::Text* label, const std::string& text, float lineWidth) {
    // The text is measured before a text area is set, so the width is that of the unwrapped line.
    // With a line width of 300, a text 650 wide and 20 high gives 650 / 300 + 1 = 3 lines: the
    // area becomes 300 by 60 and 40 is returned. A line width of 0, used when the row has no
    // "Image_Line", turns wrapping off.
    label->setString(text);
    const wren::Size size = label->getContentSize();
    if (lineWidth <= 0) return 0;
    // Exactly one line width is two lines: the wrap needs room at the end.
    const int lines = static_cast<int>(size.width / lineWidth + 1);
    if (lines <= 1) return 0;
    const float lineHeight = size.height;
    label->setTextAreaSize(wren::Size(lineWidth, lineHeight * static_cast<float>(lines)));
    return lineHeight * static_cast<float>(lines - 1);
}

}  // namespace

GameHelp::GameHelp(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

GameHelp::~GameHelp() {
    if (open_) KeyBackController::instance()->removeListener(this);
    // Done whether or not the screen is open, because openState hands this object to the scripts.
    kestrel::forgetScriptOwnership(this);
}

wren::ui::Widget* GameHelp::find(const char* widgetName) const {
    return root() ? wren::ui::findWidgetByName(root(), widgetName) : nullptr;
}

// Splits at the first two '&' only: "Help&desk&Hi&bye" gives the subject "Help", the recipient
// "desk" and the body "Hi&bye". Without any '&' the whole text is the subject, and parts that are
// not there stay empty.
GameHelp::SupportMail GameHelp::splitSupportMail(const std::string& text) {
    SupportMail mail;
    const size_t first = text.find('&');
    mail.subject = text.substr(0, first);
    if (first == std::string::npos) return mail;
    const size_t second = text.find('&', first + 1);
    mail.recipient = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos) mail.body = text.substr(second + 1);
    return mail;
}

bool GameHelp::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    contactPanel_ = find("Image_Email_Bg");
    helpPanel_ = find("Image_Help_Bg");
    cellTemplate_ = helpPanel_ ? helpPanel_->getChildWidgetByName("Panel_Cell") : nullptr;
    helpList_ = helpPanel_ ? dynamic_cast<wren::ui::ListView*>(helpPanel_->getChildWidgetByName("List_Help")) : nullptr;
    if (helpList_) {
        // The scroll view's own registration is named explicitly, and the cast gives the member
        // function the type it takes. It feeds onScroll, which switches the arrows.
        helpList_->wren::ui::ScrollView::addTargetEventListener(
            this, static_cast<wren::ui::ScrollView::SEL_ScrollViewEvent>(&GameHelp::onScroll));
    }
    for (wren::ui::Widget* hidden : {contactPanel_, cellTemplate_}) {
        if (!hidden) continue;
        hidden->setVisible(false);
        hidden->setTouchEnabled(false);
    }
    setLabelOrTitle(find("Button_Email"), translatedText("TID_CALL_US"));
    setLabelOrTitle(find("Label_Help"), translatedText("TID_HELP"));
    if (contactPanel_) {
        setLabelOrTitle(contactPanel_->getChildWidgetByName("QQ"), translatedText("TID_HELP_QQ"));
        setLabelOrTitle(contactPanel_->getChildWidgetByName("phone"), translatedText("TID_HELP_PHONE"));
        setLabelOrTitle(contactPanel_->getChildWidgetByName("Mail"), translatedText("TID_HELP_EMAIL"));
    }
    // Registered before the scripts run, the reverse of an order that would leave open_ unset
    // during the visit: if they close the screen there, closeState finds open_ true and takes it
    // off the back-key stack. The list and the template must also be found by then, as rows are
    // dropped without them.
    KeyBackController::instance()->addListener(this);
    open_ = true;
    retain();
    callScriptWithObject("GameHelp.visit", "GameHelp", this);
    release();
    // The scripts may have closed the screen.
    if (!root()) return false;

    // Wires a widget to act when a touch ends on it, and skips a widget the layout lacks. The
    // handlers capture nothing and get the screen as an argument, so they fit a plain function
    // pointer. The reference around the call is needed because a handler can close the screen.
    auto onEnd = [this](const char* widgetName, void (*handler)(GameHelp*)) {
        wren::ui::Widget* widget = find(widgetName);
        if (!widget) return;
        widget->addTouchEventListener([this, handler](wren::Ref*, TouchType type) {
            if (type != TouchType::ENDED) return;
            retain();
            handler(this);
            release();
        });
    };
    onEnd("Button_Back", [](GameHelp*) { KeyBackController::instance()->back(); });
    onEnd("Button_Email", [](GameHelp* self) { self->writeToSupport(); });
    onEnd("Button_Exit", [](GameHelp*) { KeyBackController::instance()->popToBottom(); });
    onEnd("GameHelpPanel", [](GameHelp*) { KeyBackController::instance()->popToBottom(); });
    onEnd("List_Help", [](GameHelp* self) {
        if (self->contactPanel_) self->contactPanel_->setVisible(false);
    });
    return true;
}

// Builds one row from two text ids. The row is sized completely before it joins the list, so the
// list receives it with its final height.
void GameHelp::onReceiveGameHelp(uint32_t question, uint32_t answer) {
    if (!cellTemplate_ || !helpList_) return;
    wren::ui::Widget* cell = cellTemplate_->clone();
    if (!cell) return;
    wren::ui::Widget* line = cell->getChildWidgetByName("Image_Line");
    const float lineWidth = line ? line->getContentSize().width : 0.0f;
    auto* questionLabel = dynamic_cast<wren::ui::Text*>(cell->getChildWidgetByName("Label_Question"));
    auto* answerLabel = dynamic_cast<wren::ui::Text*>(cell->getChildWidgetByName("Label_Answer"));
    auto grow = [cell](float extra) {
        const wren::Size size = cell->getContentSize();
        cell->setContentSize(wren::Size(size.width, size.height + extra));
    };
    // Extra question lines only make the row taller; unlike those of the answer, they move no
    // label.
    if (questionLabel) grow(wrapHelpText(questionLabel, kestrel::Kestrel::text(question), lineWidth));
    if (answerLabel) {
        const float extra = wrapHelpText(answerLabel, kestrel::Kestrel::text(answer), lineWidth);
        if (extra > 0) {
            grow(extra);
            // Positions count from the bottom of the row, so the height gained by the answer has
            // to lift both labels. An answer of 3 lines, each 20 high, adds 40 to the row and
            // moves the question and the answer up by 40.
            for (wren::ui::Text* label : {questionLabel, answerLabel}) {
                if (label) label->setPosition(label->getPosition() + wren::Vec2(0, extra));
            }
        }
    }
    // The template was hidden in openState, so its copy has to be shown here.
    cell->setVisible(true);
    cell->setEnabled(true);
    helpList_->pushBackItem(cell);
}

// The arrows tell where there is more to read: both while scrolling, no up arrow at the top, no
// down arrow at the bottom. Other events leave them as they are.
void GameHelp::onScroll(wren::Ref*, wren::ui::ScrollView::EventType type) {
    wren::ui::Widget* up = helpPanel_ ? helpPanel_->getChildWidgetByName("Image_Up") : nullptr;
    wren::ui::Widget* down = helpPanel_ ? helpPanel_->getChildWidgetByName("Image_Down") : nullptr;
    auto show = [up, down](bool upShown, bool downShown) {
        if (up) up->setVisible(upShown);
        if (down) down->setVisible(downShown);
    };
    switch (type) {
    case wren::ui::ScrollView::EventType::SCROLLING: show(true, true); break;
    case wren::ui::ScrollView::EventType::BOUNCED_TOP: show(false, true); break;
    case wren::ui::ScrollView::EventType::BOUNCED_BOTTOM: show(true, false); break;
    default: break;
    }
}

void GameHelp::writeToSupport() {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("DataConfig.mail")) return;
    scripts.call(0, 1);
    // The result has to be taken before endCall finishes the script call.
    const std::string text = scripts.popString();
    scripts.endCall();
    if (text.empty()) return;
    // Without a mail editor the device can send from, the player is told so in the game,
    // in the player's language (this desktop's stand-in for the device's alert shows
    // nothing).
    if (!wren::MailComposer::isAvailable() || !wren::MailComposer::canSendMail()) {
        Tips::instance()->addTips(translatedText("TID_NOT_IN_THIS_BUILD").c_str(), true);
        return;
    }
    const SupportMail mail = splitSupportMail(text);
    kestrel::MailInferface::open(mail.subject, mail.recipient, mail.body, nullptr);
}

void GameHelp::onKeyBack() {
    // The rows are removed before the close, because closeState clears helpList_.
    if (helpList_) helpList_->removeAllItems();
    if (AppGame* app = owner()) app->closeState(this);
}

void GameHelp::closeState(State_Action) {
    if (AppGame* app = owner()) app->setBackgroundActive(true);
    if (open_) {
        open_ = false;
        KeyBackController::instance()->removeListener(this);
    }
    // The widgets go with the layout. With the pointers null, a late onReceiveGameHelp returns at
    // once and a late onScroll changes nothing.
    contactPanel_ = helpPanel_ = cellTemplate_ = nullptr;
    helpList_ = nullptr;
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}
