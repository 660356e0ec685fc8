#pragma once

#include "src/state/shell/BaseAppState.h"
#include "src/ui/WrappingTextLines.h"

// The popup in which a guild's chairman or vice chairman writes a mail to all the
// members: the text goes to the scripts ("GuildManage.sendGuildMail"), which send it.
// An empty mail is refused.
class SendGuildMailState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;

    void onContentEvent(wren::Ref* sender, wren::ui::TextField::EventType type);
    const WrappingTextLines& contentLines() const { return contentLines_; }

private:
    void onSendTouched();
    void onCancelTouched();

    WrappingTextLines contentLines_;
};
