/*
 * Carries one object of the scene through its life: init() reads the record, sets up the stores
 * and the node and lets the scripts build the body, and discard() takes it all down again. Placing
 * works from the cell, from which the scene position, the draw order and the cached box follow.
 * Calls into the scripts can come back and change or destroy this same object, so members are
 * checked again after them and the status is set last. Links to stored objects are plain pointers
 * kept on both sides, which must be added and removed in pairs.
 */
#include "src/world/objects/GameObject.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/AgentFactory.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/game/controller/GameController.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneNodes.h"
#include "src/world/ScriptObjects.h"
#include "src/world/objects/GameObjectWatcher.h"
#include "src/world/visuals/BloodbarController.h"

namespace {

// A store's key and the column holding its capacity at each level, in store order.
struct StoreColumn {
    const uint32_t& resource;
    const uint32_t& capacity;
};

const StoreColumn kStoreColumns[] = {
    {DataKeys::crystal, DataKeys::MaxStoredCrystal},
    {DataKeys::magicspring, DataKeys::MaxStoredMagicspring},
    {DataKeys::obsidian, DataKeys::MaxStoredObsidian},
};

// Null for a resource without a capacity column; notfyUpgradeOk() then leaves the store's capacity
// as it was.
const uint32_t* capacityColumnOf(uint32_t resource) {
    for (const StoreColumn& c : kStoreColumns) {
        if (c.resource == resource) return &c.capacity;
    }
    return nullptr;
}

}  // namespace

// A row weighs 40000, as much as 40 columns of 1000, so on the 40 x 40 map the row decides before
// the column. An odd cell (0, 0) gives 1599000, (10, 20) gives 789000 and (39, 39) gives 0; an
// even cell lies one above the odd one.
int32_t GameObject::drawOrder(const Coord& cell) {
    // Cells come from the server and the scripts: computed wide, then held in range.
    const int64_t z = 1599000 - int64_t(1000) * cell.x - int64_t(40000) * cell.y + (cell.odd ? 0 : 1);
    return static_cast<int32_t>(std::clamp<int64_t>(z, INT32_MIN, INT32_MAX));
}

Coord GameObject::cellUnder(const kestrel::Vector2F& scenePoint) {
    const XPoint<float> m = sceneToCell(scenePoint.x, scenePoint.y);
    const auto axis = [](float v) {
        // Plain truncation would fold both sides of zero into cell 0. Here 2.7 gives 2, while -0.5
        // becomes -1.5 and gives -1.
        return v > 0.0f ? kestrel::truncToInt32(v) : kestrel::truncToInt32(double(v) - 1.0);
    };
    return {axis(m.x), axis(m.y), true};
}

GameObject::GameObject() = default;

// Runs the teardown a second time for an object already discarded, so each step there has to cope
// with members that are already empty.
GameObject::~GameObject() { teardown(); }

void* GameObject::operator new(size_t size) { return kestrel::allocMemory(size); }

// Must stay paired with operator new above: the memory comes from the engine layer's allocator and
// has to go back to it.
void GameObject::operator delete(void* block) { kestrel::freeMemory(block); }

void GameObject::init(const IDatabaseObject* record, uint32_t objectId, int32_t level, int32_t race,
                      bool createdByDefenseFacility) {
    objectId_ = objectId;
    level_ = level;
    createdByDefenseFacility_ = createdByDefenseFacility;
    markBoxDirty();
    // The record's fields are read again just for another record or race. The stores and the node
    // below are rebuilt in either case, as the level may have changed.
    if (record && (record != record_ || race != race_)) {
        race_ = race;
        recordId_ = record->id();
        record_ = record;
        classIndex_ = static_cast<uint32_t>(DataCenter::classIndexOf(record->value({DataKeys::Class, 0}).asString()));
        typeName_ = record->value({DataKeys::Name, 0}).asString();
        // Soldiers take no size from the record; the code that places them works from the cell
        // itself.
        if (classIndex_ != OBJC_SOLDIER) {
            // Rounds to the nearest whole cell: 2.6 becomes 3.
            size_ = kestrel::truncToInt32(double(record->value({DataKeys::Size, 0}).asVector2f().x) + 0.5);
        }
    }
    stores_.clear();
    if (record_) {
        const bool produces = record_->value({DataKeys::ProduceResource, 0}).valid();
        for (const StoreColumn& c : kStoreColumns) {
            // The level picks the row of the capacity column. A resource without a value at this
            // level gets no store, so lookups for its key answer 0.
            const kestrel::Variant& capacity = record_->value({c.capacity, static_cast<uint32_t>(level_)});
            if (!capacity.valid()) continue;
            stores_[c.resource] = {c.resource, capacity.asInt(), 0, 0, produces};
        }
    }
    userData_ = 0;
    // Runs the scripts. The status is set after it, so one set by a script during the build is
    // replaced by idle, and the box is marked again because a script may have had it computed
    // meanwhile.
    buildNode();
    status_ = STATUS_IDLE;
    markBoxDirty();
}

void GameObject::buildNode() {
    destroyNode();
    if (kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr()) {
        node_ = scene->createNode2D(typeName_, kestrel::Node2D::KIND_NODE);
        if (node_ && scene->rootNode()) scene->rootNode()->addChild(node_.get());
    }
    buildBody(true);
    // The script may have destroyed the object while building its body.
    if (!node_) return;
    // Separate units let a bounce change its offset and scale without touching the place that
    // setCoord() gave the node.
    rotationUnit_ = node_->addTransformUnit(kestrel::TU_ROTATE);
    bounceOffsetUnit_ = node_->addTransformUnit(kestrel::TU_TRANSLATE);
    positionUnit_ = node_->addTransformUnit(kestrel::TU_TRANSLATE);
    bounceScaleUnit_ = node_->addTransformUnit(kestrel::TU_SCALE);
}

// The units go first, even when there is no node, so no pointer to a unit of the old node is left
// for setCoord() or setBounce().
void GameObject::destroyNode() {
    rotationUnit_ = nullptr;
    bounceOffsetUnit_ = nullptr;
    positionUnit_ = nullptr;
    bounceScaleUnit_ = nullptr;
    if (!node_) return;
    detachFromParent(node_.get());
    node_->removeChildren();
    node_ = nullptr;
}

void GameObject::buildBody(bool firstBuild) {
    // The new body has its own action children.
    currentSprite_ = nullptr;
    currentAction_ = nullptr;
    // The old body leaves the scene here, because addBody() replaces the pointer without detaching
    // what it pointed to. Until a new body is added, box() falls back to the footprint.
    if (body_) {
        detachFromParent(body_.get());
        body_ = nullptr;
    }
    if (!record_) return;
    // The flag passed to the script is true on the first build of classes below OBJC_SOLDIER, and
    // false for each rebuild after an upgrade.
    script::callWithObject("GameEntity.buildBody", this, 1,
                           [&](kestrel::ScriptSystem& s) { s.pushBool(firstBuild && classIndex_ < OBJC_SOLDIER); });
}

void GameObject::discard() {
    if (discarded_) return;
    // Set before the teardown: a nested discard() returns at once, and attachAI() and
    // addStoredObject() refuse the object while it is being taken apart.
    discarded_ = true;
    teardown();
}

void GameObject::teardown() {
    // The holders of this object let it go while its nodes still stand.
    GameObjectWatcher::notifyGone(this);
    if (bar_) BloodbarController::instance()->release(bar_);
    bar_ = nullptr;
    // The agent leaves the battle before the nodes go, so the registry is told while the agent
    // still points to this object.
    withdrawAgent();
    releaseAgentNodes();
    agentNodes_.reset();
    leaveStoredLists();
    for (auto& [key, node] : effectNodes_) detachFromParent(node.get());
    effectNodes_.clear();
    if (body_) {
        detachFromParent(body_.get());
        body_ = nullptr;
    }
    currentSprite_ = nullptr;
    currentAction_ = nullptr;
    destroyNode();
    // Last, after the steps above have finished with the object.
    script::forgetObject(this);
}

void GameObject::leaveStoredLists() {
    // Out of every list that stores this object, and this object's own list emptied.
    const std::vector<GameObject*> holders = std::move(storedIn_);
    storedIn_.clear();
    // storedIn_ has been moved into a local list, so the loop does not walk a list that changes
    // under it. Each holder drops its plain pointer to this object, which would dangle after the
    // deletion.
    for (GameObject* holder : holders) {
        if (holder->stored_) std::erase(*holder->stored_, this);
    }
    clearAllStoredObject();
    stored_.reset();
}

GameObject* GameObject::proxyFor(int32_t race, int32_t level, uint32_t classIndex, const IDatabaseObject* record) {
    // Held by a reference of its own, so that a call that holds and lets it go (a
    // script call on it) never deletes it; kept to the end of the process, past the
    // script system it may have been handed to.
    static auto* const proxy = new kestrel::ref_ptr<GameObject>(new GameObject());
    // Just the descriptive fields are overwritten. The size is not read from the record, so
    // callers should not rely on it.
    GameObject* p = proxy->get();
    p->record_ = record;
    p->recordId_ = record ? record->id() : 0;
    p->level_ = level;
    p->classIndex_ = classIndex;
    p->race_ = race;
    p->typeName_ = record ? record->value({DataKeys::Name, 0}).asString() : std::string();
    return p;
}

// ---- place on the map ----------------------------------------------------------------

void GameObject::setCoord(const Coord& cell, bool updateZ) {
    // Without a node (logic tests, the battle run headless) the object still has its
    // cell: its battle agent is placed from it.
    if (!(cell == cell_)) previousCell_ = cell_;
    cell_ = cell;
    // The flag must be settled before toScene(), since the scene position is computed from the
    // corrected cell. Soldiers keep the flag they were given.
    if (classIndex_ != OBJC_SOLDIER) cell_.odd = (size_ & 1) != 0;
    scenePosition_ = cell_.toScene();
    markBoxDirty();
    if (!node_) return;
    if (positionUnit_) positionUnit_->setTranslate(scenePosition_);
    if (updateZ) node_->setZ(drawOrder(cell_));
}

void GameObject::setPositon(const kestrel::Vector2F& point, bool updateZ) {
    const Coord under = cellUnder(point);
    // cellUnder() sets the odd flag in its result, so a stored cell with the flag clear counts as
    // a change even at the same x and y.
    if (!(under.x == cell_.x && under.y == cell_.y && cell_.odd)) previousCell_ = cell_;
    cell_ = under;
    if (classIndex_ == OBJC_SOLDIER || classIndex_ == OBJC_PEOPLE) {
        scenePosition_ = point;
    } else {
        cell_.odd = (size_ & 1) != 0;
        scenePosition_ = cell_.toScene();
    }
    markBoxDirty();
    if (!node_) return;
    if (positionUnit_) positionUnit_->setTranslate(scenePosition_);
    if (updateZ) {
        // Taken from the cell again, because scenePosition_ of a unit is the point itself and the
        // difference would be zero.
        const kestrel::Vector2F s = cell_.toScene();
        // Orders units within one cell. A point 0.1 below the cell's scene position on both axes
        // adds about (0.1 + 25 * 0.1) * 50 = 130 to the draw order, so y weighs 25 times as much
        // as x.
        const double within = ((double(s.x) - point.x) + 25.0 * (double(s.y) - point.y)) * 50.0;
        node_->setZ(static_cast<int32_t>(
            std::clamp<int64_t>(int64_t(drawOrder(cell_)) + kestrel::truncToInt32(within), INT32_MIN, INT32_MAX)));
    }
}

void GameObject::originCell(int32_t& x, int32_t& y) const {
    if (classIndex_ == OBJC_SOLDIER) {
        x = cell_.x;
        y = cell_.y;
        return;
    }
    // Halving drops the remainder: around cell 10, size 3 starts at 9 and sizes 4 and 5 both start
    // at 8. The subtraction is done in 64 bits so that extreme cells do not overflow.
    x = static_cast<int32_t>(int64_t(cell_.x) - size_ / 2);
    y = static_cast<int32_t>(int64_t(cell_.y) - size_ / 2);
}

const kestrel::RectF& GameObject::box(bool) {
    // Without a node the last box is returned as it stands, even when it is marked dirty.
    if (!node_ || !boxDirty_) return box_;
    if (body_) {
        box_ = body_->worldBox(true);
    } else {
        const kestrel::Vector2F c = cell_.toScene();
        // A cell counts as half a scene unit, so size 4 gives a half side of 1 and a square 2
        // units wide.
        const float half = static_cast<float>(size_) * 0.25f;
        box_ = kestrel::RectF(c.x - half, c.y - half, c.x + half, c.y + half);
    }
    boxDirty_ = false;
    return box_;
}

float GameObject::tagOffset() {
    if (!node_) return 0.0f;
    const kestrel::RectF b = box();
    kestrel::Matrix3F world = node_->getWorldTransform();
    const float worldY = world.origin().y;
    // The terms add up to the distance from the node to the box's rb.y. With lt.y 1, rb.y 3 and
    // the node at 1.5 it is 1 + (2 - 1.5) = 1.5.
    const float h = std::fabs((b.rb.y - b.lt.y) * 0.5f + ((b.lt.y + b.rb.y) * 0.5f - worldY));
    // Keeps labels of flat objects off the ground: 0.3 becomes 0.7, while 0.4 stays.
    return h < 0.4f ? h + 0.4f : h;
}

float GameObject::distanceTo(const GameObject& other) const {
    // Measured between cells, so where a unit stands within its cell makes no difference.
    return cell_.toScene().getDistanceFrom(other.cell_.toScene());
}

void GameObject::setVisible(bool visible) {
    if (node_) node_->setVisible(visible);
}

void GameObject::setOnTop(bool onTop) {
    if (node_) node_->setOnTop(onTop);
}

void GameObject::setBounce(const kestrel::Vector2F& offset, const kestrel::Vector2F& scale) {
    // A destroyed object keeps the offset and scale it had.
    if (!node_ || status_ == STATUS_DESTROYED) return;
    if (bounceOffsetUnit_) bounceOffsetUnit_->setTranslate(offset);
    if (bounceScaleUnit_) bounceScaleUnit_->setScale(scale);
}

// ---- state ------------------------------------------------------------------------------

void GameObject::setStatus(int32_t status) {
    status_ = static_cast<uint32_t>(status);
    markBoxDirty();
}

uint32_t GameObject::notifyBuiltOk() {
    status_ = STATUS_IDLE;
    markBoxDirty();
    if (recordId_ == DataKeys::Moat || classIndex_ == OBJC_SOLDIER) return 0;
    if (recordId_ == DataKeys::ShipYard) {
        GameWorld::instance().createStoredTroop(this, nullptr);
        return 0;
    }
    // The map is sorted by key, so the first store is the one with the lowest resource key, not
    // the first in kStoreColumns.
    return stores_.empty() ? 0 : stores_.begin()->second.type;
}

void GameObject::nitifyBuiltStart(bool quiet) { GameController::instance().onBuildingPlaced(this, quiet); }

uint32_t GameObject::notfyUpgradeOk(int32_t level) {
    // buildBody() calls the scripts, which may destroy this object; the reference keeps its
    // members readable until the return.
    const kestrel::ref_ptr<GameObject> keep(this);
    if (level >= 0) {
        // The level changes before the body is rebuilt, so the script already sees the new one. At
        // INT32_MAX the step up is skipped instead of overflowing.
        level_ = level;
    } else if (level_ < INT32_MAX) {
        ++level_;
    }
    buildBody(false);
    // Checked after the script call, which may have taken the agent away.
    if (agent_) agent_->updateCell();
    status_ = STATUS_IDLE;
    markBoxDirty();
    if (recordId_ == DataKeys::Moat || classIndex_ == OBJC_SOLDIER) return 0;
    if (recordId_ == DataKeys::ShipYard) {
        // The air ship follows its yard.
        if (GameObject* ship = storedObject(0)) {
            const kestrel::ref_ptr<GameObject> keepShip(ship);
            // The yard's level is passed on as it is, so the ship takes that same level rather
            // than counting up by itself.
            ship->notfyUpgradeOk(level_);
        }
        return 0;
    }
    // With several stores there is no single resource to report: the answer is 0 and their
    // capacities stay as they were.
    if (stores_.size() != 1 || !record_) return 0;
    ResHolder& store = stores_.begin()->second;
    if (const uint32_t* column = capacityColumnOf(store.type)) {
        store.capacity = record_->value({*column, static_cast<uint32_t>(level_)}).asInt();
    }
    return store.type;
}

// ---- stores -----------------------------------------------------------------------------

void GameObject::updateResouceStored(uint32_t key, int32_t amount, bool flag) {
    const auto found = stores_.find(key);
    if (found == stores_.end()) return;
    ResHolder& store = found->second;
    // Both amounts start level again, so a fresh amount also resets what is left to plunder.
    store.stored = amount;
    store.remaining = amount;
    // Producers show their filling through their tasks.
    if (flag && store.produces) return;
    // An empty capacity is full as soon as anything is in it.
    float ratio = 0.0f;
    // Guards the division. 150 of 200 shows 0.75, and 250 of 200 is held at 1.
    if (store.capacity != 0) {
        ratio = std::min(static_cast<float>(amount) / static_cast<float>(store.capacity), 1.0f);
    } else if (amount > 0) {
        ratio = 1.0f;
    }
    script::callWithObject("GameEntity.updateStorage", this, 1, [&](kestrel::ScriptSystem& s) { s.pushFloat(ratio); });
}

int32_t GameObject::resouceStoredCaps(uint32_t key, bool flag) const {
    const auto found = stores_.find(key);
    if (found == stores_.end()) return 0;
    // With the flag, a building still under construction counts as having no capacity.
    if (flag && status_ == STATUS_BUILDING) return 0;
    return found->second.capacity;
}

int32_t GameObject::resouceStored(uint32_t key) const {
    const auto found = stores_.find(key);
    // Answers what remains, not the amount last stored.
    return found == stores_.end() ? 0 : found->second.remaining;
}

// ---- stored objects -----------------------------------------------------------------

void GameObject::addStoredObject(GameObject* object) {
    // Once discarded, an object has already left its lists, and a link made after that could
    // outlive it as a dangling pointer.
    if (!object || discarded_ || object->discarded_) return;
    if (!stored_) stored_ = std::make_unique<std::vector<GameObject*>>();
    // Stored once: the lists of both sides stay as long as the objects there are.
    if (std::find(stored_->begin(), stored_->end(), object) != stored_->end()) return;
    stored_->push_back(object);
    // The back link lets this object remove itself from the list when it goes first.
    object->storedIn_.push_back(this);
}

void GameObject::removeStoredObject(GameObject* object) {
    if (!stored_ || !object) return;
    const auto entry = std::find(stored_->begin(), stored_->end(), object);
    if (entry == stored_->end()) return;
    stored_->erase(entry);
    auto& holders = object->storedIn_;
    const auto holder = std::find(holders.begin(), holders.end(), this);
    if (holder != holders.end()) holders.erase(holder);
}

void GameObject::clearAllStoredObject() {
    // The list itself stays allocated for reuse; leaveStoredLists() frees it.
    if (!stored_) return;
    for (GameObject* object : *stored_) {
        auto& holders = object->storedIn_;
        const auto entry = std::find(holders.begin(), holders.end(), this);
        if (entry != holders.end()) holders.erase(entry);
    }
    stored_->clear();
}

void GameObject::recallStoredObjects() {
    if (!stored_ || classIndex_ == OBJC_DEFENSES) return;
    // A walk may reach the scripts: the list is walked as it was.
    const std::vector<GameObject*> objects = *stored_;
    for (GameObject* object : objects) {
        if (object->agent_ && object->agent_->moveKind == 1) object->moveTo(cell_.x, cell_.y, 1);
    }
}

// ---- the battle agent ---------------------------------------------------------------

void GameObject::dropAgent() {
    if (!agent_) return;
    // Others may still hold the agent, so its way back to this object is cut before the reference
    // is let go.
    agent_->gameObject = nullptr;
    agent_ = nullptr;
}

void GameObject::withdrawAgent() {
    // The registry needs the agent pointer, which dropAgent() clears, so this comes first.
    if (agent_) AgentRegistry::instance().withdraw(agent_.get());
    dropAgent();
}

void GameObject::attachAI(int32_t side) {
    // The old agent goes even for side 3, which makes that side the way to remove an agent without
    // a replacement.
    withdrawAgent();
    if (side == 3 || discarded_) return;
    agent_ = createAgent(this, side);
    // Starts objects with agent nodes, and soldiers, standing idle in direction 4, without
    // looping.
    if (!emptyAtAgentNode() || classIndex_ == OBJC_SOLDIER) playAgentAction(&PeopleAction::idle(), 4, false, 1.0f);
}

void GameObject::setAble(bool able) {
    if (!agent_) return;
    agent_->hold = able ? 1 : 0;
    // Switching an agent off also makes it visible; switching it on again leaves its visibility
    // alone.
    if (!able) agent_->visible = 1;
}

void GameObject::moveTo(int32_t x, int32_t y, int32_t mode) {
    if (agent_ && agent_->moveKind == 1) agent_->walkTo(x, y, mode);
}

// ---- nodes ------------------------------------------------------------------------------

void GameObject::setNode(kestrel::Node2D* node) { node_ = node; }

void GameObject::addBody(kestrel::Node2D* node) {
    if (!node || !node_ || !node_->addChild(node)) return;
    body_ = node;
    // The sprite and action belonged to the previous body. Clearing them makes the next
    // playAction() start afresh instead of taking the action as already playing.
    currentSprite_ = nullptr;
    currentAction_ = nullptr;
    markBoxDirty();
}

void GameObject::addAgentNode(kestrel::Node2D* node) {
    if (!node) return;
    if (!agentNodes_) agentNodes_ = std::make_unique<std::vector<kestrel::ref_ptr<kestrel::Node2D>>>();
    // A node is listed once, so actions and visibility reach it once per call.
    if (std::find(agentNodes_->begin(), agentNodes_->end(), node) != agentNodes_->end()) return;
    agentNodes_->emplace_back(node);
}

void GameObject::showAttachSolider(bool show) {
    if (!agentNodes_) return;
    for (const auto& node : *agentNodes_) node->setVisible(show);
}

void GameObject::releaseAgentNodes() {
    if (!agentNodes_) return;
    for (const auto& node : *agentNodes_) detachFromParent(node.get());
    // The empty list is kept here; destroyAgentNodes() frees it as well.
    agentNodes_->clear();
}

void GameObject::removeAllAgentNode() { releaseAgentNodes(); }

void GameObject::destroyAgentNodes() {
    releaseAgentNodes();
    agentNodes_.reset();
}

void GameObject::attachEffectNode(kestrel::Node2D* node, uint32_t key) {
    if (!node_ || !node || key == 0) return;
    // With 64 keys filed, a node under one of those keys is still accepted, and a 65th key is
    // refused. The node is just recorded here and not added to the scene.
    if (effectNodes_.size() >= kMaxEffectNodes && effectNodes_.find(key) == effectNodes_.end()) {
        // Once for the object: a script's loop would fill the log.
        if (!effectKeysRefused_) {
            kestrel::Logger::instance()->warn("object", "refused: an effect node under a key past %zu keys",
                                              kMaxEffectNodes);
        }
        effectKeysRefused_ = true;
        return;
    }
    // An entry under the key takes the new node; the old one stays where it is.
    effectNodes_[key] = node;
}

void GameObject::detachEffectNode(uint32_t key) {
    if (key == 0) return;
    const auto found = effectNodes_.find(key);
    if (found == effectNodes_.end()) return;
    // Detached before the entry is erased, since the entry may hold the last reference to the
    // node.
    detachFromParent(found->second.get());
    effectNodes_.erase(found);
}

kestrel::Node2D* GameObject::effectNode(uint32_t key) const {
    const auto found = effectNodes_.find(key);
    return found == effectNodes_.end() ? nullptr : found->second.get();
}

void GameObject::attachEffect(uint32_t id) {
    script::callWithObject("EffectControl.attach", this, 1, [&](kestrel::ScriptSystem& s) { s.pushUInt(id); });
}
