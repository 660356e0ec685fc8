#pragma once

#include <functional>
#include <vector>

#include "src/data/ObjectStore.h"
#include "wren/extension/TableView.h"

namespace wren::ui {
class Widget;
}

// The data source of a production window's table of units already made (the spell
// factory's spells, the defence facility's towers): a copy of the window's list taken
// whenever the table counts its cells, each shown as a clone of the window's template
// with its icon, "X" count and 1-based level.
class ReadyUnitCells : public wren::extension::TableViewDataSource, public wren::extension::TableViewDelegate {
public:
    using List = std::function<const std::vector<ObjectStore>&()>;
    using Template = std::function<wren::ui::Widget*()>;

    ReadyUnitCells(List list, Template model) : list_(std::move(list)), model_(std::move(model)) {}

    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell*, wren::Touch*) override {}

private:
    std::vector<ObjectStore> items_;
    List list_;
    Template model_;
};
