#pragma once

#include <sys/types.h>

#include "wren/nodes/Node.h"

namespace wren::extension {

// One row (or column) of a table view; the data source fills it and the table
// reuses it for other indexes once it scrolls out of view.
class TableViewCell : public Node {
public:
    static TableViewCell* create();

    // Out of use: no index.
    void reset() { index_ = -1; }
    ssize_t getIndex() const { return index_; }
    void setIndex(ssize_t index) { index_ = index; }

protected:
    TableViewCell() = default;

private:
    ssize_t index_ = -1;
};

}  // namespace wren::extension
