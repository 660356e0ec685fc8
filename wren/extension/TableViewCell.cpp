/*
 * Creates cells that belong to the autorelease pool, or null when init fails.
 */
#include "wren/extension/TableViewCell.h"

namespace wren::extension {

TableViewCell* TableViewCell::create() {
    auto* cell = new TableViewCell();
    if (!cell->init()) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

}  // namespace wren::extension
