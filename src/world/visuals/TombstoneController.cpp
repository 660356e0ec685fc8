/*
 * Places, counts and collects tombstones, grouped by unit type. load fills the type table, and
 * addTombstone then raises the count of a near tombstone or places a node, taking a collected one
 * before loading from the node file. collect moves the placed nodes to the spare queue and reports
 * the sums. In each set, placed and counts run in parallel: an index means the same tombstone in
 * both, so they must grow and empty together.
 */
#include "src/world/visuals/TombstoneController.h"

#include <cstdio>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "src/world/MapSeralizer.h"
#include "src/world/SceneNodes.h"
#include "src/world/objects/GameObject.h"

namespace {

}  // namespace

TombstoneController* TombstoneController::instance() {
    // Kept to the end of the process: the world's scene creator clears it when the
    // world goes, which may be during the exit.
    static auto* const controller = new TombstoneController();
    return controller;
}

void TombstoneController::load(const pugi::xml_node& settings) {
    for (const pugi::xml_node& child : settings.children()) {
        if (child.type() != pugi::node_element) continue;
        const uint32_t type = kestrel::HashString(child.attribute("type").as_string()).id();
        if (types_.count(type)) continue;
        auto set = std::make_unique<tombstonetype_t>();
        set->nodeFile = child.attribute("node").as_string();
        types_.emplace(type, std::move(set));
    }
}

std::string TombstoneController::nodeFileFor(const std::string& pattern, int32_t race) {
    // The pattern comes with a downloadable scene file: its one "%s" is the only thing
    // replaced, and any other "%" stays as it is, so the name is never a format.
    std::string name = pattern;
    // Only the first "%s" is replaced: "a_%s_%s" with the race name "orc" gives "a_orc_%s". The
    // length limit applies to the finished name, not the pattern.
    const size_t at = name.find("%s");
    if (at != std::string::npos) name.replace(at, 2, MapSeralizer::raceFolder(race));
    return name.size() > kMaxNodeFile ? std::string() : name;
}

int32_t TombstoneController::drawOrderAt(const kestrel::Vector2F& point) {
    // Uses the game objects' own ordering, so a tombstone sorts like an object on the cell under
    // the point.
    return GameObject::drawOrder(GameObject::cellUnder(point));
}

bool TombstoneController::addTombstone(const kestrel::Vector2F& point, uint32_t type, int32_t race) {
    const auto found = types_.find(type);
    if (found == types_.end()) return false;
    tombstonetype_t& set = *found->second;
    for (size_t i = 0; i < set.placed.size(); ++i) {
        const kestrel::Vector2F at = set.placed[i]->getWorldTransform().origin();
        const kestrel::Vector2F d = at - point;
        // Squared lengths spare the square root. An offset of (0.6, 0.7) gives 0.85 and joins this
        // tombstone; (1, 0) gives exactly 1 and does not. The earliest placed match wins, even if
        // a later one is nearer.
        if (d.x * d.x + d.y * d.y < 1.0f) {
            ++set.counts[i];
            return true;
        }
    }
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    kestrel::Node2D* root = scene ? scene->rootNode() : nullptr;
    // Checked before a spare node is taken, so failing here loses none.
    if (!root) return false;
    kestrel::ref_ptr<kestrel::Node2D> node;
    if (!set.spare.empty()) {
        node = set.spare.front();
        set.spare.pop_front();
    } else {
        const std::string file = nodeFileFor(set.nodeFile, race);
        if (!file.empty()) node = scene->createNode2D(file);
    }
    if (!node) return false;
    root->addChild(node.get());
    // A reused node still has the translation from its last place. That one is moved, since adding
    // another would shift the node twice.
    kestrel::ITransformUnit* unit = node->getTransformUnit(kestrel::TU_TRANSLATE, 0);
    kestrel::ref_ptr<kestrel::ITransformUnit> added;
    if (!unit) {
        added = node->addTransformUnit(kestrel::TU_TRANSLATE);
        unit = added.get();
    }
    if (unit) unit->setTranslate(point);
    node->setZ(drawOrderAt(point));
    // Both lists grow here, after the last possible failure, which keeps their indexes matched.
    set.placed.push_back(node);
    set.counts.push_back(1);
    return true;
}

bool TombstoneController::hitTest(const kestrel::Vector2F& point) {
    for (const auto& [type, set] : types_) {
        for (const auto& node : set->placed) {
            const kestrel::RectF& box = node->worldBox(true);
            if (box.lt.x <= point.x && point.x <= box.rb.x && box.lt.y <= point.y && point.y <= box.rb.y) return true;
        }
    }
    return false;
}

std::string TombstoneController::collect() {
    if (types_.empty()) return std::string();
    std::string text = "[";
    for (const auto& [type, set] : types_) {
        // Summed in 64 bits so that adding many 32-bit counts cannot overflow.
        int64_t sum = 0;
        for (int32_t count : set->counts) sum += count;
        for (const auto& node : set->placed) {
            // The spare queue takes its reference before the node leaves its parent and placed is
            // cleared, so the node lives on for reuse.
            set->spare.push_back(node);
            detachFromParent(node.get());
        }
        set->placed.clear();
        set->counts.clear();
        char entry[64];
        // Types appear in ascending id order, those without tombstones with 0: counts 2 and 1 for
        // type 7 and none for type 9 give [{"gd":7,"nm":3},{"gd":9,"nm":0}]. The longest entry has
        // 35 characters and fits the buffer.
        std::snprintf(entry, sizeof entry, "%s{\"gd\":%u,\"nm\":%d}", text.size() > 1 ? "," : "", type,
                      static_cast<int32_t>(sum));
        text += entry;
    }
    return text + "]";
}

void TombstoneController::clear() { types_.clear(); }
