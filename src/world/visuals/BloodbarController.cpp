#include "src/world/visuals/BloodbarController.h"

#include <algorithm>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"

namespace {

// The scene creator's hit-point bar pools, by kind.
const kestrel::HashString& barPool(int32_t kind) {
    static const kestrel::HashString own("0");
    static const kestrel::HashString enemy("1");
    return kind == 0 ? own : enemy;
}

}  // namespace

BloodbarController* BloodbarController::instance() {
    // Kept to the end of the process: objects give their bars back when they go, and
    // the last ones may go during the exit's destruction of their centres.
    static auto* const controller = new BloodbarController();
    return controller;
}

Bloodbar* BloodbarController::acquire(kestrel::Node2D* parent, int32_t kind, int32_t sizeIndex,
                                      const kestrel::Vector2F& offset) {
    if (kind < 0 || kind > 1) return nullptr;
    if (free_.empty()) {
        blocks_.push_back(std::make_unique<Bloodbar[]>(kBlockBars));
        Bloodbar* block = blocks_.back().get();
        for (size_t i = 0; i < kBlockBars; ++i) {
            all_.push_back(&block[i]);
            free_.push_back(&block[i]);
        }
    }
    // The list node moves with the bar: nothing is allocated.
    active_.splice(active_.end(), free_, free_.begin());
    Bloodbar* bar = active_.back();
    kestrel::ProgressNode* node = nullptr;
    if (SceneCreator* creator = GameWorld::instance().sceneCreator()) node = creator->takeHitPointBar(barPool(kind));
    if (node) node->setSize(barSize(sizeIndex));
    bar->attach(parent, node, offset);
    return bar;
}

void BloodbarController::takeBack(std::list<Bloodbar*>::iterator entry) {
    Bloodbar* bar = *entry;
    // Out of the active list first: the object told may ask for another bar.
    free_.splice(free_.end(), active_, entry);
    kestrel::ProgressNode* node = bar->node;
    bar->detach();
    bar->node = nullptr;
    if (node) {
        if (SceneCreator* creator = GameWorld::instance().sceneCreator()) creator->returnHitPointBar(node);
    }
}

void BloodbarController::release(Bloodbar* bar) {
    const auto entry = std::find(active_.begin(), active_.end(), bar);
    if (entry != active_.end()) takeBack(entry);
}

void BloodbarController::releaseAll() {
    while (!active_.empty()) takeBack(active_.begin());
}

void BloodbarController::clear() {
    // The objects showing bars forget them before the blocks go.
    releaseAll();
    free_.clear();
    all_.clear();
    blocks_.clear();
}

void BloodbarController::setBarSize(int32_t index, const kestrel::Vector2F& size) { sizes_[index == 0 ? 0 : 1] = size; }

bool BloodbarController::onTimer(uint64_t milliseconds) {
    const int32_t step = static_cast<int32_t>(std::min<uint64_t>(milliseconds, kShowMs + 1));
    for (auto entry = active_.begin(); entry != active_.end();) {
        Bloodbar* bar = *entry;
        bar->elapsed = std::min(bar->elapsed + step, Bloodbar::kReleasedElapsed);
        const auto next = std::next(entry);
        if (bar->elapsed > kShowMs) takeBack(entry);
        entry = next;
    }
    return true;
}
