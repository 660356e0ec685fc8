/*
 * Fills a table with clones of one template widget. Counting the cells copies the unit list, and
 * the cell calls that follow index into that copy. A recycled cell keeps its clone, found again by
 * tag, and gets new contents.
 */
#include "src/state/production/ReadyUnitCells.h"

#include <string>

#include "src/ui/FormatHelpers.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/extension/TableViewCell.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/ImageView.h"

namespace {
constexpr int32_t kReadyContentTag = -2;
}

wren::Size ReadyUnitCells::cellSizeForTable(wren::extension::TableView*) {
    // A template 200 wide gives a cell 220 wide; without a template the cell is 100 by 100.
    const wren::ui::Widget* model = model_ ? model_() : nullptr;
    if (!model) return wren::Size(100.0f, 100.0f);
    return wren::Size(model->getContentSize().width * 1.1f, model->getContentSize().height);
}

ssize_t ReadyUnitCells::numberOfCellsInTableView(wren::extension::TableView*) {
    if (list_) items_ = list_();
    return static_cast<ssize_t>(items_.size());
}

wren::extension::TableViewCell* ReadyUnitCells::tableCellAtIndex(wren::extension::TableView* table,
                                                                          ssize_t index) {
    wren::extension::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = wren::extension::TableViewCell::create();
    auto* content = dynamic_cast<wren::ui::Widget*>(cell->getChildByTag(kReadyContentTag));
    wren::ui::Widget* model = model_ ? model_() : nullptr;
    if (!content && model) {
        content = model->clone();
        if (content) {
            content->setTag(kReadyContentTag);
            content->setVisible(true);
            content->setTouchEnabled(false);
            content->setAnchorPoint(wren::Vec2(0.5f, 0.5f));
            // The centre at 0.6 of the width leaves the gap on the left: a clone 200 wide spans 20
            // to 220.
            content->setPosition(
                wren::Vec2(model->getContentSize().width * 0.6f, table->getViewSize().height * 0.5f));
            cell->addChild(content);
        }
    }
    // An index outside the copy still returns a cell, but leaves its contents as they were.
    if (!content || index < 0 || index >= static_cast<ssize_t>(items_.size())) return cell;
    const ObjectStore& entry = items_[static_cast<size_t>(index)];
    if (auto* icon = dynamic_cast<wren::ui::ImageView*>(screen::child(content, "Spell_type"))) {
        icon->getVirtualRenderer()->setOpacity(255);
        icon->getVirtualRenderer()->removeAllChildren();
        SceneIconMan::instance()->setWidgetIcon(icon, entry.id);
    }
    screen::setText(screen::child(content, "num"), timesText(entry.count));
    // Levels count from 0; widening before the addition keeps the largest int32_t from
    // overflowing.
    screen::setText(screen::child(content, "level"), std::to_string(int64_t(entry.level) + 1));
    return cell;
}
