/*
 * Runs a popup with one text field and passes the typed text to a script function. openState binds
 * the buttons and the field once the base class has opened the layout, and the handlers look the
 * field up again from root() instead of keeping a pointer. Sending and cancelling both end by
 * asking the owner to close this state, while an empty text leaves the popup open with a tip.
 */
#include "src/state/social/SendGuildMailState.h"

#include "src/app/AppGame.h"
#include "src/script/ScriptCall.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/ui/Layout.h"
#include "wren/ui/TextField.h"

namespace {

wren::ui::TextField* guildMailField(wren::ui::Widget* root) {
    return dynamic_cast<wren::ui::TextField*>(screen::find(root, "Text_Mail_Content"));
}

}  // namespace

bool SendGuildMailState::openState(State_Action action) {
    // The base must come first, as everything below works on root(); if it fails, nothing is
    // bound.
    if (!BaseAppState::openState(action)) return false;
    wren::ui::Widget* layout = root();
    // The callbacks capture a plain this, so they must not be run after the state is gone.
    onTouchEnded(screen::find(layout, "Button_Send"), [this] { onSendTouched(); });
    // Widgets are found by these exact strings, so the spelling has to stay equal to the layout's.
    // Both buttons share one handler.
    for (const char* name : {"Button_Cancle", "Button_Close"}) {
        onTouchEnded(screen::find(layout, name), [this] { onCancelTouched(); });
    }
    screen::setText(screen::find(layout, "Label_Titile"), screen::text("TID_SEND_GUILD_MAIL"));
    if (wren::ui::TextField* content = guildMailField(layout)) {
        content->addTargetEventListener(
            this, static_cast<wren::ui::TextField::SEL_TextFieldEvent>(&SendGuildMailState::onContentEvent));
        content->setPlaceHolder(screen::text("TID_SEND_MAIL"));
        content->setTouchEnabled(true);
    }
    screen::setText(screen::find(layout, "Button_Cancle"), screen::text("TID_MAIN_CANCEL"));
    screen::setText(screen::find(layout, "Button_Send"), screen::text("TID_SEND"));
    return true;
}

void SendGuildMailState::closeState(State_Action action) { BaseAppState::closeState(action); }

void SendGuildMailState::onContentEvent(wren::Ref* sender, wren::ui::TextField::EventType type) {
    contentLines_.onFieldEvent(dynamic_cast<wren::ui::TextField*>(sender), type);
}

void SendGuildMailState::onSendTouched() {
    wren::ui::TextField* content = guildMailField(root());
    if (!content) return;
    const std::string mail = content->getText();
    // Only a text of length zero is refused; a single space counts as content and is sent.
    if (mail.empty()) {
        screen::refusalTip(screen::text("TID_MAIL_CONTENT_ISNULL"));
        return;
    }
    // The scripts may reach anything: the screen is held for the call.
    const screen::Held self(this);
    callScriptWithString("GuildManage.sendGuildMail", mail);
    // Closing comes after the script call, and self still holds the state, so this and owner() can
    // be used here.
    owner()->closeState(this);
}

void SendGuildMailState::onCancelTouched() { owner()->closeState(this); }
