/*
 * Shows a scrolling list that builds cells only for the visible stretch and reuses those that
 * leave it. A reload asks the data source for the cell count and sizes, turns them into running
 * start positions, and sizes the container to their sum. The table is its own scroll delegate, so
 * a move of the container leads to scrollViewDidScroll, which searches those positions for the
 * visible range, recycles the cells outside it and requests the missing ones. Positions are
 * therefore valid only after reloadData. In centred mode cells also scale and fade with their
 * distance from the middle, and taps are resolved by card instead of by the cell first touched.
 */
#include "wren/extension/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/base/Event.h"
#include "wren/base/Touch.h"
#include "wren/ui/Widget.h"

namespace wren::extension {

namespace {

// Centred mode works on the widget that is the cell's first child.
ui::Widget* contentWidget(Node* cell) {
    // Gives null for a null cell, a cell without children, or a first child that is not a widget,
    // so callers must test the result.
    if (!cell || cell->getChildren().empty()) return nullptr;
    return dynamic_cast<ui::Widget*>(cell->getChildren().at(0));
}

// A finger's travel on one axis, whole points, as inches.
float travelInInches(float from, float to) {
    // The cast drops the fraction before the conversion: a move of 10.9 points counts as 10, and
    // one of 0.9 as no movement.
    return ScrollView::convertDistanceToInch(static_cast<float>(std::abs(static_cast<int>(to - from))));
}

}  // namespace

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size) {
    return create(dataSource, size, nullptr);
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    auto* table = new TableView();
    if (!table->initWithViewSize(size, container)) {
        table->release();
        return nullptr;
    }
    table->autorelease();
    table->dataSource_ = dataSource;
    return table;
}

// Balances the references taken by startHoldRepeat and setTouchedCell, which may still be held if
// the table goes away in mid-touch.
TableView::~TableView() {
    safeRelease(heldTouch_);
    safeRelease(touchedCell_);
}

bool TableView::initWithViewSize(const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) return false;
    indices_.clear();
    vordering_ = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    // Makes the table the receiver of its own scroll events; the user's delegate is kept
    // separately in tableViewDelegate_ and called from here.
    ScrollView::setDelegate(this);
    return true;
}

// The order changes where getCellOffset puts every cell, so a table already showing cells must
// reload. The cells go to the reuse list rather than being thrown away.
void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (vordering_ == order) return;
    vordering_ = order;
    if (!cellsUsed_.empty()) reloadData(false);
}

// The data source and the delegate may reload, remove or drop the table from inside
// their calls: the operations that reach them (reloads, updates, scrolls, touches,
// the hold repeat) keep the table alive to the end of the frame first, so that what
// follows a call still works on a live table.
ssize_t TableView::cellCount() { return dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0; }

Size TableView::cellSize(ssize_t index) {
    return dataSource_ ? dataSource_->tableCellSizeForIndex(this, index) : Size::ZERO;
}

// In centred horizontal mode the table sits half a view height below the y it is given: with a
// view 220 high, y = 300 becomes 190. The shift applies on each call, so callers must pass the
// intended point, not one already shifted.
void TableView::setPosition(const Vec2& position) {
    Vec2 placed = position;
    if (centredMode_ != 0 && direction_ == Direction::HORIZONTAL) placed.y -= viewSize_.height / 2.0f;
    ScrollView::setPosition(placed);
}

// ---- cells ----------------------------------------------------------------------------

void TableView::updateCellPositions() {
    const ssize_t n = cellCount();
    // One entry more than there are cells: entry i is the start of cell i and the last entry is
    // the end of the content. Heights of 40, 60 and 50 give 0, 40, 100, 150. An empty table keeps
    // the single entry 0.
    cellsPositions_.resize(static_cast<size_t>(n) + 1, 0.0f);
    if (n <= 0) return;
    float position = 0.0f;
    for (ssize_t i = 0; i < n; ++i) {
        cellsPositions_[static_cast<size_t>(i)] = position;
        Size size = cellSize(i);
        // Overwritten on each pass, so the last cell's full size remains. The centring arithmetic
        // uses it for all cells and so expects them to be of equal size.
        centredCellSize_ = size;
        // Carousel cells overlap.
        if (centredMode_ != 0) size = Size(size.width * kCentredStep, size.height * kCentredStep);
        position += direction_ == Direction::HORIZONTAL ? size.width : size.height;
    }
    cellsPositions_[static_cast<size_t>(n)] = position;
}

// Reads the last running position, so updateCellPositions must have run first. Across the scroll
// axis the container takes the view's size.
void TableView::updateContentSize() {
    const ssize_t n = cellCount();
    Size size;
    if (n > 0) {
        const float end = cellsPositions_[static_cast<size_t>(n)];
        size = direction_ == Direction::HORIZONTAL ? Size(end, viewSize_.height) : Size(viewSize_.width, end);
    }
    setContentSize(size);
    // reloadData sets oldDirection_ to NONE, so each reload passes this test and puts the scroll
    // offset back to its starting place.
    if (direction_ != oldDirection_) {
        if (direction_ == Direction::HORIZONTAL) {
            setContentOffset(Vec2(0.0f, 0.0f));
        } else {
            setContentOffset(Vec2(0.0f, getMinContainerOffset().y));
        }
        oldDirection_ = direction_;
    }
}

// Expects an index below the cell count of the last reload; the array is read without a check.
Vec2 TableView::getCellOffset(ssize_t index) const {
    const float start = cellsPositions_[static_cast<size_t>(index)];
    Vec2 offset = direction_ == Direction::HORIZONTAL ? Vec2(start, 0.0f) : Vec2(0.0f, start);
    if (vordering_ == VerticalFillOrder::TOP_DOWN) {
        // Positions run from the top here while y grows upwards, so y is flipped. With content 150
        // high, a cell starting at 40 and 60 high gets y = 150 - 40 - 60 = 50. The height is asked
        // for again and must match the one measured at the reload.
        const float height = const_cast<TableView*>(this)->cellSize(index).height;
        offset.y = container_->getContentSize().height - offset.y - height;
    }
    return offset;
}

// Binary search for the cell whose span holds the coordinate along the scroll axis. With positions
// 0, 40, 100, 150, a search for 70 gives 1. Both ends of a span count, so a shared edge belongs to
// whichever cell is probed first: 100 gives 1, not 2.
ssize_t TableView::indexFromOffset(Vec2 offset) const {
    const auto n = static_cast<ssize_t>(cellsPositions_.size()) - 1;
    if (vordering_ == VerticalFillOrder::TOP_DOWN) offset.y = container_->getContentSize().height - offset.y;
    const float search = direction_ == Direction::HORIZONTAL ? offset.x : offset.y;
    ssize_t low = 0;
    ssize_t high = n - 1;
    while (high >= low) {
        const ssize_t mid = low + (high - low) / 2;
        const float start = cellsPositions_[static_cast<size_t>(mid)];
        const float end = cellsPositions_[static_cast<size_t>(mid) + 1];
        if (search >= start && search <= end) return mid;
        if (search < start) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    // A coordinate before the first cell leaves low at 0 and yields 0, as does an empty table. One
    // past the end pushes low to n and yields -1, which callers must handle.
    return low <= 0 ? 0 : -1;
}

TableViewCell* TableView::cellAtIndex(ssize_t index) const {
    // The index set spares a walk through the used cells when the index is not on show.
    if (indices_.find(index) == indices_.end()) return nullptr;
    for (TableViewCell* cell : cellsUsed_) {
        if (cell->getIndex() == index) return cell;
    }
    return nullptr;
}

void TableView::updateCellAtIndex(ssize_t index) {
    if (index < 0) return;
    keepAliveThroughCallout(this);
    const ssize_t n = cellCount();
    // A cell is placed by the positions of the last reload: one that the data source
    // has added since then has no place until the next reload.
    const auto placed = static_cast<ssize_t>(cellsPositions_.size()) - 1;
    if (n == 0 || index > n - 1 || index >= placed) return;
    // Recycling comes before the request, so that the data source can get the old cell back
    // through dequeueCell.
    if (TableViewCell* used = cellAtIndex(index)) recycleCell(used);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, index);
    if (!cell) return;
    // placeCell must come first: it sets the cell's index, which addCellIfNeeded then records in
    // indices_.
    placeCell(index, cell);
    addCellIfNeeded(cell);
}

void TableView::placeCell(ssize_t index, TableViewCell* cell) {
    cell->setAnchorPoint(Vec2(0.0f, 0.0f));
    cell->setPosition(getCellOffset(index));
    if (centredMode_ != 0) {
        // A cell without a widget to centre is left as the data source made it.
        if (ui::Widget* widget = contentWidget(cell)) {
            widget->setAnchorPoint(Vec2(0.5f, 0.5f));
            const Size& container = container_->getContentSize();
            if (direction_ == Direction::HORIZONTAL) widget->setPositionY(container.height * 0.5f);
            if (direction_ == Direction::VERTICAL) widget->setPositionX(container.width * 0.5f);
        }
    }
    cell->setIndex(index);
}

void TableView::addCellIfNeeded(TableViewCell* cell) {
    if (cell->getParent() != container_) container_->addChild(cell);
    cellsUsed_.pushBack(cell);
    indices_.insert(cell->getIndex());
    // The cell was appended whatever its index, so the list may be out of order until the next
    // scroll sorts it.
    isUsedCellsDirty_ = true;
}

void TableView::recycleCell(TableViewCell* cell) {
    keepAliveThroughCallout(this);
    keepAliveThroughCallout(cell);
    if (tableViewDelegate_) tableViewDelegate_->tableCellWillRecycle(this, cell);
    // The used list, the free list and indices_ must change together: a cell left in indices_
    // would count as present and its place would never be refilled. The index is read before reset
    // is called on the cell.
    cellsFreed_.pushBack(cell);
    cellsUsed_.eraseObject(cell);
    isUsedCellsDirty_ = true;
    indices_.erase(cell->getIndex());
    cell->reset();
    if (cell->getParent() == container_) container_->removeChild(cell, true);
}

TableViewCell* TableView::dequeueCell() {
    if (cellsFreed_.empty()) return nullptr;
    TableViewCell* cell = cellsFreed_.front();
    // The free list may hold the last reference, so the cell is retained before it is erased. The
    // autorelease balances that, so the caller does not own the cell and must add or retain it to
    // keep it. Cells come out in the order they were freed.
    cell->retain();
    cellsFreed_.erase(0);
    cell->autorelease();
    return cell;
}

void TableView::reloadData(bool cleanAll) {
    keepAliveThroughCallout(this);
    oldDirection_ = Direction::NONE;
    // Points into a cell without owning it, so it must be dropped before the cells are.
    centreWidget_ = nullptr;
    if (cleanAll) {
        // This branch discards the cells for good, those waiting for reuse included, and does not
        // send tableCellWillRecycle.
        container_->removeAllChildrenWithCleanup(true);
        cellsFreed_.clear();
        cellsUsed_.clear();
    } else {
        // Walks a copy, because the delegate's callback may change cellsUsed_ during the loop.
        for (TableViewCell* cell : Vector<TableViewCell*>(cellsUsed_)) {
            if (tableViewDelegate_) tableViewDelegate_->tableCellWillRecycle(this, cell);
            cellsFreed_.pushBack(cell);
            cell->reset();
            if (cell->getParent() == container_) container_->removeChild(cell, true);
        }
    }
    indices_.clear();
    cellsUsed_.clear();
    updateCellPositions();
    updateContentSize();
    if (cellCount() < 1) return;
    if (centredMode_ != 0) {
        // The first cell in the middle.
        if (direction_ == Direction::HORIZONTAL) {
            // Replaces the offset just set by updateContentSize. With a view 300 wide and cells
            // 200 wide, x = 150 - 100 = 50, which puts the first cell's centre at 150.
            container_->setPosition(Vec2(viewSize_.width * 0.5f - centredCellSize_.width * 0.5f, 0.0f));
        } else if (direction_ == Direction::VERTICAL) {
            container_->setPosition(Vec2(0.0f, viewSize_.height * 0.5f - centredCellSize_.height * 0.5f));
        }
    }
    // Builds the cells visible at the new position; until this point the used list is empty or
    // holds only what the resize brought in.
    scrollViewDidScroll(this);
}

// ---- scrolling ------------------------------------------------------------------------

void TableView::scrollViewDidScroll(ScrollView* /*view*/) {
    keepAliveThroughCallout(this);
    const ssize_t n = cellCount();
    if (n == 0) return;
    // The trimming loops below look only at the front and the back of the list, so it must be in
    // ascending index order.
    if (isUsedCellsDirty_) {
        std::sort(cellsUsed_.begin(), cellsUsed_.end(),
                  [](TableViewCell* a, TableViewCell* b) { return a->getIndex() < b->getIndex(); });
        isUsedCellsDirty_ = false;
    }
    if (tableViewDelegate_) tableViewDelegate_->scrollViewDidScroll(this);

    const ssize_t maxIndex = std::max<ssize_t>(n - 1, 0);
    // The container moves opposite to the view, so the negated offset is the view's lower left
    // corner over the content.
    Vec2 offset = getContentOffset() * -1.0f;
    const float viewHeight = viewSize_.height / container_->getScaleY();
    const float viewWidth = viewSize_.width / container_->getScaleX();
    // From the top down, the first visible cell lies at the view's upper edge. With content 1000
    // high, a view of 400 and the container at y = -600, the upper edge is 600 + 400 = 1000, which
    // indexFromOffset flips to 0, the first cell.
    if (vordering_ == VerticalFillOrder::TOP_DOWN) offset.y += viewHeight;
    ssize_t startIndex = indexFromOffset(offset);
    // Past the end of the content the range is pinned to the last cell.
    if (startIndex == -1) startIndex = n - 1;
    if (vordering_ == VerticalFillOrder::TOP_DOWN) {
        // Moves on to the opposite edge, where the visible range ends.
        offset.y -= viewHeight;
    } else {
        offset.y += viewHeight;
    }
    offset.x += viewWidth;
    ssize_t endIndex = indexFromOffset(offset);
    if (endIndex == -1) endIndex = n - 1;

    while (!cellsUsed_.empty() && cellsUsed_.front()->getIndex() < startIndex) recycleCell(cellsUsed_.front());
    while (!cellsUsed_.empty()) {
        const ssize_t last = cellsUsed_.back()->getIndex();
        if (last > maxIndex || last <= endIndex) break;
        recycleCell(cellsUsed_.back());
    }
    // Cells already in use are left alone; only the gaps in the range are requested from the data
    // source.
    for (ssize_t i = startIndex; i <= endIndex; ++i) {
        if (indices_.find(i) == indices_.end()) updateCellAtIndex(i);
    }
    updateCentredCells();
}

void TableView::updateCentredCells() {
    if (centredMode_ == 0) return;
    keepAliveThroughCallout(this);
    const float middle = viewSize_.width * 0.5f;
    if (direction_ == Direction::HORIZONTAL) {
        const float cellWidth = centredCellSize_.width;
        const float containerX = container_->getPositionX();
        double best = 0.0;
        for (ssize_t index : indices_) {
            TableViewCell* cell = cellAtIndex(index);
            ui::Widget* widget = contentWidget(cell);
            if (!widget) continue;
            // Distance of the cell's centre from the view's middle. With a view 300 wide, cells
            // 200 wide (a step of 180) and the container at x = 50, cell 0 is at |0 + 50 + 100 -
            // 150| = 0 and cell 1 at 180, which gives it a fade of 129 and a scale of 0.86.
            const float distance =
                std::fabs(cellsPositions_[static_cast<size_t>(index)] + containerX + cellWidth * 0.5f - middle);
            // 255 in the middle, 150 half a view away; never below 0 further out.
            const float fade = std::clamp(105.0f / middle * (middle - distance) + 150.0f, 0.0f, 255.0f);
            widget->setOpacity(static_cast<uint8_t>(fade));
            // Cards overlap, so the nearer one must be drawn on top; cardAt relies on the same
            // order to choose between them.
            cell->setLocalZOrder(static_cast<int32_t>(fade));
            // 1.1 in the middle, 0.9 half a view away.
            const double scale = (1.1 - 0.9) / middle * (middle - distance) + 0.9;
            widget->setScale(static_cast<float>(scale));
            if (scale > best) {
                best = scale;
                centreWidget_ = widget;
            }
        }
    }
    // Passes the content's x coordinate that lies under the view's middle.
    if (tableViewDelegate_) tableViewDelegate_->tableViewCentredScroll(middle - container_->getPositionX());
}

// ---- touches --------------------------------------------------------------------------

void TableView::setTouchedCell(TableViewCell* cell) { assignRetained(touchedCell_, cell); }

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!isVisible()) return false;
    keepAliveThroughCallout(this);
    // The base class runs first because the branch below depends on the updated touches_.
    const bool claimed = ScrollView::onTouchBegan(touch, event);
    if (touches_.size() == 1) {
        const ssize_t index = indexFromOffset(container_->convertTouchToNodeSpace(touch));
        setTouchedCell(index == -1 ? nullptr : cellAtIndex(index));
        if (touchedCell_ && tableViewDelegate_) {
            tableViewDelegate_->tableCellHighlight(this, touchedCell_);
            startHoldRepeat(touch);
        }
    } else if (touchedCell_) {
        // With a second finger down the gesture is no longer a tap, so the cell is given up. A
        // running hold repeat ends at its next tick, which finds no touched cell.
        if (tableViewDelegate_) tableViewDelegate_->tableCellUnhighlight(this, touchedCell_);
        setTouchedCell(nullptr);
    }
    return claimed;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    if (!isVisible()) return;
    keepAliveThroughCallout(this);
    // A table that does not scroll lets the move go on to others.
    if (centredMode_ == 0 && !touchMoveEnabled_) return;
    ScrollView::onTouchMoved(touch, event);
    // Once the finger has moved far enough to be a drag, the cell is forgotten, so the release
    // reports no touch.
    if (touchedCell_ && touchMoved_) {
        if (tableViewDelegate_) tableViewDelegate_->tableCellUnhighlight(this, touchedCell_);
        setTouchedCell(nullptr);
        stopHoldRepeatAction();
    }
    // Must follow the base call: a drag there moves the container, and updateCentredCells then
    // picks a centre widget again. Left null, it tells onTouchEnded that this was a drag.
    if (centredMode_ != 0 && centreWidget_) {
        const Vec2 start = touch->getStartLocation();
        const Vec2 now = touch->getLocation();
        if (travelInInches(start.x, now.x) > kMoveInch || travelInInches(start.y, now.y) > kMoveInch) {
            centreWidget_ = nullptr;
        }
    }
    if (event) event->stopPropagation();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (!isVisible()) return;
    keepAliveThroughCallout(this);
    if (centredMode_ != 0) {
        if (!centreWidget_) {
            // The release then glides and settles on a cell.
            touchMoved_ = true;
        } else {
            const Vec2 start = touch->getStartLocation();
            const Vec2 end = touch->getLocation();
            const bool tap = travelInInches(start.x, end.x) < kMoveInch || travelInInches(start.y, end.y) < kMoveInch;
            // Every card a player sees takes a tap, the smaller ones beside the middle too.
            if (tap && tableViewDelegate_) {
                if (TableViewCell* card = cardAt(touch->getLocation())) {
                    tableViewDelegate_->tableCellTouched(this, card, touch);
                }
            }
        }
        setTouchedCell(nullptr);
    } else if (touchedCell_) {
        // The bounding box is in the parent's coordinates, so its origin is converted to be
        // compared with the touch's world location.
        Rect box = getBoundingBox();
        if (parent_) box.origin = parent_->convertToWorldSpace(box.origin);
        if (box.containsPoint(touch->getLocation()) && tableViewDelegate_) {
            tableViewDelegate_->tableCellUnhighlight(this, touchedCell_);
            stopHoldRepeatAction();
            // A hold that has already reported touches does not add another one on release.
            if (!holdFired_) {
                tableViewDelegate_->tableCellTouched(this, touchedCell_, touch);
                if (event) event->stopPropagation();
            }
        }
        setTouchedCell(nullptr);
    }
    // Comes last so that the base class sees touchMoved_ as set above.
    ScrollView::onTouchEnded(touch, event);
}

TableViewCell* TableView::cardAt(const Vec2& point) {
    const Vec2 inView = convertToNodeSpace(point);
    // Cards can reach beyond the window, so a point outside it is refused before any card is
    // tested.
    if (inView.x < 0 || inView.y < 0 || inView.x > viewSize_.width || inView.y > viewSize_.height) return nullptr;
    TableViewCell* found = nullptr;
    for (TableViewCell* cell : cellsUsed_) {
        ui::Widget* widget = contentWidget(cell);
        if (!widget || !widget->isVisible()) continue;
        // In the card's own space, its scale and anchor taken into account.
        const Vec2 local = widget->convertToNodeSpace(point);
        const Size& size = widget->getContentSize();
        if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) continue;
        // Of overlapping cards the highest in z order wins; on a tie, the one found first stays.
        if (!found || cell->getLocalZOrder() > found->getLocalZOrder()) found = cell;
    }
    return found;
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    keepAliveThroughCallout(this);
    ScrollView::onTouchCancelled(touch, event);
    if (!touchedCell_) return;
    if (tableViewDelegate_) tableViewDelegate_->tableCellUnhighlight(this, touchedCell_);
    stopHoldRepeatAction();
    setTouchedCell(nullptr);
}

// ---- hold to repeat -------------------------------------------------------------------

void TableView::startHoldRepeat(Touch* touch) {
    if (!holdRepeatEnabled_ || centredMode_ != 0 || repeating_) return;
    // The touch is reported again on later ticks, so it is retained until the repeat stops.
    assignRetained(heldTouch_, touch);
    // The whole sequence loops, so the first report comes after kHoldFirstDelay and later ones are
    // kHoldRepeatDelay plus kHoldFirstDelay apart.
    Action* repeat = RepeatForever::create(Sequence::create(DelayTime::create(kHoldFirstDelay),
                                                            CallFunc::create([this] { onHoldRepeatTick(); }),
                                                            DelayTime::create(kHoldRepeatDelay), nullptr));
    repeat->setTag(kHoldRepeatTag);
    runAction(repeat);
    repeating_ = true;
    holdFired_ = false;
}

void TableView::onHoldRepeatTick() {
    if (tableViewDelegate_ && touchedCell_ && isTouchEnabled()) {
        // The report may reload the table, or close it: the table and the cell stay
        // alive through it.
        keepAliveThroughCallout(this);
        keepAliveThroughCallout(touchedCell_);
        tableViewDelegate_->tableCellTouched(this, touchedCell_, heldTouch_);
        holdFired_ = true;
        return;
    }
    // Reached when the delegate or the touched cell is gone or touches are switched off: the
    // repeat then ends itself.
    stopHoldRepeatAction();
}

void TableView::stopHoldRepeatAction() {
    // The same conditions as in startHoldRepeat, so calling this with no repeat running does
    // nothing.
    if (!holdRepeatEnabled_ || centredMode_ != 0 || !repeating_) return;
    safeRelease(heldTouch_);
    stopActionByTag(kHoldRepeatTag);
    repeating_ = false;
}

}  // namespace wren::extension
