/*
 * Builds the tables and rows that ranking lists share. A caller gets a hidden table from
 * makeTable, switches it with showTable, and asks prepareRow for each row; prepareRow takes a cell
 * from rowCell, finds its widget with rowOf and fills in the badge. The kept template sizes are
 * the only changing state here: selection, listening flag and cell belong to the caller and are
 * written through references. makeTable hands out a reference that release must give back.
 */
#include "src/state/social/RankRows.h"

#include <optional>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/visuals/TextureController.h"
#include "wren/extension/TableView.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/Widget.h"

namespace rankrows {

namespace {
constexpr int kTableZOrder = 20;
constexpr const char* kRowName = "cloneCell";
// One kept size per table kind; empty until the kind's first row of the run.
std::optional<wren::Size> keptSizes[2];
}  // namespace

const wren::Size& keptTemplateSize(TableKind kind, wren::ui::Widget* model) {
    // A kind other than kGuildRows shares slot 0 with the players. The returned reference points
    // into keptSizes, so it must not be used after forgetTemplateSizes.
    std::optional<wren::Size>& kept = keptSizes[kind == kGuildRows ? 1 : 0];
    if (!kept) kept = model ? model->getContentSize() : wren::Size();
    return *kept;
}

void forgetTemplateSizes() {
    for (std::optional<wren::Size>& kept : keptSizes) kept.reset();
}

wren::extension::TableView* makeTable(wren::ui::Widget* page, const wren::Size& size,
                                      wren::extension::TableViewDataSource* source,
                                      wren::extension::TableViewDelegate* delegate) {
    if (!page) return nullptr;
    auto* table = wren::extension::TableView::create(source, size);
    if (!table) return nullptr;
    // This reference is the caller's own, beside the one the page takes in addChild, so the table
    // outlives a removal from the page until release is called.
    table->retain();
    table->setDirection(wren::extension::ScrollView::Direction::VERTICAL);
    table->setPosition(wren::Vec2(0, 0));
    table->setDelegate(delegate);
    table->setVerticalFillOrder(wren::extension::TableView::VerticalFillOrder::TOP_DOWN);
    table->setHoldRepeatEnabled(false);
    table->setVisible(false);
    table->setTouchEnabled(false);
    page->addChild(table, kTableZOrder);
    return table;
}

void release(wren::extension::TableView*& table) {
    if (!table) return;
    // The table is not taken off its page here, so the page may keep it alive. With source and
    // delegate cleared it no longer calls objects that may be gone.
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
    table->release();
    // The caller's own pointer is nulled through the reference, which makes a second release do
    // nothing.
    table = nullptr;
}

wren::ui::Widget* rowOf(wren::extension::TableViewCell* cell) {
    if (!cell || cell->getChildren().empty()) return nullptr;
    // Looks at the first child alone, which is where rowCell puts the clone.
    return dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0));
}

wren::extension::TableViewCell* rowCell(wren::extension::TableView* table, wren::ui::Widget* model,
                                        const wren::Size& size) {
    wren::extension::TableViewCell* cell = table->dequeueCell();
    // rowOf accepts a null cell, so an empty reuse queue falls through to a new cell. A reused row
    // keeps its former texts and colours; just its selection is cleared, and the caller must
    // refill the rest.
    if (wren::ui::Widget* row = rowOf(cell)) {
        setSelected(row, false);
        return cell;
    }
    cell = wren::extension::TableViewCell::create();
    // Without a template, or when cloning fails, the table still gets a cell, but one without a
    // row, for which prepareRow returns null.
    if (!model) return cell;
    wren::ui::Widget* row = model->clone();
    if (!row) return cell;
    row->setName(kRowName);
    // prepareRow hides the template before cloning, so the clone has to be made visible
    // explicitly.
    row->setVisible(true);
    setSelected(row, false);
    row->setPosition(wren::Vec2(size.width / 2, size.height / 2));
    cell->addChild(row);
    return cell;
}

void setSelected(wren::ui::Widget* row, bool selected) {
    screen::setVisible(screen::child(row, "bg_cell_select_left"), selected);
    // Selecting turns on the left highlight and leaves the right one as it was; clearing turns
    // both off.
    if (!selected) screen::setVisible(screen::child(row, "bg_cell_select_right"), false);
}

void badge(wren::ui::Widget* row, int64_t index, const BadgeNames& names) {
    wren::ui::Widget* number = screen::child(row, names.number);
    wren::ui::Widget* picture = screen::child(row, names.picture);
    wren::ui::Widget* mark = screen::child(row, "cell_mark");
    static const wren::Color3B kMarks[] = {{255, 215, 0}, {233, 233, 216}, {186, 110, 64}};
    // The index counts from 0: index 3 shows the text "4", while indexes 0 to 2 ask for grade
    // pictures 1 to 3. Both branches set number and picture, because a reused row may have held a
    // rank of the other sort.
    if (index > 2) {
        screen::setVisible(number, true);
        setWidgetText(number, std::to_string(index + 1));
        screen::setVisible(picture, false);
        if (mark) mark->setColor(wren::Color3B(0, 0, 0));
        return;
    }
    screen::setVisible(picture, true);
    loadFrame(picture, TextureController::instance()->getRankGrade(static_cast<int32_t>(index + 1)));
    screen::setVisible(number, false);
    // Indexes above 2 have returned already, and a negative one is raised to 0, so the lookup
    // stays inside the three colours.
    if (mark) mark->setColor(kMarks[index < 0 ? 0 : index]);
}

void showTable(wren::extension::TableView* table, bool shown) {
    if (!table) return;
    table->setVisible(shown);
    table->setTouchEnabled(shown);
}

void listen(kestrel::UserEventListener* listener, bool& listening, bool on) {
    // The flag must start false for an unregistered listener. Repeating the same request returns
    // here, so registrations and removals stay paired.
    if (on == listening) return;
    listening = on;
    if (on) {
        kestrel::Kestrel::addUserEventListener(listener);
    } else {
        kestrel::Kestrel::removeUserEventListener(listener);
    }
}

wren::ui::Widget* prepareRow(wren::extension::TableView* table, wren::ui::Widget* model, const wren::Size& size,
                             int64_t index, size_t count, const BadgeNames& names, wren::ui::Widget*& selectedRow,
                             int32_t& selectedIndex, wren::extension::TableViewCell*& cell) {
    if (model) model->setVisible(false);
    cell = rowCell(table, model, size);
    wren::ui::Widget* row = rowOf(cell);
    // The cell has been handed out by now, so the caller has one to return to the table even when
    // the row is null.
    if (!row || index < 0 || static_cast<size_t>(index) >= count) return nullptr;
    if (index != 0) {
        // White undoes a colour left on a reused row. Row 0 is not recoloured; preparing it
        // overwrites the caller's selection instead.
        row->setColor(wren::Color3B(255, 255, 255));
    } else {
        selectedRow = row;
        selectedIndex = 0;
    }
    badge(row, index, names);
    return row;
}

wren::Color3B changeColour(int32_t kind) {
    if (kind == 0) return wren::Color3B(30, 144, 255);
    if (kind == 1) return wren::Color3B(255, 0, 0);
    return wren::Color3B(255, 255, 255);
}

}  // namespace rankrows
