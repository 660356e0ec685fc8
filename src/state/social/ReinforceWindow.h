#pragma once

#include <cstdint>

#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/ui/WrappingTextLines.h"

// The guild castle's small window in which a guild member asks the guild for troops:
// a title, the request's text field, and OK, cancel and close. OK hands the text to
// the scripts ("GuildManage.assistance"); an empty field sends the default request.
// The window never reports a touch as handled, so the bar's buttons stay as they are.
class ReinforceWindow : public BuildingPopWindow {
public:
    static constexpr int32_t kWindowId = 6;
    static constexpr int32_t kOkTag = -3;

    ReinforceWindow() : BuildingPopWindow(kWindowId) {}

    void close() override;
    void setShown(bool shown) override;
    bool onCloseTouched(wren::Ref* sender) override;
    void setup(wren::ui::Widget* barLayout, const TouchCallback& callback) override;

    void onInputEvent(wren::Ref* sender, wren::ui::TextField::EventType type);
    const WrappingTextLines& inputLines() const { return inputLines_; }

private:
    WrappingTextLines inputLines_;
};
