#pragma once

#include <vector>

#include "src/data/ObjectStore.h"
#include "wren/extension/TableView.h"

class DefenseFactorWindow;

// The data source of the defence facility window's table of produced towers: a copy
// of the window's list taken whenever the table counts its cells, each shown with its
// icon, count and level.
class DefenseFactoryReadyCell : public wren::extension::TableViewDataSource,
                                public wren::extension::TableViewDelegate {
public:
    explicit DefenseFactoryReadyCell(DefenseFactorWindow* window) : window_(window) {}

    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell*, wren::Touch*) override {}

private:
    std::vector<ObjectStore> items_;
    DefenseFactorWindow* window_;
};
