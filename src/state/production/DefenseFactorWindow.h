#pragma once

#include <cstdint>
#include <vector>

#include "src/data/ObjectStore.h"
#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/script/visitors/TroopVisitor.h"
#include "src/state/production/TrainingQueuePanel.h"
#include "src/world/tasks/BuildtaskListener.h"
#include "wren/extension/TableView.h"

class ReadyUnitCells;
class IDatabaseObject;

// The defence facility's window: every tower type of the game in a horizontal table
// (locked types grey with the facility level they need, open ones with their level
// and cost), the towers already produced in a second table, and the facility's
// production queue with its slots, times, finish-now price and the tower count line.
// A tap on an open type queues one; its info button shows the information window for
// it. The queue is the scripts' (task kind 9); the window listens and sends building
// operations. Main thread only.
class DefenseFactorWindow : public BuildingPopWindow,
                            public wren::extension::TableViewDataSource,
                            public wren::extension::TableViewDelegate,
                            public BuildtaskListener,
                            public TroopVisitor {
public:
    static constexpr int32_t kWindowId = 8;
    static constexpr int32_t kTaskKind = 9;
    static constexpr int32_t kFinishTag = -11;
    static constexpr float kRepeatSeconds = 0.25f;
    static constexpr int kTableZOrder = 100000;

    DefenseFactorWindow();
    ~DefenseFactorWindow() override;

    void open(GameObject* building, const IDatabaseObject* record) override;
    void close() override;
    void setShown(bool shown) override;
    // Close and back first; then finish now (tag -11). Always false.
    bool onCloseTouched(wren::Ref* sender) override;
    void setup(wren::ui::Widget* barLayout, const TouchCallback& callback) override;

    // ---- the queue ----
    void startUpdateTargetInfo() override;
    void taskSingleTarget(uint32_t target, int32_t count, int32_t slot) override;
    void notifyNewTaskResult(int32_t result) override;
    void notifyNewTaskOk(int32_t kind, uint32_t target) override;
    // Capacity, queued, the tower limit, towers stored.
    void notifyTargetStored(int32_t capacity, int32_t queued, int32_t limit, int32_t stored) override;
    void notifyTasktime(uint32_t total, uint32_t current, float progress) override;
    void notifyTaskEnd() override {}
    void notifyTaskstatus(int32_t status) override;
    bool showQueueSlot(int32_t slot, uint32_t type, int32_t count);
    void updateCounts(int32_t capacity, int32_t queued, int32_t limit, int32_t stored);

    // ---- the scripts' ready towers ----
    void onReceiveDefenseTower(uint32_t type, int32_t level, int32_t count) override;

    // ---- the tower table ----
    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                          wren::Touch* touch) override;
    // The touch at a world point on the cell of the index (the table's touch, by point).
    void touchCell(ssize_t index, const wren::Vec2& point);

    // A queue slot's cancel button: one unit at release, or one every 0.25 s held.
    void cancelTroop(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void onInfoCheck(wren::Ref* sender, wren::ui::Widget::TouchEventType type);

    // The towers the facility may hold at its level: the counts of the tower table's
    // first level + 1 levels.
    int32_t towerCapacity() const;

    const std::vector<const IDatabaseObject*>& towerTypes() const { return towerTypes_; }
    const std::vector<ObjectStore>& readyList() const { return readyList_; }
    const std::vector<uint32_t>& queueSlotIds() const { return queue_.slotIds(); }
    wren::extension::TableView* towerTable() const { return towerTable_; }
    wren::extension::TableView* readyTable() const { return readyTable_; }
    wren::ui::Widget* readyTemplate() const { return readyTemplate_; }

private:
    wren::ui::Widget* child(const char* name) const;
    bool unlocked(const IDatabaseObject* record) const;
    void cancelStep(uint32_t type);
    void openTowerInfo(const IDatabaseObject* record);
    wren::extension::TableView* makeTable(wren::extension::TableViewDataSource* source, wren::ui::Widget* frame,
                                          wren::extension::TableViewDelegate* delegate);

    TrainingQueuePanel queue_;
    wren::ui::Widget* towerTemplate_ = nullptr;
    wren::ui::Widget* readyTemplate_ = nullptr;
    wren::extension::TableView* towerTable_ = nullptr;
    wren::extension::TableView* readyTable_ = nullptr;
    std::vector<const IDatabaseObject*> towerTypes_;
    std::vector<ObjectStore> readyList_;
    const char* lockHintTextId_ = "";
    bool firstOpen_ = true;
    bool taskAttached_ = false;
    bool repeatFired_ = false;
    ReadyUnitCells* readySource_ = nullptr;
};
