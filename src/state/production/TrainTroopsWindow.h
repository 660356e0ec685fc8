#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/state/production/TrainingQueuePanel.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/world/tasks/BuildtaskListener.h"
#include "wren/math/Vec2.h"

class IDatabaseObject;
namespace wren::extension {
class TableView;
}
namespace wren::ui {
class Widget;
class Text;
class LoadingBar;
}  // namespace wren::ui

// The troop-training building's window: the race's troop types in a horizontal list
// (locked ones grey with the building level they need), the selected troop's details
// on two tabs with its train button, and the building's training queue with its
// slots, times, progress and finish-now price. Training and cancelling go to the
// scripts' task centre as building operations; injured troops of a type are sent home
// for recovery instead of training new ones. The queue is the scripts': while the
// window is open it is their listener and shows what they report.
//
// Records, the scripts' answers and translated texts may all come from a download:
// progress shows inside 0..100 %, the time per VIP level never divides by zero, slots
// outside the eight the window keeps are ignored, and every translated format goes
// through the checked formatter. Main thread only.
class TrainTroopsWindow : public BuildingPopWindow,
                          public BuildtaskListener,
                          public FirstGuide::TrainTroopsWindowListener {
public:
    static constexpr int32_t kWindowId = 4;
    // Press and hold repeats every this long.
    static constexpr float kRepeatSeconds = 0.25f;
    // The tag of a held cell's repeat.
    static constexpr int32_t kHoldActionTag = -10000;
    // The finish-now button's tags: finish, and the camps cannot take the queue.
    static constexpr int32_t kFinishTag = -11;
    static constexpr int32_t kCampsFullTag = 1000;
    // The army size that ends the tutorial's training step.
    static constexpr int32_t kGuideArmy = 20;

    TrainTroopsWindow();
    ~TrainTroopsWindow() override;

    void open(GameObject* building, const IDatabaseObject* record) override;
    // Nothing while hidden. Lets the queue go, slides out and, for troops, hands the
    // troops waiting for recovery to the scripts.
    void close() override;
    void setShown(bool shown) override;
    // Close and back first; then the finish-now button by its tag. Always false: the
    // bar's buttons stay as they are.
    bool onCloseTouched(wren::Ref* sender) override;
    void setup(wren::ui::Widget* barLayout, const TouchCallback& callback) override;

    // ---- the queue, as the task centre's scripts report it ----
    void startUpdateTargetInfo() override;
    void taskSingleTarget(uint32_t target, int32_t count, int32_t slot) override;
    void notifyNewTaskResult(int32_t result) override;
    void notifyNewTaskOk(int32_t kind, uint32_t target) override;
    void notifyTargetStored(int32_t capacity, int32_t queued, int32_t armyCapacity, int32_t army) override;
    // The whole queue's seconds, the unit in training's seconds, its progress (0..1).
    void notifyTasktime(uint32_t total, uint32_t current, float progress) override;
    void notifyTaskEnd() override {}
    // 0 no queue, 1 running, 3 paused.
    void notifyTaskstatus(int32_t status) override;
    // Slot `slot` (1..8) shows `count` units of the type; false without that slot.
    bool showQueueSlot(int32_t slot, uint32_t type, int32_t count);

    // ---- the tutorial ----
    void setGuideTroop(unsigned troopType, wren::ui::Widget* arrow) override;

    // ---- the touch handlers ----
    // A troop cell's touch layer: selects at release, and every 0.25 s while held.
    void cellTouchEvent(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void trainTouchEvent(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void vipTouchEvent(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    // A queue slot's cancel button: one unit at release, or one every 0.25 s held.
    void cancelTroop(wren::Ref* sender, wren::ui::Widget::TouchEventType type);

    // The operation that trains one unit of the record; 0 while it is locked.
    virtual int32_t trainOperation(const IDatabaseObject* record) const;

    const std::vector<const IDatabaseObject*>& units() const { return units_; }
    int32_t unitCount() const { return unitCount_; }
    const std::vector<uint32_t>& queueSlotIds() const { return queue_.slotIds(); }
    bool taskAttached() const { return taskAttached_; }
    uint32_t guideUnitId() const { return guideUnitId_; }

protected:
    explicit TrainTroopsWindow(int32_t windowId);

    bool isTroopKind() const { return classIndex_ == kTroopClass; }
    wren::ui::Widget* child(const char* name) const;
    // The building's queue capacity at its level.
    int32_t queueCapacity() const;
    // The records of the map of the shared data centre's table type, in key order.
    void loadUnitRecords();
    void refreshList();
    void fillCell(wren::ui::Widget* cell, int32_t index);
    bool refreshInjured(wren::ui::Widget* cell, uint32_t type);
    void showUnitInfo(int32_t index, bool locked, bool injured);
    void showInfoTab(bool info);
    void onCellAction(wren::ui::Widget* touchLayer);
    void cancelStep(uint32_t type);
    void finishNow();
    // Whether the building's level reaches the 1-based level the record's column names.
    bool unlocked(const IDatabaseObject* record) const;

    static constexpr int32_t kTroopClass = 8;
    static constexpr int32_t kTroopTask = 2;

    TrainingQueuePanel queue_;
    wren::ui::Widget* cellTemplate_ = nullptr;
    // The spell kind's table of unit types; the troop kind lists them in its list view.
    wren::extension::TableView* unitTable_ = nullptr;
    wren::ui::Widget* selectedTouchLayer_ = nullptr;
    std::vector<const IDatabaseObject*> units_;
    int32_t unitCount_ = 0;
    const char* lockHintTextId_ = "";
    bool firstOpen_ = true;
    int32_t classIndex_ = kTroopClass;
    bool taskAttached_ = false;
    int32_t taskKind_ = kTroopTask;
    bool repeatFired_ = false;
    uint32_t guideUnitId_ = 0;
    int32_t guideTrained_ = 0;
    int32_t guideTarget_ = kGuideArmy;
    // The tutorial's arrow handed over with the guided troop; kept until the close.
    wren::ui::Widget* guideArrow_ = nullptr;
    // Where the tutorial's arrow points at the train button, taken once.
    std::optional<wren::Vec2> guideTrainPoint_;
};
