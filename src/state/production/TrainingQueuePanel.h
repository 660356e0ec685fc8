#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace wren::ui {
class Widget;
class Text;
class LoadingBar;
}  // namespace wren::ui

// The queue panel that the production windows share ("TrainingPanel" of their layout):
// up to eight slots "task1".."task8" with the unit's icon, count and cancel button,
// the unit in training's progress and time, the whole queue's time, and the
// finish-now button ("fastDone", anywhere in the layout) with its gem price. It shows
// what the task centre's scripts report; the windows decide what the buttons do.
//
// The reports may come from downloaded scripts: progress is held inside the bar and
// slots outside the eight kept are ignored. Main thread only.
class TrainingQueuePanel {
public:
    static constexpr int32_t kSlots = 8;
    static constexpr float kRepeatSeconds = 0.25f;

    TrainingQueuePanel() : slotIds_(kSlots, 0) {}

    // The panel's widgets below the window's layout; null parts are skipped later.
    void bind(wren::ui::Widget* layout);
    // Every "task%d" of the panel, from 1 until one is missing.
    std::vector<wren::ui::Widget*> slotWidgets() const;
    void hideSlots();
    // Slot `slot` (1..8) shows `count` units of the type; its cancel button points at
    // the slot's entry of slotIds. False without that slot.
    bool showSlot(int32_t slot, uint32_t type, int32_t count);
    // The whole queue's seconds, the unit's seconds, its progress as a fraction of 1.
    void showTimes(uint32_t total, uint32_t current, float progress);
    // 0 no queue, 1 running, 3 paused; other values change nothing.
    void showStatus(int32_t status);
    void setShown(bool shown);

    wren::ui::Widget* panel() const { return panel_; }
    wren::ui::Widget* fastDone() const { return fastDone_; }
    wren::ui::LoadingBar* progressBar() const { return progress_; }
    const std::vector<uint32_t>& slotIds() const { return slotIds_; }

    // A slot's cancel button touched (BEGAN, or its end): the unit of the slot is
    // cancelled once at the release, or every 0.25 s while held and then not at the
    // release. `repeatFired` is the window's, so that one flag covers every button.
    static void cancelWhileHeld(wren::ui::Widget* button, bool began, bool& repeatFired,
                                const std::function<void(uint32_t)>& step);

    // A script's fraction of 1 as a bar's percent inside 0..100 (NaN gives 0).
    static float percentOf(float fraction);

private:
    wren::ui::Widget* panel_ = nullptr;
    wren::ui::Widget* fastDone_ = nullptr;
    wren::ui::Text* taskTime_ = nullptr;
    wren::ui::Text* totalTime_ = nullptr;
    wren::ui::LoadingBar* progress_ = nullptr;
    std::vector<uint32_t> slotIds_;
};
