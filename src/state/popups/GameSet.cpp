/*
 * Runs a settings popup: it finds its widgets by name in the loaded layout, lets scripts push
 * language and account entries into it, and hands the player's choices to the sound controller and
 * the app. Opening wires buttons and texts, registers for events, then runs two script visitors;
 * these fill languages_ and append blank rows, which fillLanguageRows joins by index afterwards. A
 * chosen language passes through the message box and the waiting overlay before the app gets it.
 * Widget pointers hold from one opening to the next close, and the code around them copes with
 * null.
 */
#include "src/state/popups/GameSet.h"

#include <cstdio>

#include "Kestrel/src/script/LuaSupport.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/ui/WidgetText.h"
#include "src/world/sound/SoundController.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/Text.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

// A null parent gives null, so lookups can be nested: a missing panel simply makes the widgets
// below it missing too.
wren::ui::Widget* settingsChildOf(wren::ui::Widget* parent, const char* name) {
    return parent ? parent->getChildWidgetByName(name) : nullptr;
}

// Visibility and enabling change together, so that a hidden panel does not stay enabled while
// nobody sees it.
void showSettingsWidget(wren::ui::Widget* widget, bool shown) {
    if (!widget) return;
    widget->setVisible(shown);
    widget->setEnabled(shown);
}

// The false set here is the answer whenever the script call does not store one.
bool settingsBindingDone() {
    bool bound = false;
    callScriptForBool("UserAccout.checkBinded", bound);
    return bound;
}

// A null widget, or one that is no Button, fails the cast and keeps its look.
void setSettingsButtonFrame(wren::ui::Widget* widget, const std::string& frame) {
    if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) {
        button->loadTextureNormal(frame, wren::ui::Widget::TextureResType::PLIST);
    }
}

}  // namespace

GameSet::GameSet(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

// Covers a popup destroyed while still open. closeState clears open_ when it unregisters, so the
// listeners are not removed a second time here.
GameSet::~GameSet() {
    if (open_) {
        kestrel::Kestrel::removeUserEventListener(this);
        KeyBackController::instance()->removeListener(this);
    }
    // Stands outside the open_ test because the visitors were handed this object, and that
    // outlasts the closing of the screen.
    kestrel::forgetScriptOwnership(this);
}

// Gives null for every name while there is no root, so callers test the widget and not the popup's
// state.
wren::ui::Widget* GameSet::find(const char* widgetName) const {
    return root() ? wren::ui::findWidgetByName(root(), widgetName) : nullptr;
}

// The order matters: widget pointers first, since the script visitors' calls use them; then the
// registrations; then the visitors; and the language buttons last, once the rows exist. False
// means the base refused or the layout is gone.
bool GameSet::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    // The handlers capture nothing, which lets them pass as plain function pointers; the popup
    // reaches them as their argument. A widget the layout lacks is skipped.
    auto onEnd = [this](const char* widgetName, void (*handler)(GameSet*)) {
        wren::ui::Widget* widget = find(widgetName);
        if (!widget) return;
        widget->addTouchEventListener([this, handler](wren::Ref*, TouchType type) {
            if (type != TouchType::ENDED) return;
            // A handler may close the popup, which could drop the last other reference. This one
            // keeps the object alive until the handler has returned.
            retain();
            handler(this);
            release();
        });
    };
    onEnd("Button_Exit", [](GameSet* self) { self->exit(); });
    onEnd("GameSetPanel", [](GameSet* self) { self->exit(); });
    // Hides the account panel before showing the languages, so the two are not open over each
    // other.
    onEnd("Button_Choice_Language", [](GameSet* self) {
        showSettingsWidget(self->bindingPanel_, false);
        showSettingsWidget(self->languagePanel_, true);
    });
    onEnd("Button_Help", [](GameSet* self) {
        if (self->owner()) self->owner()->openState("GameHelp", STATE_ACTION_NONE);
    });
    // The argument pushed and the counts in call(1, 0) belong together: one value in, no result to
    // pop. Without the script function nothing is pushed at all.
    onEnd("Button_Bound_User", [](GameSet*) {
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        if (!scripts.getFunction("UserProtocol.bind")) return;
        scripts.pushBool(true);
        scripts.call(1, 0);
        scripts.endCall();
    });
    onEnd("Image_Music", [](GameSet* self) { self->toggle(true); });
    onEnd("Image_Audio", [](GameSet* self) { self->toggle(false); });
    // The state is looked up first, so an app that does not have it ignores the button.
    onEnd("Button_New", [](GameSet* self) {
        AppGame* app = self->owner();
        if (app && app->findState("GameActivityNoticeState")) app->openState("GameActivityNoticeState", STATE_ACTION_NONE);
    });

    settingsPanel_ = find("Panel_Set");
    languagePanel_ = find("Image_Language_bg");
    bindingPanel_ = find("Image_Bound_Bg");
    languageRow_ = settingsChildOf(languagePanel_, "Panel_Language_Cell");
    bindingCell_ = settingsChildOf(bindingPanel_, "Panel_Bound_Cell");
    bindingList_ = dynamic_cast<wren::ui::ListView*>(settingsChildOf(bindingPanel_, "List_Bound"));
    languageList_ = dynamic_cast<wren::ui::ListView*>(settingsChildOf(languagePanel_, "List_Language"));
    // The row and the cell are templates to clone and stay hidden themselves; the receivers
    // therefore show each clone explicitly.
    for (wren::ui::Widget* hidden : {bindingPanel_, languagePanel_, languageRow_, bindingCell_}) {
        showSettingsWidget(hidden, false);
    }

    setLabelOrTitle(find("Label_Set"), translatedText("TID_GAME_SET"));
    setLabelOrTitle(settingsChildOf(settingsPanel_, "Label_Music"), translatedText("TID_MUSIC"));
    setLabelOrTitle(settingsChildOf(settingsPanel_, "Label_Audio"), translatedText("TID_AUDIO"));
    // The language's button shows a flag only: its row's caption says what it chooses.
    setLabelOrTitle(settingsChildOf(settingsPanel_, "Label_Language"), translatedText("TID_LANGUAGE"));
    for (const char* switchName : {"Image_Music", "Image_Audio"}) {
        wren::ui::Widget* control = settingsChildOf(settingsPanel_, switchName);
        // Skips the six characters of "Image_": "Image_Music" leaves "Music", which gives
        // "Label_Music_Open" and "Label_Music_Close". Another switch added to this loop needs the
        // same prefix.
        const std::string kind = switchName + 6;
        setLabelOrTitle(settingsChildOf(control, ("Label_" + kind + "_Open").c_str()), translatedText("TID_STATUS_OPEN"));
        setLabelOrTitle(settingsChildOf(control, ("Label_" + kind + "_Close").c_str()), translatedText("TID_STATUS_CLOSE"));
    }
    setLabelOrTitle(settingsChildOf(settingsPanel_, "bindText"), translatedText("TID_BOUND_USER"));
    setLabelOrTitle(settingsChildOf(settingsPanel_, "Button_Change_User"),
                    translatedText(settingsBindingDone() ? "TID_IS_BOUND" : "TID_NOT_BOUND"));
    setLabelOrTitle(settingsChildOf(settingsPanel_, "Button_Help"), translatedText("TID_HELP"));
    setLabelOrTitle(settingsChildOf(settingsPanel_, "Button_New"), translatedText("TID_HELP_NEWS"));
    setLabelOrTitle(settingsChildOf(settingsPanel_, "Button_Bound_User"), translatedText("TID_BOUND_USER"));
    // The lookups above tolerate a missing root, but the registrations below must not happen for a
    // popup without a layout.
    if (!root()) return false;

    SoundController* sound = SoundController::instance();
    // Opening puts the knobs straight in place; only a tap makes them slide.
    placeKnob(true, sound->isPlayMusic(), false);
    placeKnob(false, sound->isPlayAudio(), false);

    if (AppGame* app = owner()) {
        const std::string code = app->getLanguageCode(true);
        // Turns the language code into its index in kLanguageCodes. A code not in the table leaves
        // currentLanguage_ as it was, -1 on a first opening.
        for (int i = 0; i < AppGame::kLanguageCount; ++i) {
            if (code == AppGame::kLanguageCodes[i]) currentLanguage_ = i;
        }
    }
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // The script chooses the button's picture for the language index. Its string is popped before
    // endCall ends the call.
    if (scripts.getFunction("GameSet.getLanguageTexture")) {
        scripts.pushInt(currentLanguage_);
        scripts.call(1, 1);
        const std::string texture = scripts.popString();
        scripts.endCall();
        setSettingsButtonFrame(find("Button_Choice_Language"), texture);
    }

    // Registered before the visitors run, with open_ set: if a script closes the popup during its
    // visit, closeState finds the flag and takes both registrations back.
    kestrel::Kestrel::addUserEventListener(this);
    KeyBackController::instance()->addListener(this);
    open_ = true;

    // Holds the popup while the visitors run, since a script may close it in the middle of its own
    // call.
    retain();
    callScriptWithObject("GameSet.BoundVisitor", "GameSet", this);
    callScriptWithObject("GameSet.LanguageVisitor", "GameSet", this);
    release();
    // The scripts may have closed the screen.
    if (!root()) return false;
    // Must follow LanguageVisitor, which supplies both the entries and the rows they go into.
    fillLanguageRows();

    if (wren::ui::Widget* change = find("Button_Change_User")) {
        change->setVisible(false);
        change->setTouchEnabled(false);
    }
    if (wren::ui::Widget* hint = settingsChildOf(settingsPanel_, "bindText")) hint->setVisible(false);
    if (wren::ui::Widget* hint = settingsChildOf(settingsPanel_, "changTips")) hint->setVisible(false);
    return true;
}

// Moves the knob to the x of the "Open" or "Close" label and keeps its own y: a knob at (20, 15)
// with the label at x 80 goes to (80, 15). The x is used unconverted, so knob and label need the
// same parent. If either is missing nothing moves.
void GameSet::placeKnob(bool music, bool on, bool animated) {
    wren::ui::Widget* control = settingsChildOf(settingsPanel_, music ? "Image_Music" : "Image_Audio");
    wren::ui::Widget* knob = settingsChildOf(control, music ? "Image_Music_Switch" : "Image_Audio_Switch");
    const char* place = music ? (on ? "Label_Music_Open" : "Label_Music_Close")
                              : (on ? "Label_Audio_Open" : "Label_Audio_Close");
    wren::ui::Widget* label = settingsPanel_ ? wren::ui::findWidgetByName(settingsPanel_, place) : nullptr;
    if (!knob || !label) return;
    const wren::Vec2 to(label->getPosition().x, knob->getPosition().y);
    if (animated) {
        knob->runAction(wren::MoveTo::create(kKnobSeconds, to));
    } else {
        knob->setPosition(to);
    }
}

// The new state is the opposite of what the sound controller reports, not of where the knob
// stands, so a tap during a slide still switches correctly. Each tap is saved at once.
void GameSet::toggle(bool music) {
    wren::ui::Widget* control = settingsChildOf(settingsPanel_, music ? "Image_Music" : "Image_Audio");
    if (wren::ui::Widget* knob = settingsChildOf(control, music ? "Image_Music_Switch" : "Image_Audio_Switch")) {
        // Ends a slide still running from an earlier tap; otherwise two moves would pull the knob
        // to different ends.
        knob->stopAllActions();
    }
    SoundController* sound = SoundController::instance();
    const bool on = !(music ? sound->isPlayMusic() : sound->isPlayAudio());
    if (music) {
        sound->setPlayMusic(on);
    } else {
        sound->setPlayAudio(on);
    }
    placeKnob(music, on, true);
    if (AppGame* app = owner()) app->saveSettings();
}

// The order of these calls decides the place of each language, as fillLanguageRows works by index.
// A null texture is stored as an empty name.
void GameSet::onUpdateGameSetLanguage(uint32_t textId, const char* texture, int32_t language) {
    languages_.push_back({textId, texture ? texture : "", language});
}

// Appends a blank clone only; its buttons get their languages later. The scripts need one call for
// each started group of four: six languages take two rows.
void GameSet::onReceiveGameSetLanguage() {
    if (!languageRow_ || !languageList_) return;
    wren::ui::Widget* row = languageRow_->clone();
    if (!row) return;
    showSettingsWidget(row, true);
    languageList_->pushBackItem(row);
}

// Unlike a language row, an account cell is complete when it is appended: logo, caption and tag
// are set on the clone first. Without the template or the list the entry is dropped.
void GameSet::onReceiveGameSetBound(const char* logo, uint32_t textId, int32_t tag) {
    if (!bindingCell_ || !bindingList_) return;
    wren::ui::Widget* cell = bindingCell_->clone();
    if (!cell) return;
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(cell->getChildWidgetByName("Image_Bound_Logo"))) {
        image->loadTexture(logo ? logo : "", wren::ui::Widget::TextureResType::PLIST);
    }
    if (wren::ui::Widget* button = cell->getChildWidgetByName("Button_Bound")) {
        setLabelOrTitle(button, kestrel::Kestrel::text(textId));
        button->setTag(tag);
    }
    showSettingsWidget(cell, true);
    bindingList_->pushBackItem(cell);
}

// Entry k goes to row k / 4 and to the widgets numbered k % 4 + 1. With six languages, k = 5 lands
// in row 1 on "Button_Language_2", and that row's widgets 3 and 4 are then removed as unused.
void GameSet::fillLanguageRows() {
    if (!languageList_) return;
    const size_t count = languages_.size();
    for (size_t k = 0; k < count; ++k) {
        // The scripts make the rows: a language without its row or cell is left out.
        wren::ui::Widget* row = languageList_->getItem(static_cast<ssize_t>(k / kLanguagesPerRow));
        if (!row) continue;
        const int n = static_cast<int>(k % kLanguagesPerRow) + 1;
        char buttonName[32], labelName[32];
        std::snprintf(buttonName, sizeof buttonName, "Button_Language_%d", n);
        std::snprintf(labelName, sizeof labelName, "Label_Language_%d", n);
        const LanguageMess& language = languages_[k];
        if (wren::ui::Widget* button = row->getChildWidgetByName(buttonName)) {
            button->setTag(language.language);
            // Reads the choice from the sender's tag instead of holding a reference into
            // languages_, which closeState empties.
            button->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
                if (type != TouchType::ENDED) return;
                retain();
                chooseLanguage(static_cast<wren::ui::Widget*>(sender)->getTag());
                release();
            });
            setSettingsButtonFrame(button, language.texture);
        }
        setLabelOrTitle(row->getChildWidgetByName(labelName), kestrel::Kestrel::text(language.textId));
    }
    // A multiple of four, zero included, leaves no row partly filled, and the index below would
    // point past the last filled one.
    if (count % kLanguagesPerRow == 0) return;
    wren::ui::Widget* last = languageList_->getItem(static_cast<ssize_t>(count / kLanguagesPerRow));
    if (!last) return;
    for (size_t n = count % kLanguagesPerRow + 1; n <= kLanguagesPerRow; ++n) {
        char name[32];
        for (const char* pattern : {"Label_Language_%zu", "Button_Language_%zu"}) {
            std::snprintf(name, sizeof name, pattern, n);
            if (wren::ui::Widget* unused = last->getChildWidgetByName(name)) unused->removeFromParent();
        }
    }
}

// Takes over the new language before the player has confirmed it and keeps the old one for a
// refusal: from 2, choosing 5 gives current 5 and previous 2, and Cancel brings back 2. Choosing
// the current language asks nothing.
void GameSet::chooseLanguage(int32_t language) {
    previousLanguage_ = currentLanguage_;
    if (language == currentLanguage_) return;
    currentLanguage_ = language;
    if (XMessageBox* box = XMessageBox::instance()) {
        box->show(XMessageBox::kOkCancel, "", translatedText("TID_IS_SURE_LANGUAGE"), this, &GameSet::onLanguageConfirm);
    }
}

void GameSet::onLanguageConfirm(int32_t result) {
    // Closed without OK (Cancel, the box's close button, the back key): the language
    // stays, and choosing that other one again asks again.
    if (result != XMessageBox::kResultOk) {
        currentLanguage_ = previousLanguage_;
        return;
    }
    // The app's language is not changed yet: that waits for onOverlayClosed, which is handed to
    // the overlay as its callback.
    if (WaittingState* overlay = WaittingState::instance()) {
        overlay->show(kLanguageOverlayType, this, static_cast<wren::SEL_CallFunc>(&GameSet::onOverlayClosed));
    }
}

// Sets the language while the popup still holds it, then leaves. The save goes through the local
// pointer because exit() may have closed the popup by then.
void GameSet::onOverlayClosed() {
    AppGame* app = owner();
    if (!app) return;
    app->setLanguage(currentLanguage_);
    exit();
    app->saveSettings();
}

void GameSet::exit() {
    bool boardOpen = false;
    callScriptForBool("NoticesBoard.isOpened", boardOpen);
    // Stops here only if the script call succeeds; a board that reports itself open but cannot be
    // closed does not keep the popup open.
    if (boardOpen && callScriptFunction("NoticesBoard.close")) return;
    if (AppGame* app = owner()) app->closeState(this);
}

// The back key closes the popup directly, without the notice board check in exit().
void GameSet::onKeyBack() {
    if (AppGame* app = owner()) app->closeState(this);
}

// Refreshes the caption from the scripts' current answer, as the event itself is only a signal.
// Other events return false and stay unconsumed.
bool GameSet::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kBindFinishedEvent) return false;
    setLabelOrTitle(settingsChildOf(settingsPanel_, "Button_Change_User"),
                    translatedText(settingsBindingDone() ? "TID_IS_BOUND" : "TID_NOT_BOUND"));
    return true;
}

// The passed action is ignored. Unregistering depends on open_, so a second close skips it.
void GameSet::closeState(State_Action) {
    if (open_) {
        open_ = false;
        KeyBackController::instance()->removeListener(this);
        kestrel::Kestrel::removeUserEventListener(this);
    }
    if (languageList_) languageList_->removeAllItems();
    if (bindingList_) bindingList_->removeAllItems();
    // The next opening's visitor appends again, and leftovers would shift each new language to a
    // wrong place.
    languages_.clear();
    // These widgets belong to the layout that now goes. With null here, a script call that comes
    // late ends at the receivers' first test.
    settingsPanel_ = languagePanel_ = bindingPanel_ = languageRow_ = bindingCell_ = nullptr;
    languageList_ = bindingList_ = nullptr;
    BaseAppState::closeState(STATE_ACTION_SLIDE_OUT);
}
