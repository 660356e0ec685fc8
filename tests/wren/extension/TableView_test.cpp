#include "wren/extension/TableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/wren/ui/ScrollFixture.h"
#include "wren/nodes/Layer.h"
#include "wren/platform/Device.h"
#include "wren/ui/Layout.h"

namespace wren::extension {
namespace {

using Phase = test::WidgetTest::Phase;

const Color4B kCellColour(40, 160, 220, 255);

// Cells of one size, each holding a coloured panel (a widget, for centred mode) or a
// plain node; recycled cells are taken first.
class Cells : public TableViewDataSource {
public:
    ssize_t count = 0;
    Size size{200, 50};
    // Indexes whose cell holds a plain node instead of a widget.
    std::vector<ssize_t> plain;
    int made = 0;
    int asked = 0;

    Size cellSizeForTable(TableView*) override { return size; }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t index) override {
        ++asked;
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            ++made;
            cell = TableViewCell::create();
        }
        cell->removeAllChildren();
        if (std::find(plain.begin(), plain.end(), index) != plain.end()) {
            cell->addChild(LayerColor::create(kCellColour, size.width, size.height));
        } else {
            ui::Layout* panel = ui::Layout::create();
            panel->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
            panel->setBackGroundColor(Color3B(kCellColour.r, kCellColour.g, kCellColour.b));
            panel->setContentSize(size);
            cell->addChild(panel);
        }
        return cell;
    }
};

// What the table reports, as text: "touched 3", "highlight 3", ...
class Reports : public TableViewDelegate {
public:
    std::vector<std::string> log;
    std::vector<float> carousel;
    TableView* reloadOnTouch = nullptr;
    // Taken out of the tree (the screen closes) on a touch report, or on a scroll.
    TableView* closeOnTouch = nullptr;
    TableView* closeOnScroll = nullptr;

    void tableCellTouched(TableView*, TableViewCell* cell, Touch*) override {
        note("touched", cell);
        if (reloadOnTouch) reloadOnTouch->reloadData(true);
        close(closeOnTouch);
    }
    void scrollViewDidScroll(ScrollView*) override { close(closeOnScroll); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { note("highlight", cell); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override { note("unhighlight", cell); }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override { note("recycle", cell); }
    void tableViewCentredScroll(float position) override { carousel.push_back(position); }

    int count(const std::string& what) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const std::string& s) { return s.rfind(what, 0) == 0; }));
    }

private:
    static void close(TableView*& table) {
        if (!table) return;
        table->removeFromParent();
        table = nullptr;
    }
    void note(const char* what, TableViewCell* cell) {
        log.push_back(std::string(what) + " " + std::to_string(cell ? cell->getIndex() : -2));
    }
};

class TableViewTest : public test::ScrollTest {
protected:
    // A vertical 200 x 200 table at (100, 100).
    TableView* table(ssize_t cells, TableView::VerticalFillOrder order = TableView::VerticalFillOrder::BOTTOM_UP) {
        cells_.count = cells;
        TableView* t = TableView::create(&cells_, Size(200, 200));
        t->setVerticalFillOrder(order);
        t->setDelegate(&reports_);
        t->setPosition(Vec2(100, 100));
        scene_->addChild(t);
        t->reloadData();
        return t;
    }
    static std::vector<ssize_t> used(TableView* t) {
        std::vector<ssize_t> indexes;
        for (TableViewCell* cell : t->getUsedCells()) indexes.push_back(cell->getIndex());
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    static float threshold() { return ScrollView::kMoveInch * static_cast<float>(Device::getDPI()); }

    Cells cells_;
    Reports reports_;
};

TEST_F(TableViewTest, CellsStackFromTheBottomOrFromTheTop) {
    TableView* up = table(3);
    EXPECT_EQ(up->getCellPositions(), (std::vector<float>{0, 50, 100, 150}));
    ASSERT_NE(up->cellAtIndex(0), nullptr);
    EXPECT_FLOAT_EQ(up->cellAtIndex(0)->getPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(up->cellAtIndex(2)->getPositionY(), 100.0f);
    EXPECT_EQ(up->getContentSize(), Size(200, 150));

    TableView* down = table(3, TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_FLOAT_EQ(down->cellAtIndex(0)->getPositionY(), 150.0f - 50.0f);
    EXPECT_FLOAT_EQ(down->cellAtIndex(2)->getPositionY(), 0.0f);

    // No cells: one position, an empty container, no cell asked for.
    cells_.asked = 0;
    TableView* none = table(0);
    EXPECT_EQ(none->getCellPositions(), std::vector<float>{0});
    EXPECT_EQ(none->getContentSize(), Size(0, 0));
    EXPECT_EQ(cells_.asked, 0);
    EXPECT_EQ(none->cellAtIndex(0), nullptr);
}

TEST_F(TableViewTest, OnlyVisibleCellsExistAndLeavingCellsAreReused) {
    TableView* t = table(100);
    // Bottom up, a tall container shows its top: the last cells.
    EXPECT_EQ(used(t), (std::vector<ssize_t>{96, 97, 98, 99}));
    EXPECT_EQ(cells_.made, 4);
    // Between cell edges, five cells show.
    t->setContentOffset(Vec2(0, -2025));
    EXPECT_EQ(used(t), (std::vector<ssize_t>{40, 41, 42, 43, 44}));
    EXPECT_EQ(reports_.count("recycle"), 4);
    EXPECT_EQ(cells_.made, 5) << "the cells that left were used again";
    EXPECT_TRUE(t->getFreeCells().empty());

    // A reload frees the cells in use and hands them out again.
    t->reloadData(false);
    EXPECT_EQ(used(t), (std::vector<ssize_t>{96, 97, 98, 99}));
    EXPECT_EQ(cells_.made, 5);
    EXPECT_EQ(t->getFreeCells().size(), 1);
    // After a clean reload nothing is left to reuse: the container starts empty.
    Node* extra = Node::create();
    t->addChild(extra);
    EXPECT_EQ(extra->getParent(), t->getContainer());
    t->reloadData(true);
    EXPECT_EQ(cells_.made, 9);
    EXPECT_EQ(extra->getParent(), nullptr) << "a clean reload empties the container";
    EXPECT_EQ(t->dequeueCell(), nullptr);

    // Out of range indexes are ignored.
    t->updateCellAtIndex(-1);
    t->updateCellAtIndex(100);
    EXPECT_EQ(t->getUsedCells().size(), 4);
}

TEST_F(TableViewTest, AFillOrderChangeReloadsWithoutCleaning) {
    TableView* t = table(10);
    const int made = cells_.made;
    const size_t inUse = t->getUsedCells().size();
    EXPECT_EQ(used(t).back(), 9) << "bottom up: the last cell at the top";
    t->setVerticalFillOrder(TableView::VerticalFillOrder::BOTTOM_UP);
    EXPECT_EQ(reports_.count("recycle"), 0) << "the same order changes nothing";
    t->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_EQ(reports_.count("recycle"), static_cast<int>(inUse));
    EXPECT_EQ(cells_.made, made);
    EXPECT_EQ(used(t).front(), 0) << "top down: the first cell at the top";
}

TEST_F(TableViewTest, HoldingACellRepeatsItsTouch) {
    struct Row {
        int frames;
        std::vector<int> reportedAt;
        int onRelease;
    };
    // Reports at 0.1 s and every 0.25 s after (frames 6, 21, 36 of 1/60 s; the tick
    // in which the finger went down only starts the clock); a release reports only
    // when none came.
    const Row rows[] = {{3, {}, 1}, {24, {6, 21}, 0}, {40, {6, 21, 36}, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frames);
        TableView* t = table(4);
        reports_.log.clear();
        touch(Phase::BEGIN, Vec2(200, 125));
        std::vector<int> reportedAt;
        for (int frame = 0; frame <= row.frames; ++frame) {
            const int before = reports_.count("touched");
            frames(1);
            if (reports_.count("touched") > before) reportedAt.push_back(frame);
        }
        touch(Phase::END, Vec2(200, 125));
        EXPECT_EQ(reportedAt, row.reportedAt);
        EXPECT_EQ(reports_.count("touched"), static_cast<int>(row.reportedAt.size()) + row.onRelease);
        EXPECT_EQ(reports_.count("highlight"), 1);
        EXPECT_EQ(reports_.count("unhighlight"), 1);
        frames(30);
        EXPECT_EQ(reports_.count("touched"), static_cast<int>(row.reportedAt.size()) + row.onRelease)
            << "the repeat stopped with the release";
        t->removeFromParent();
    }
}

TEST_F(TableViewTest, AMovePastTheThresholdCancelsTheTouch) {
    TableView* t = table(20);
    t->setContentOffset(Vec2(0, -400));
    touch(Phase::BEGIN, Vec2(200, 125));
    frames(3);
    touch(Phase::MOVE, Vec2(200, 125 + threshold() + 1));
    EXPECT_EQ(reports_.count("unhighlight"), 1);
    frames(30);
    touch(Phase::END, Vec2(200, 125 + threshold() + 1));
    EXPECT_EQ(reports_.count("touched"), 0);
}

TEST_F(TableViewTest, WithTouchMovesOffMovingNeitherScrollsNorStopsTheRepeat) {
    TableView* t = table(20);
    t->setTouchMoveEnabled(false);
    t->setContentOffset(Vec2(0, -400));
    touch(Phase::BEGIN, Vec2(200, 125));
    touch(Phase::MOVE, Vec2(200, 200));
    EXPECT_FLOAT_EQ(t->getContentOffset().y, -400.0f);
    frames(24);
    EXPECT_EQ(reports_.count("touched"), 2);
    touch(Phase::CANCEL, Vec2(200, 200));
    frames(30);
    EXPECT_EQ(reports_.count("touched"), 2);
    EXPECT_EQ(reports_.count("unhighlight"), 1);
}

TEST_F(TableViewTest, AReloadFromATouchReportLeavesNothingDangling) {
    TableView* t = table(4);
    reports_.reloadOnTouch = t;
    touch(Phase::BEGIN, Vec2(200, 125));
    frames(40);  // three reports, each reloading cleanly
    pool_.clear();
    touch(Phase::END, Vec2(200, 125));
    EXPECT_EQ(reports_.count("touched"), 3);
    reports_.reloadOnTouch = nullptr;
}

// A node that says when it is destroyed.
class GoneNode : public Node {
public:
    explicit GoneNode(bool* gone) : gone_(gone) { autorelease(); }
    ~GoneNode() override { *gone_ = true; }

private:
    bool* gone_;
};

// A screen closes itself from its table's delegate (a chosen entry opens another
// screen): the table's own code after the report still runs on a live table, which goes
// once the frame is over.
TEST_F(TableViewTest, ATableClosedByItsDelegateGoesCleanly) {
    struct Row {
        const char* name;
        TableView* Reports::*close;
        int holdFrames;
        float moveBy;
    };
    const Row rows[] = {
        {"closed by the touch of a tap", &Reports::closeOnTouch, 0, 0},
        {"closed by the first report of a held finger", &Reports::closeOnTouch, 10, 0},
        {"closed as it scrolls under the finger", &Reports::closeOnScroll, 0, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TableView* t = table(20);
        bool gone = false;
        t->addChild(new GoneNode(&gone));
        reports_.*row.close = t;
        pool_.clear();  // only the scene holds the table now
        touch(Phase::BEGIN, Vec2(200, 125));
        frames(row.holdFrames);
        if (row.moveBy != 0) touch(Phase::MOVE, Vec2(200, 125 + row.moveBy));
        touch(Phase::END, Vec2(200, 125 + row.moveBy));
        frames(2);
        EXPECT_EQ(reports_.*row.close, nullptr) << "the delegate closed the table";
        EXPECT_EQ(scene_->getChildrenCount(), 0);
        EXPECT_FALSE(gone) << "it lives out the frame";
        pool_.clear();
        EXPECT_TRUE(gone);
        reports_.*row.close = nullptr;
    }
}

// Cells are placed by the positions of the last reload: a data source that has grown
// since then has its new cells shown at the next reload, not before.
TEST_F(TableViewTest, UpdatingACellTheLastReloadDidNotPlaceDoesNothing) {
    TableView* t = table(3);
    ASSERT_EQ(t->getCellPositions().size(), 4u);
    cells_.count = 5;
    const int asked = cells_.asked;
    t->updateCellAtIndex(3);
    t->updateCellAtIndex(4);
    EXPECT_EQ(cells_.asked, asked);
    EXPECT_EQ(t->cellAtIndex(4), nullptr);
    t->updateCellAtIndex(2);
    EXPECT_EQ(cells_.asked, asked + 1) << "a placed cell is still updated";
    t->reloadData();
    EXPECT_EQ(t->getCellPositions().size(), 6u);
    EXPECT_NE(t->cellAtIndex(4), nullptr);
}

// A carousel: a view 640 wide with cells 320 wide, laid out every 288.
class CarouselTest : public TableViewTest {
protected:
    TableView* carousel(ssize_t count, Size cell = Size(320, 100)) {
        cells_.count = count;
        cells_.size = cell;
        TableView* t = TableView::create(&cells_, Size(10, 10));
        t->setCenteredMode(1);
        t->setDirection(ScrollView::Direction::HORIZONTAL);
        t->setViewSize(Size(640, 100));
        t->setDelegate(&reports_);
        t->setPosition(Vec2(0, 300));
        scene_->addChild(t);
        t->reloadData();
        return t;
    }
    static ui::Widget* content(TableView* t, ssize_t index) {
        return dynamic_cast<ui::Widget*>(t->cellAtIndex(index)->getChildren().at(0));
    }
};

TEST_F(CarouselTest, TheCellInTheMiddleIsLargestAndInFront) {
    TableView* t = carousel(5);
    EXPECT_FLOAT_EQ(t->getCellPositions()[1], 288.0f);
    EXPECT_FLOAT_EQ(t->getContentOffset().x, 160.0f) << "the first cell in the middle";
    EXPECT_FLOAT_EQ(t->getPositionY(), 300.0f - 55.0f) << "lowered by half the widened height";
    ui::Widget* first = content(t, 0);
    EXPECT_FLOAT_EQ(first->getScaleX(), 1.1f);
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_EQ(t->cellAtIndex(0)->getLocalZOrder(), 255);
    EXPECT_EQ(t->getCentreWidget(), first);
    EXPECT_FLOAT_EQ(first->getPositionY(), 55.0f) << "centred across the widened container";
    ASSERT_FALSE(reports_.carousel.empty());
    EXPECT_FLOAT_EQ(reports_.carousel.back(), 320.0f - 160.0f);

    // Half a view away.
    t->setContentOffset(Vec2(-160, 0));
    EXPECT_NEAR(first->getScaleX(), 0.9f, 1e-6);
    EXPECT_EQ(first->getOpacity(), 150);
    EXPECT_EQ(t->cellAtIndex(0)->getLocalZOrder(), 150);
    EXPECT_FLOAT_EQ(reports_.carousel.back(), 480.0f);
}

TEST_F(CarouselTest, CellsWithoutAWidgetAreLeftAloneAndFarCellsFadeOutNoFurther) {
    cells_.plain = {1};
    TableView* t = carousel(3);
    t->setContentOffset(Vec2(100, 0));
    ASSERT_NE(t->cellAtIndex(1), nullptr);
    EXPECT_FLOAT_EQ(t->cellAtIndex(1)->getScaleX(), 1.0f);
    EXPECT_EQ(t->getCentreWidget(), content(t, 0));

    // Cells wider than the view: the next one's middle can be far beyond half a view.
    cells_.plain.clear();
    TableView* wide = carousel(2, Size(1000, 100));
    wide->setContentOffset(Vec2(-261, 0));
    ASSERT_NE(wide->cellAtIndex(1), nullptr);
    EXPECT_EQ(content(wide, 1)->getOpacity(), 0);
    EXPECT_EQ(wide->cellAtIndex(1)->getLocalZOrder(), 0);
}

// Every card shown takes a tap, the smaller ones beside the middle too; a tap where no
// card shows counts for none.
TEST_F(CarouselTest, ATapCountsForTheCardItFallsOn) {
    TableView* t = carousel(5);
    reports_.log.clear();
    tap(Vec2(320, 300));
    EXPECT_EQ(reports_.count("touched 0"), 1);
    ui::Widget* side = content(t, 1);
    ASSERT_LT(side->getScaleX(), 1.0f) << "not a smaller card beside the middle";
    // Its right half, clear of the middle card.
    tap(side->convertToWorldSpace(Vec2(side->getContentSize().width * 0.75f, side->getContentSize().height / 2)));
    EXPECT_EQ(reports_.count("touched 1"), 1) << "the card beside the middle one";
    EXPECT_EQ(reports_.count("touched"), 2);
    // Just above the smaller side card, still inside the view.
    const Vec2 top = side->convertToWorldSpace(Vec2(side->getContentSize().width / 2, side->getContentSize().height));
    const float viewTop = t->convertToWorldSpace(Vec2(0, t->getViewSize().height)).y;
    ASSERT_LT(top.y + 3.0f, viewTop) << "the side card fills the view's height";
    tap(top + Vec2(0, 3.0f));
    EXPECT_EQ(reports_.count("touched"), 2) << "a tap beside every card";
}

// A table inside a layout clipped by scissor: its content shows only where both boxes
// overlap, and nowhere when they do not.
TEST_F(TableViewTest, AClippedTableDrawsOnlyWhereBothBoxesOverlap) {
    struct Row {
        Vec2 table;
        Vec2 inside;
        std::vector<Vec2> outside;
    };
    const Row rows[] = {
        {Vec2(150, 150), Vec2(200, 200), {Vec2(320, 200), Vec2(200, 320), Vec2(120, 200)}},
        {Vec2(400, 100), Vec2(-1, -1), {Vec2(200, 200), Vec2(450, 200), Vec2(290, 290)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.table.x);
        ui::Layout* box = panel(Size(200, 200), Color3B(0, 0, 0));
        box->setBackGroundColorType(ui::Layout::BackGroundColorType::NONE);
        box->setClippingType(ui::Layout::ClippingType::SCISSOR);
        box->setClippingEnabled(true);
        box->setPosition(Vec2(100, 100));
        scene_->addChild(box);
        cells_.count = 10;
        cells_.size = Size(200, 50);
        TableView* t = TableView::create(&cells_, Size(200, 200));
        t->setPosition(row.table - Vec2(100, 100));
        box->addChild(t);
        t->reloadData();
        // Something of the caller's in the container, reaching over the whole box.
        LayerColor* wide = LayerColor::create(kCellColour, 1000, 1000);
        wide->setPosition(Vec2(-500, -300));
        t->addChild(wide, -1);
        renderScene();
        if (row.inside.x >= 0) {
            EXPECT_EQ(at(row.inside.x, row.inside.y), rgba(kCellColour));
        }
        for (const Vec2& p : row.outside) EXPECT_EQ(at(p.x, p.y), kBlack) << p.x << ", " << p.y;
        box->removeFromParent();
    }
}

}  // namespace
}  // namespace wren::extension
