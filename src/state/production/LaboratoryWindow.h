#pragma once

#include <cstdint>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/world/tasks/BuildtaskListener.h"
#include "wren/extension/TableView.h"

class IDatabaseObject;
namespace wren::ui {
class Text;
}

// The research building's window: a horizontal table of the troops, the first spells
// and the defence units, each with its level or the reason it cannot be researched
// now (its producing building too low, the laboratory too low, or the maximum
// reached). One research runs at a time: while it runs, its panel shows the unit,
// the times, the progress and the finish-now price, and the cells only say so. A
// researchable cell opens the information window for the upgrade as this window's
// child. The window listens to the laboratory's task (kind 5) and to the scripts'
// refresh event. Main thread only.
//
// The window leaves the back-key stack while its child is shown and takes its place
// again whenever it is shown again, so the back key keeps closing it.
class LaboratoryWindow : public BuildingPopWindow,
                         public wren::extension::TableViewDataSource,
                         public wren::extension::TableViewDelegate,
                         public BuildtaskListener,
                         public kestrel::UserEventListener {
public:
    static constexpr int32_t kWindowId = 5;
    static constexpr int32_t kTaskKind = 5;
    static constexpr int32_t kFinishTag = -11;
    static constexpr int32_t kRefreshEvent = 41;
    static constexpr int kTableZOrder = 100000;
    // The tags of a cell's "tip": what the cell's state is.
    static constexpr int32_t kResearchable = 1;
    static constexpr int32_t kProducerTooLow = 0;
    static constexpr int32_t kLaboratoryTooLow = -1;
    static constexpr int32_t kAtMaximum = -2;

    LaboratoryWindow();
    ~LaboratoryWindow() override;

    void open(GameObject* building, const IDatabaseObject* record) override;
    void close() override;
    // Shown again, the window is back on the back-key stack.
    void setShown(bool shown) override;
    bool onCloseTouched(wren::Ref* sender) override;
    void setup(wren::ui::Widget* barLayout, const TouchCallback& callback) override;
    void setTouchEnabled(bool enabled) override;

    // ---- the research task ----
    void startUpdateTargetInfo() override;
    void taskSingleTarget(uint32_t target, int32_t count, int32_t slot) override;
    void notifyNewTaskResult(int32_t result) override;
    void notifyNewTaskOk(int32_t, uint32_t) override {}
    void notifyTargetStored(int32_t, int32_t, int32_t, int32_t) override {}
    // Times as spans; the progress as the scripts send it (held inside the bar).
    void notifyTasktime(uint32_t total, uint32_t current, float progress) override;
    void notifyTaskEnd() override;
    void notifyTaskstatus(int32_t status) override;

    // The refresh event with this window's id: consumed, the window opened again.
    bool onUserEvent(kestrel::XEvent* event) override;

    // ---- the table ----
    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                          wren::Touch* touch) override;
    void touchCell(ssize_t index);

    // `OP_UPGRADE_TROOPS` when the laboratory's level reaches the record's needed level.
    int32_t researchOperation(const IDatabaseObject* record) const;

    const std::vector<const IDatabaseObject*>& units() const { return units_; }
    int32_t unitCount() const { return unitCount_; }
    bool researching() const { return researching_; }
    wren::extension::TableView* unitTable() const { return unitTable_; }

private:
    wren::ui::Widget* child(const char* name) const;
    void loadUnitRecords();
    void append(const IDatabaseObject* unit);
    void showCurrentResearch(uint32_t type);
    void openResearchInfo(int32_t level, const IDatabaseObject* record);
    // The state of the unit's cell and the tip's text.
    int32_t cellState(const IDatabaseObject* unit, int32_t level, std::string& tip) const;

    wren::ui::Widget* cellTemplate_ = nullptr;
    wren::ui::Text* costLabel_ = nullptr;
    wren::ui::Text* timeLabel_ = nullptr;
    std::vector<const IDatabaseObject*> units_;
    int32_t unitCount_ = 0;
    const char* lockHintTextId_ = "";
    bool firstOpen_ = true;
    bool researching_ = false;
    uint32_t currentResearchId_ = 0;
    wren::extension::TableView* unitTable_ = nullptr;
    bool taskAttached_ = false;
};
