// One frame's visit of a tree of 10,000 nodes: matrices brought up to date and one
// render command queued per node, then the queue cleared as a frame's render does.
#include <benchmark/benchmark.h>

#include <vector>

#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/nodes/Node.h"
#include "wren/renderer/CustomCommand.h"
#include "wren/renderer/Renderer.h"

namespace {

// Queues one command per draw, as a drawing node does.
class QueueingNode : public wren::Node {
public:
    static QueueingNode* create() {
        auto* node = new QueueingNode();
        node->autorelease();
        return node;
    }
    void draw(wren::Renderer* renderer, const wren::Mat4&, uint32_t) override {
        command_.init(globalZOrder_);
        renderer->addCommand(&command_);
    }

private:
    wren::CustomCommand command_;
};

// 100 branches of 99 leaves under one root: 10,000 nodes in all.
wren::Node* buildTree() {
    auto* root = QueueingNode::create();
    root->retain();
    for (int b = 0; b < 100; ++b) {
        auto* branch = QueueingNode::create();
        branch->setPosition(wren::Vec2(static_cast<float>(b), 10.0f));
        branch->setContentSize(wren::Size(20, 20));
        branch->setAnchorPoint(wren::Vec2(0.5f, 0.5f));
        root->addChild(branch, b % 3 - 1);
        for (int l = 1; l < 100; ++l) {
            auto* leaf = QueueingNode::create();
            leaf->setPosition(wren::Vec2(static_cast<float>(l), static_cast<float>(b)));
            leaf->setScale(1.0f + static_cast<float>(l % 5) * 0.1f);
            leaf->setRotation(static_cast<float>(l % 90));
            branch->addChild(leaf, l % 7 - 3);
        }
    }
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
    return root;
}

// state.range(0): 1 moves the root every frame, so every node's model-view matrix
// is recomputed; 0 leaves the tree still, so only the visit and queueing remain.
void visitTree(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    wren::Director* director = wren::Director::getInstance();
    wren::Renderer* renderer = director->getRenderer();
    wren::Node* root = buildTree();
    float angle = 0.0f;
    for (auto _ : state) {
        if (moving) root->setRotation(angle += 0.5f);
        root->visit(renderer, wren::Mat4::IDENTITY, 0);
        // Without a GL view the render only empties the queue.
        renderer->render();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    root->release();
}
BENCHMARK(visitTree)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
