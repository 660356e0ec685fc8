// The action manager stepping 10,000 running actions per frame: spread over
// 10,000 nodes (one each) or packed onto 1,000 nodes (ten each).
#include <benchmark/benchmark.h>

#include <vector>

#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/ActionManager.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Ref.h"
#include "wren/nodes/Node.h"

namespace {

using namespace wren;

void BM_ActionManagerStep(benchmark::State& state) {
    const auto nodes = static_cast<int>(state.range(0));
    const auto perNode = static_cast<int>(state.range(1));
    AutoreleasePool pool("actions bench");
    auto* manager = new ActionManager();
    std::vector<Node*> targets;
    targets.reserve(static_cast<size_t>(nodes));
    for (int n = 0; n < nodes; ++n) {
        Node* node = Node::create();
        targets.push_back(node);
        for (int a = 0; a < perNode; ++a) {
            // A mix of plain, eased and repeating actions that never end during the run.
            ActionInterval* action;
            switch (a % 3) {
                case 0: action = MoveBy::create(1e6f, Vec2(1, 1)); break;
                case 1: action = EaseSineInOut::create(RotateBy::create(1e6f, 360)); break;
                default: action = RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 2), ScaleTo::create(0.5f, 1), nullptr)); break;
            }
            manager->addAction(action, node, false);
        }
    }
    pool.clear();  // the manager holds everything now

    for (auto _ : state) manager->update(1.0f / 60.0f);

    state.SetItemsProcessed(state.iterations() * nodes * perNode);
    benchmark::DoNotOptimize(targets.front()->getPosition());
    manager->release();
}
BENCHMARK(BM_ActionManagerStep)->Args({10000, 1})->Args({1000, 10})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
