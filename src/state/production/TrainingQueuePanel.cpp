/*
 * Writes a training queue's state, given as plain numbers, into the widgets of a layout. bind
 * looks the widgets up and has to run first; showSlot, showTimes and showStatus then fill them as
 * reports come in. showSlot stores the slot's unit type in slotIds_ and gives the cancel button
 * the address of that entry, through which cancelWhileHeld finds the unit again.
 */
#include "src/state/production/TrainingQueuePanel.h"

#include <cstdio>
#include <string>

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XStepAction.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Text.h"

namespace {

// formatTimeSpan and timeToGems are given signed seconds: 3000000000 would turn negative in a
// plain cast, so it becomes 2147483647.
int32_t queueSecondsOf(uint32_t seconds) { return seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds); }

int32_t queueGems() {
    int32_t value = 0;
    homescript::call(
        "ResouceMgr.getResouceWithId", {}, 1, 1, [](kestrel::ScriptSystem& s) { s.pushUInt(DataKeys::Diamond); },
        [&](kestrel::ScriptSystem& s) { value = s.popInt(); });
    return value;
}

}  // namespace

void TrainingQueuePanel::cancelWhileHeld(wren::ui::Widget* button, bool began, bool& repeatFired,
                                         const std::function<void(uint32_t)>& step) {
    if (!button) return;
    const auto* entry = static_cast<const uint32_t*>(button->getUserData());
    // Read once per touch and copied into the repeat, so a held button goes on with the same unit
    // even if showSlot rewrites the entry meanwhile. Without user data the step gets unit 0.
    const uint32_t unit = entry ? *entry : 0;
    // Ends the repeat of the press before; at the release this is what stops a held button from
    // cancelling further.
    button->stopAllActions();
    if (began) {
        repeatFired = false;
        // The flag lives in the window, which outlives its buttons' actions.
        bool* fired = &repeatFired;
        button->runAction(XStepAction::create(
            [fired, step, unit] {
                *fired = true;
                step(unit);
            },
            false, kRepeatSeconds));
        return;
    }
    if (!repeatFired) step(unit);
}

float TrainingQueuePanel::percentOf(float fraction) {
    const float percent = fraction * 100.0f;
    // The negated test also catches NaN, for which "percent <= 0" would be false. 0.375 gives
    // 37.5, and 1.5 gives 150, cut to 100.
    if (!(percent > 0.0f)) return 0.0f;
    return percent > 100.0f ? 100.0f : percent;
}

void TrainingQueuePanel::bind(wren::ui::Widget* layout) {
    panel_ = screen::child(layout, "TrainingPanel");
    totalTime_ = dynamic_cast<wren::ui::Text*>(screen::child(panel_, "time"));
    taskTime_ = dynamic_cast<wren::ui::Text*>(screen::child(panel_, "taskTime"));
    progress_ = dynamic_cast<wren::ui::LoadingBar*>(screen::child(panel_, "taskProgress"));
    fastDone_ = BuildingPopWindow::seekWidget(layout, "fastDone");
}

std::vector<wren::ui::Widget*> TrainingQueuePanel::slotWidgets() const {
    std::vector<wren::ui::Widget*> slots;
    // The layout sets the count, not kSlots: task1, task2 and task4 give two widgets, because the
    // gap at task3 ends the search.
    for (int32_t k = 1;; ++k) {
        wren::ui::Widget* slot = screen::child(panel_, ("task" + std::to_string(k)).c_str());
        if (!slot) break;
        slots.push_back(slot);
    }
    return slots;
}

void TrainingQueuePanel::hideSlots() {
    for (wren::ui::Widget* slot : slotWidgets()) slot->setVisible(false);
}

bool TrainingQueuePanel::showSlot(int32_t slot, uint32_t type, int32_t count) {
    screen::setVisible(panel_, true);
    // Eight entries are kept: a slot the scripts number outside them is not shown,
    // whatever the layout holds.
    if (slot < 1 || slot > kSlots) return false;
    wren::ui::Widget* box = screen::child(panel_, ("task" + std::to_string(slot)).c_str());
    if (!box) return false;
    box->setVisible(true);
    // Slots count from 1, entries from 0. slotIds_ keeps the size set in the constructor, so the
    // address given to the button below stays valid, and a later report changes what the button
    // cancels by writing the entry.
    uint32_t& entry = slotIds_[static_cast<size_t>(slot - 1)];
    entry = type;
    if (wren::ui::Widget* remove = screen::child(box, "removeTask")) {
        remove->setTouchEnabled(true);
        remove->setUserData(&entry);
    }
    char line[32];
    std::snprintf(line, sizeof line, "X%d", count);
    screen::setText(screen::child(box, "num"), line);
    if (auto* icon = dynamic_cast<wren::ui::ImageView*>(box)) SceneIconMan::instance()->setWidgetIcon(icon, type);
    // Visible arrows mark a panel already set up for a queue: later slots leave here and so do not
    // set the progress bar back to 0.
    wren::ui::Widget* arrows = screen::child(panel_, "arrows");
    if (arrows && arrows->isVisible()) return true;
    for (const char* name : {"arrows", "taskTime", "train_fastDone", "time", "timelable"}) {
        screen::setVisible(screen::child(panel_, name), true);
    }
    if (progress_) {
        progress_->setPercent(0.0f);
        progress_->setVisible(true);
    }
    return true;
}

void TrainingQueuePanel::showTimes(uint32_t total, uint32_t current, float progress) {
    if (progress_) progress_->setPercent(percentOf(progress));
    screen::setText(taskTime_, formatTimeSpan(queueSecondsOf(current)));
    screen::setText(totalTime_, formatTimeSpan(queueSecondsOf(total)));
    // Priced on the whole queue, not the unit in training. The comparison below is strict: with 50
    // gems a price of 50 stays white and 51 turns red.
    const int32_t price = timeToGems(queueSecondsOf(total));
    wren::ui::Widget* cost = screen::child(fastDone_, "cost");
    screen::setText(cost, std::to_string(price));
    // Without the gem count the price shows red whenever there is one.
    if (cost) cost->setColor(queueGems() < price ? wren::Color3B{255, 0, 0} : wren::Color3B{255, 255, 255});
}

void TrainingQueuePanel::showStatus(int32_t status) {
    if (status == 0) {
        screen::setVisible(panel_, false);
        screen::setActive(fastDone_, false);
        if (progress_) progress_->setPercent(0.0f);
    } else if (status == 1) {
        screen::setVisible(panel_, true);
        screen::setActive(fastDone_, true);
    } else if (status == 3) {
        screen::setVisible(panel_, true);
        screen::setText(taskTime_, screen::text("TID_PAUSE"));
        // Paused keeps the button in view but deaf to touches; status 1 turns it on again through
        // setActive.
        screen::setVisible(fastDone_, true);
        if (fastDone_) fastDone_->setTouchEnabled(false);
    }
}

void TrainingQueuePanel::setShown(bool shown) { screen::setVisible(panel_, shown); }
