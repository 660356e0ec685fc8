#pragma once

#include <cstdint>
#include <vector>

#include "src/data/ObjectStore.h"
#include "src/script/visitors/TroopVisitor.h"
#include "src/state/production/TrainTroopsWindow.h"
#include "wren/extension/TableView.h"

class ReadyUnitCells;

// The spell factory's window: the race's spell types in a horizontal table (the first
// three with their own icons; the places after them show the first spell's icon as a
// placeholder, "TID_PLEASE_HOPE" while locked), the spells already made below it, and
// the factory's queue (task kind 3) with cancel and finish-now as the troop window has
// them. A tap on an open spell queues one; its info button shows the information
// window for it; the hint line asks whether to look at the VIP levels that make more.
// Main thread only.
class CreateSpellWindow : public TrainTroopsWindow,
                          public wren::extension::TableViewDataSource,
                          public wren::extension::TableViewDelegate,
                          public TroopVisitor {
public:
    static constexpr int32_t kWindowId = 3;
    static constexpr int32_t kSpellClass = 10;
    static constexpr int32_t kSpellTask = 3;
    // The places from this one on show the first spell's icon as a placeholder.
    static constexpr int32_t kPlaceholderFrom = 3;
    static constexpr int kTableZOrder = 100000;

    CreateSpellWindow();
    ~CreateSpellWindow() override;

    void open(GameObject* building, const IDatabaseObject* record) override;
    void close() override;
    void setShown(bool shown) override;
    void setup(wren::ui::Widget* barLayout, const TouchCallback& callback) override;
    int32_t trainOperation(const IDatabaseObject* record) const override;

    // ---- the scripts' spells made ----
    void onReceiveSpell(uint32_t type, int32_t level, int32_t count) override;

    // ---- the spell table ----
    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView* table, wren::extension::TableViewCell* cell,
                          wren::Touch* touch) override;
    // The touch at a world point on the cell of the index (the table's touch, by point).
    void touchCell(ssize_t index, const wren::Vec2& point);

    // "hint": one question box; its OK opens the VIP view.
    void hintTouchEvent(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void onVipQuestionAnswered(int32_t result);

    const std::vector<ObjectStore>& readySpells() const { return readySpells_; }
    wren::extension::TableView* spellTable() const { return unitTable_; }
    wren::extension::TableView* readyTable() const { return readyTable_; }
    // The content of the spell table's cell of the index, while the table holds it.
    wren::ui::Widget* cellContent(ssize_t index) const;

private:
    void fillSpellCell(wren::ui::Widget* content, int32_t index);
    // The lock text of the record at the place: the placeholder's, or the level it needs.
    std::string lockText(const IDatabaseObject* record, int32_t index) const;

    std::vector<ObjectStore> readySpells_;
    wren::ui::Widget* readyTemplate_ = nullptr;
    wren::extension::TableView* readyTable_ = nullptr;
    ReadyUnitCells* readySource_ = nullptr;
};
