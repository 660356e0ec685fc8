// Scrolling containers at the sizes the game's screens reach:
// - a table of 10,000 cells scrolled by one cell per frame: the visible range found,
//   the cell that left recycled and taken again for the one that came in (target:
//   within 0.2 ms a frame);
// - a list of 1,000 items refreshed after one more is appended: renumbering, layout
//   parameters, the container's size and the column laid out again (target: within
//   2 ms).
#include <benchmark/benchmark.h>

#include "tests/support/HeadlessGL.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/extension/TableView.h"
#include "wren/nodes/Node.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"

namespace {

using namespace wren;

constexpr ssize_t kCells = 10000;
constexpr float kCellHeight = 40;
constexpr int kItems = 1000;

// Cells with a child each, as a game row has, made only when nothing is free.
class Rows : public extension::TableViewDataSource {
public:
    Size cellSizeForTable(extension::TableView*) override { return Size(320, kCellHeight); }
    ssize_t numberOfCellsInTableView(extension::TableView*) override { return kCells; }
    extension::TableViewCell* tableCellAtIndex(extension::TableView* table, ssize_t /*index*/) override {
        extension::TableViewCell* cell = table->dequeueCell();
        if (cell) return cell;
        cell = extension::TableViewCell::create();
        Node* content = Node::create();
        content->setContentSize(Size(320, kCellHeight));
        cell->addChild(content);
        return cell;
    }
};

// Widgets and layers load the engine's shaders when they are made.
bool haveGL(benchmark::State& state) {
    if (test::HeadlessGL::context()) return true;
    state.SkipWithError("no headless OpenGL ES 2 context");
    return false;
}

void BM_TableScrolledACellAFrame(benchmark::State& state) {
    if (!haveGL(state)) return;
    AutoreleasePool pool("table bench");
    Rows rows;
    extension::TableView* table = extension::TableView::create(&rows, Size(320, 480));
    table->retain();
    table->reloadData();
    const float top = table->getContentOffset().y;
    float offset = top;
    for (auto _ : state) {
        offset += kCellHeight;
        // Back to the top once the bottom is reached: once in 10,000 frames.
        if (offset > 0) offset = top;
        table->setContentOffset(Vec2(0, offset));
        // The end of a frame: the recycled cells handed out are let go.
        pool.clear();
    }
    state.counters["cells_in_use"] = static_cast<double>(table->getUsedCells().size());
    table->release();
    pool.clear();
}
BENCHMARK(BM_TableScrolledACellAFrame)->Unit(benchmark::kMicrosecond);

void BM_ListRefreshAfterAnAppend(benchmark::State& state) {
    if (!haveGL(state)) return;
    AutoreleasePool pool("list bench");
    ui::ListView* list = ui::ListView::create();
    list->retain();
    list->setContentSize(Size(320, 480));
    list->setItemsMargin(4);
    const auto append = [list] {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(320, 40));
        list->pushBackItem(item);
    };
    // What the next draw does before anything is drawn.
    const auto refresh = [list] {
        list->doLayout();
        list->getInnerContainer()->doLayout();
    };
    for (int i = 0; i < kItems; ++i) append();
    refresh();
    pool.clear();
    for (auto _ : state) {
        append();
        refresh();
        state.PauseTiming();
        list->removeItem(kItems);
        list->doLayout();
        pool.clear();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(list->getItems().size() + 1);
    list->release();
    pool.clear();
}
BENCHMARK(BM_ListRefreshAfterAnAppend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
