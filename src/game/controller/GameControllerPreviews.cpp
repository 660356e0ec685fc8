// Buildings, moats and units shown inside widgets: the building's own scene node, a
// preview node from the node files, or an icon, drawn through the controller's culler.
#include <algorithm>
#include <cstdio>
#include <map>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/SceneIconMan.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Widget.h"

namespace {

// Stands in for the height measured from the box when the node's id is "TownHall"; together with
// the scale below it makes that building ignore the scale the caller passes.
constexpr float kTownHallHeight = 40.0f;
constexpr float kTownHallScale = 1.8f;
// A preview is seen from the height of its box over this.
constexpr float kHeightPerDistance = 0.3f;
// A "house" node with exactly this many children is taken as one picture per direction, so a
// preview must show a single child; with any other count the children stay as loaded.
constexpr size_t kPreviewHouseDirections = 16;

std::string moatPreviewFile(int32_t race) {
    return "datafiles/scene/nodes/" + MapSeralizer::raceFolder(race) + "/Moat_info.x";
}

// The previews loaded so far, by their name's id.
std::map<uint32_t, kestrel::ref_ptr<kestrel::Node2D>>& previewCache() {
    // Allocated once and never deleted, so no node is released by static destructors at exit;
    // clearWidgetNodes empties the map instead.
    static auto* const cache = new std::map<uint32_t, kestrel::ref_ptr<kestrel::Node2D>>();
    return *cache;
}

void moatShow(kestrel::Node2D* node, int32_t level) {
    // The 2 is the argument count and has to match the two pushes, node first and level second.
    homescript::call("GameEntity.moatShow", {}, 2, [&](kestrel::ScriptSystem& s) {
        s.pushUserType("kestrel::Node2D", node);
        s.pushInt(level);
    });
}

void stopSpriteAt(kestrel::Node2D* node, int32_t frame) {
    // A null node or one that is no sprite fails the cast and is left alone, so callers may pass
    // the result of findChildByName unchecked.
    if (auto* sprite = dynamic_cast<kestrel::SpriteNode*>(node)) {
        sprite->stop();
        sprite->setCurFrame(frame);
    }
}

}  // namespace

void GameController::showObjectInWidget(wren::ui::Widget* widget, GameObject* building, float scale) {
    // Null means the selected building, so the call does nothing when there is no selection
    // either.
    if (!building) building = drag_->selected();
    if (!building || !widget) return;
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    if (building->objInfo() == DataKeys::Moat) {
        if (!scene) return;
        // Loaded anew on each call and not through previewCache, because the look depends on this
        // building's race and level.
        const kestrel::ref_ptr<kestrel::Node2D> node = scene->createNode2D(moatPreviewFile(building->getRace()));
        if (!node) return;
        for (const auto& child : node->children()) child->setVisible(true);
        moatShow(node.get(), building->level());
        // The true is no statement about spells: it only makes addNodeToWidget set the culler's
        // flag to false.
        addNodeToWidget(widget, node.get(), true, scale);
        return;
    }
    const IDatabaseObject* record = building->database();
    if (building->getClassType() == OBJC_SOLDIER) {
        auto* image = dynamic_cast<wren::ui::ImageView*>(widget);
        // A soldier is shown as an icon, which needs an ImageView; in another kind of widget, or
        // without a record, nothing is drawn.
        if (image && record) {
            const kestrel::HashString name(record->value({DataKeys::Name, 0}).asString());
            SceneIconMan::instance()->setWidgetIcon(image, name.id(), building->getRace());
        }
        return;
    }
    kestrel::Node2D* node = building->node();
    if (!node) return;
    // Larger buildings are drawn larger: a size of 3 with scale 1.0 gives 1.3. Without a record
    // the scale is used as it came.
    const float size = record ? record->value({DataKeys::Size, 0}).asVector2f().x : 0.0f;
    addNodeToWidget(widget, node, building->getClassType() == OBJC_SPELL, scale + size * 0.1f);
}

void GameController::addNodeToWidget(wren::ui::Widget* widget, kestrel::Node2D* node, bool isSpell, float scale) {
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    if (!widget || !node || !scene) return;
    const bool townHall = node->getId() == "TownHall";
    const kestrel::RectF& box = node->worldBox(true);
    // A box 12 units high gives 12 / 0.3 = 40. The absolute value makes the order of the two
    // corners irrelevant.
    const float height = townHall ? kTownHallHeight : std::fabs(box.rb.y - box.lt.y) / kHeightPerDistance;
    // One culler serves all the widget nodes, so this overwrites the flag left by the node added
    // before.
    culler_.flag = !isSpell;
    wren::Node* host = widget->getVirtualRenderer();
    wren::Node* wrapper = scene->attachUIRender(host, node, height, 0.0f, &culler_);
    if (!wrapper) return;
    wrapper->setScale(townHall ? kTownHallScale : scale);
    if (wrapper->getParent() != host) {
        wrapper->removeFromParent();
        host->addChild(wrapper);
    }
    // Showing a node again may yield a wrapper already listed; keeping it once means
    // clearWidgetNodes detaches it once.
    if (std::find(widgetNodes_.begin(), widgetNodes_.end(), wrapper) == widgetNodes_.end()) {
        widgetNodes_.push_back(wrapper);
    }
}

kestrel::Node2D* GameController::objectPreviewNode(const IDatabaseObject* record) {
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    if (!record || !scene) return nullptr;
    const int32_t race = GameWorld::instance().race();
    const std::string& folder = MapSeralizer::raceFolder(race);
    const std::string& name = record->value({DataKeys::Name, 0}).asString();
    // The race folder is part of the key, so equally named records of two races get separate
    // previews.
    const kestrel::HashString key(folder + name + "ui");
    auto& cache = previewCache();
    // The pointer returned is borrowed from the cache. The posing below runs only after a load, so
    // a hit comes back in whatever state the node was left.
    if (const auto found = cache.find(key.id()); found != cache.end()) return found->second.get();
    const bool moat = record->id() == DataKeys::Moat;
    kestrel::ref_ptr<kestrel::Node2D> node =
        scene->createNode2D(moat ? moatPreviewFile(race) : "datafiles/scene/nodes/" + folder + "/" + name + "1.x");
    if (!node) return nullptr;
    if (moat) moatShow(node.get(), 0);
    // A failed load has returned before this and is not remembered, so the next call tries again.
    cache[key.id()] = node;
    // The first matching case wins: a node with a "stored" child never has its house directions
    // looked at.
    if (record->id() == DataKeys::TransferMatrix && race == 2) {
        stopSpriteAt(node->findChildByName("house"), 3);
    } else if (kestrel::Node2D* stored = node->findChildByName("stored")) {
        stopSpriteAt(stored, 0);
    } else if (kestrel::Node2D* house = node->findChildByName("house");
               house && house->children().size() == kPreviewHouseDirections) {
        for (const auto& child : house->children()) child->setVisible(child->getId() == "9");
    }
    if (!moat) {
        if (kestrel::Node2D* floor = node->findChildByName("floor")) floor->setVisible(false);
    }
    return node.get();
}

void GameController::clearWidgetNodes() {
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    // The list is moved out first, so the member is already empty while the wrappers are taken
    // down.
    const std::vector<wren::Node*> wrappers = std::move(widgetNodes_);
    widgetNodes_.clear();
    for (wren::Node* wrapper : wrappers) {
        wrapper->removeFromParent();
        if (scene) scene->detachUIRender(wrapper);
    }
    // Drops the cache's references, so pointers handed out earlier by objectPreviewNode must not
    // be used after this unless the caller holds its own reference.
    previewCache().clear();
}
