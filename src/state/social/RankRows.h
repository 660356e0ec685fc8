#pragma once

#include <cstdint>

#include "wren/math/Color.h"
#include "wren/math/Geometry.h"

namespace wren::extension {
class TableView;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
}  // namespace wren::extension
namespace wren::ui {
class Widget;
}  // namespace wren::ui
namespace kestrel {
class UserEventListener;
}  // namespace kestrel

// What the player and the guild ranking tables share: their table, their row cells and
// the rank badge of a row.
namespace rankrows {

// The names of a table kind's badge parts.
struct BadgeNames {
    const char* number;
    const char* picture;
};

// A held table over `size` in `page` at z order 20: vertical, filled top-down,
// invisible and untouchable until asked for. Null without a page.
wren::extension::TableView* makeTable(wren::ui::Widget* page, const wren::Size& size,
                                      wren::extension::TableViewDataSource* source,
                                      wren::extension::TableViewDelegate* delegate);
// Lets the table go, its source and delegate cleared.
void release(wren::extension::TableView*& table);
// The row widget of a cell; null for a cell without one.
wren::ui::Widget* rowOf(wren::extension::TableViewCell* cell);
// A free cell of the table with its row, or a new cell with a clone of the template
// placed at half `size`.
wren::extension::TableViewCell* rowCell(wren::extension::TableView* table, wren::ui::Widget* model,
                                        const wren::Size& size);
// The row template's size of a table kind (0 players, 1 guilds), read at the kind's first
// row and kept for the rest of the game's run, whatever later templates measure.
enum TableKind { kPlayerRows = 0, kGuildRows = 1 };
const wren::Size& keptTemplateSize(TableKind kind, wren::ui::Widget* model);
// The next run reads its templates anew (the game shuts down).
void forgetTemplateSizes();
// The rank badge: pictures and gold, silver, bronze marks for the first three, the
// number and a black mark from the fourth on.
void badge(wren::ui::Widget* row, int64_t index, const BadgeNames& names);
// A change's colour: blue for kind 0, red for kind 1, white otherwise.
wren::Color3B changeColour(int32_t kind);
void setSelected(wren::ui::Widget* row, bool selected);
// Shows the table and lets it take touches, or hides it and stops them.
void showTable(wren::extension::TableView* table, bool shown);
// Starts or stops a table's listening for the scripts' answers, once each way.
void listen(kestrel::UserEventListener* listener, bool& listening, bool on);
// The cell for row `index` of `count` (a free one or a new one, see rowCell) and its row,
// null when the template is missing or the index out of range. The first row becomes
// the selection, the others are shown white; every row gets its rank badge.
wren::ui::Widget* prepareRow(wren::extension::TableView* table, wren::ui::Widget* model, const wren::Size& size,
                             int64_t index, size_t count, const BadgeNames& names, wren::ui::Widget*& selectedRow,
                             int32_t& selectedIndex, wren::extension::TableViewCell*& cell);

}  // namespace rankrows
