#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "wren/base/Vector.h"
#include "wren/extension/ScrollView.h"
#include "wren/extension/TableViewCell.h"

namespace wren {

namespace ui {
class Widget;
}

namespace extension {

class TableView;

// What a table shows: how many cells, their sizes, and the cell for an index (taken
// from the table's recycled cells when it has one).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t /*index*/) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size::ZERO; }
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t index) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

// Told what the finger does to the cells.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell, Touch* touch) = 0;
    virtual void tableCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
    // Centred mode: half the view's width less the container's x.
    virtual void tableViewCentredScroll(float /*position*/) {}
};

// A scrolling list of cells from a data source. Only the cells in view exist: those
// that scroll out go to a free list from which the data source takes them again.
//
// Outside centred mode, holding a finger on a cell reports it after 0.1 s and then
// every 0.25 s until the finger lifts or moves; a release reports once only when no
// repeat has. In centred mode (a horizontal carousel) cells overlap at 0.9 of their
// width, the one nearest the middle is drawn larger, more opaque and in front, and
// only a tap on it counts.
class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder : int32_t { TOP_DOWN = 0, BOTTOM_UP = 1 };

    // The tag of the hold-repeat action run on the table.
    static constexpr int32_t kHoldRepeatTag = -9527;
    static constexpr float kHoldFirstDelay = 0.1f;
    static constexpr float kHoldRepeatDelay = 0.15f;

    // The table shows nothing until reloadData.
    static TableView* create(TableViewDataSource* dataSource, const Size& size);
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container);

    ~TableView() override;

    bool initWithViewSize(const Size& size, Node* container = nullptr);

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { tableViewDelegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return tableViewDelegate_; }
    // A new order reloads the cells in use, without cleaning.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return vordering_; }

    // Asks the data source anew. With `cleanAll` everything in the container goes and
    // nothing is kept for reuse; otherwise the cells in use become free for reuse.
    void reloadData(bool cleanAll = false);
    // The cell in use at an index, or null.
    TableViewCell* cellAtIndex(ssize_t index) const;
    void updateCellAtIndex(ssize_t index);
    // A recycled cell for the data source to fill, or null; alive until the end of
    // the frame unless retained.
    TableViewCell* dequeueCell();
    void setHoldRepeatEnabled(bool enabled) { holdRepeatEnabled_ = enabled; }
    bool isHoldRepeatEnabled() const { return holdRepeatEnabled_; }
    void setTouchMoveEnabled(bool enabled) { touchMoveEnabled_ = enabled; }
    bool isTouchMoveEnabled() const { return touchMoveEnabled_; }
    void stopHoldRepeat() { stopHoldRepeatAction(); }

    // Start of each cell along the scroll axis, and the end of the last.
    const std::vector<float>& getCellPositions() const { return cellsPositions_; }
    const Vector<TableViewCell*>& getUsedCells() const { return cellsUsed_; }
    const Vector<TableViewCell*>& getFreeCells() const { return cellsFreed_; }
    // Centred mode: the content of the cell nearest the middle.
    ui::Widget* getCentreWidget() const { return centreWidget_; }
    // The index of the cell at a point of the container, or -1.
    ssize_t indexFromOffset(Vec2 offset) const;
    // Centred mode: the cell whose card shows at a point of the world (the frontmost of
    // those under it, within the view), or null.
    TableViewCell* cardAt(const Vec2& point);
    Vec2 getCellOffset(ssize_t index) const;

    // Centred horizontal tables stand lower by half their widened height.
    void setPosition(const Vec2& position) override;
    using ScrollView::setPosition;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* /*view*/) override {}
    virtual void updateCentredCells();

protected:
    TableView() = default;

    ssize_t cellCount();
    Size cellSize(ssize_t index);
    void updateCellPositions();
    void updateContentSize();
    void placeCell(ssize_t index, TableViewCell* cell);
    void addCellIfNeeded(TableViewCell* cell);
    void recycleCell(TableViewCell* cell);
    void setTouchedCell(TableViewCell* cell);
    void startHoldRepeat(Touch* touch);
    void stopHoldRepeatAction();
    void onHoldRepeatTick();

    TableViewCell* touchedCell_ = nullptr;
    ui::Widget* centreWidget_ = nullptr;
    VerticalFillOrder vordering_ = VerticalFillOrder::BOTTOM_UP;
    std::set<ssize_t> indices_;
    std::vector<float> cellsPositions_;
    Vector<TableViewCell*> cellsUsed_;
    Vector<TableViewCell*> cellsFreed_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableViewDelegate_ = nullptr;
    Direction oldDirection_ = Direction::NONE;
    bool isUsedCellsDirty_ = false;
    Touch* heldTouch_ = nullptr;
    bool repeating_ = false;
    bool holdFired_ = false;
    bool holdRepeatEnabled_ = true;
    bool touchMoveEnabled_ = true;
};

}  // namespace extension
}  // namespace wren
