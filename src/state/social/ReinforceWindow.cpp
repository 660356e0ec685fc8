/*
 * Runs a small text-entry window and hands its text to the scripts. setup connects the buttons,
 * the cover and the field and leaves the panel hidden; setShown then switches panel and cover
 * together and blocks or frees the game's touch and movement flags. onCloseTouched lets the base
 * class treat a touch first and handles just the OK button itself, ending in close. inputLines_
 * follows the field through its events, and directly when the code writes the text.
 */
#include "src/state/social/ReinforceWindow.h"

#include "src/fight/BattleCenter.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "wren/ui/TextField.h"

namespace {

constexpr const char* kReinforceCover = "MainCover";

// The cover is sought from the panel's parent, not inside the panel. The result can be null, which
// setup checks for.
wren::ui::Widget* reinforceCover(const wren::ui::Widget* panel) {
    return screen::child(panel ? dynamic_cast<const wren::ui::Widget*>(panel->getParent()) : nullptr, kReinforceCover);
}

}  // namespace

void ReinforceWindow::setup(wren::ui::Widget*, const TouchCallback& callback) {
    wren::ui::Widget* layout = panel();
    if (!layout) return;
    // Records where the panel stands now, so setup has to run before anything moves it.
    setRestPosition(layout->getPosition());
    if (wren::ui::Widget* cover = reinforceCover(layout)) {
        // The cover shares the buttons' callback but takes no touches yet, because the window
        // starts hidden.
        cover->setTouchEnabled(false);
        cover->addTouchEventListener(callback);
    }
    for (const char* name : {"close", "OK", "cancel"}) {
        if (wren::ui::Widget* button = seekWidget(name)) button->addTouchEventListener(callback);
    }
    if (auto* input = dynamic_cast<wren::ui::TextField*>(screen::child(layout, "input"))) {
        input->addTargetEventListener(this,
                                      static_cast<wren::ui::TextField::SEL_TextFieldEvent>(&ReinforceWindow::onInputEvent));
    }
    layout->setVisible(false);
}

void ReinforceWindow::onInputEvent(wren::Ref* sender, wren::ui::TextField::EventType type) {
    inputLines_.onFieldEvent(dynamic_cast<wren::ui::TextField*>(sender), type);
}

void ReinforceWindow::setShown(bool shown) {
    wren::ui::Widget* layout = panel();
    screen::setActive(layout, shown);
    screen::setActive(reinforceCover(layout), shown);
    screen::setText(screen::child(layout, "OK"), screen::text("TID_BTN_OK"));
    screen::setText(screen::child(layout, "cancel"), screen::text("TID_BTN_CANCEL"));
    screen::setText(screen::child(layout, "title"), screen::text("TID_REINFORCE_GUILD"));
    if (auto* input = dynamic_cast<wren::ui::TextField*>(screen::child(layout, "input"))) {
        input->setPlaceHolder(screen::text("TID_I_NEED_REINFORCE"));
    }
    GameController& controller = GameController::instance();
    // Both flags are overwritten, not saved: hiding the window sets them to true whatever they
    // were before it opened. FirstGuide::endGuide writes the same flags.
    controller.touchEnabled = !shown;
    controller.moveEnabled = !shown;
}

void ReinforceWindow::close() {
    // A repeated close stops here; otherwise the slide, the listener removal and the side panels
    // would be run a second time.
    if (!panel() || !panel()->isVisible()) return;
    setShown(false);
    playSlideAction(2);
    KeyBackController::instance()->removeListener(this);
    // With a parent window present the side panels are left as they are.
    if (!parentWindow()) setSidePanelsHidden(false);
}

bool ReinforceWindow::onCloseTouched(wren::Ref* sender) {
    // Keeps the window alive to the end of the method, since members are still used after the base
    // handler and after the script call.
    const screen::Held self(this);
    if (BuildingPopWindow::onCloseTouched(sender)) return false;
    auto* widget = dynamic_cast<wren::ui::Widget*>(sender);
    // The OK button is recognised by its tag, so the widget must carry kOkTag; a touch on another
    // widget ends here.
    if (!widget || widget->getTag() != kOkTag) return false;
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    // While the battle waits for a defence nothing is sent, and the window stays open with its
    // text.
    if (battle && battle->isWaitDefense()) {
        screen::refusalTip(screen::text("TID_FIGHT"));
        return false;
    }
    auto* input = dynamic_cast<wren::ui::TextField*>(screen::child(panel(), "input"));
    if (!input) return false;
    if (input->getText().empty()) {
        input->setText(screen::text("TID_I_NEED_REINFORCE"));
        // The text was set by code, so the line tracker is told directly. The request is then read
        // back from the field, and typed and default texts take the same path.
        inputLines_.followText(input);
    }
    const std::string request = input->getText();
    // Reached with an empty text when the default itself is empty: nothing is sent and the window
    // stays open.
    if (request.empty()) return false;
    // The player's words go to the scripts as a plain string value.
    callScriptWithString("GuildManage.assistance", request);
    close();
    return false;
}
