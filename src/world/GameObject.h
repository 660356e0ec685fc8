#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/RectF.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/fight/Coord.h"
#include "src/world/WorldConstants.h"

namespace kestrel {
class ITransformUnit;
class Node2D;
}  // namespace kestrel

class AgentObject;
class IDatabaseObject;

// One resource store of an object: how much it holds and how much plunder left.
struct ResHolder {
    uint32_t type = 0;  // the resource key
    int32_t capacity = 0;
    int32_t stored = 0;
    int32_t remaining = 0;
    bool produces = false;
};

// The scene object of every building, wall piece, trap, troop, worker, villager and
// air ship: one data record at one level, standing on a cell of the 40 x 40 map as a
// node of the engine layer's scene whose body the scripts build ("GameEntity.buildBody"),
// with its resource stores, the objects stored in it and its battle agent.
//
// The building and troop centres own the objects they file and discard them; code
// that calls out to the scripts holds a reference for the call, so an object a script
// destroys meanwhile stays readable (though empty) until the call returns. A discarded
// object has left every list and given back its nodes and agent.
//
// Without the engine layer's scene (logic tests, a battle run headless) an object has
// no scene node, and the operations on its node do nothing; it still keeps its cell.
class GameObject : public virtual kestrel::IBase {
public:
    // The draw order of a cell: farther rows and columns draw first.
    static int32_t drawOrder(const Coord& cell);
    // The cell under a scene point: each axis of its map position, in cells, truncated,
    // less one at 0 and below (so 0 itself gives -1).
    static Coord cellUnder(const kestrel::Vector2F& scenePoint);

    GameObject();
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Objects live in the engine layer's memory.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Gives the object its record, ids and level, its stores, its scene node and the
    // body the scripts build; status 1. Callers hold a reference across it.
    void init(const IDatabaseObject* record, uint32_t objectId, int32_t level, int32_t race,
              bool createdByDefenseFacility);
    // What the centres do in place of deleting: leaves every stored list, lets the
    // agent, the nodes and the stored objects go. Memory goes with the last reference.
    void discard();
    bool isDiscarded() const { return discarded_; }

    // A process-wide scratch object describing a record only (no nodes), for code that
    // needs a GameObject for a record; each call overwrites the previous one.
    static GameObject* proxyFor(int32_t race, int32_t level, uint32_t classIndex, const IDatabaseObject* record);

    // ---- place on the map ----
    // Puts the object on the cell; buildings take the odd flag of their size.
    void setCoord(const Coord& cell, bool updateZ);
    // Puts the object at a scene point: units keep the point, buildings snap to the
    // cell under it. With updateZ the draw order follows the point.
    void setPositon(const kestrel::Vector2F& point, bool updateZ = false);
    const Coord& position() const { return cell_; }
    const Coord& previousCell() const { return previousCell_; }
    const kestrel::Vector2F& scenePosition() const { return scenePosition_; }
    // The footprint's top-left cell.
    void originCell(int32_t& x, int32_t& y) const;
    // The scene rectangle: the body's box with its visible children, or the footprint
    // square without a body. Cached until the object moves or changes.
    const kestrel::RectF& box(bool unused = false);
    // How high labels hang above the scene node.
    float tagOffset();
    float distanceTo(const GameObject& other) const;
    void setVisible(bool visible);
    void setOnTop(bool onTop);
    void setBounce(const kestrel::Vector2F& offset, const kestrel::Vector2F& scale);

    // ---- identity and state ----
    const std::string& getTypeName() const { return typeName_; }
    uint32_t ID() const { return objectId_; }
    uint32_t objInfo() const { return recordId_; }
    int32_t level() const { return level_; }
    uint32_t getClassType() const { return classIndex_; }
    uint32_t getStatus() const { return status_; }
    int32_t getRace() const { return race_; }
    int32_t size() const { return size_; }
    const IDatabaseObject* database() const { return record_; }
    void setStatus(int32_t status);
    uint32_t userData() const { return userData_; }
    void setUserData(uint32_t value) { userData_ = value; }
    bool getCreatedByDefenseFacility() const { return createdByDefenseFacility_; }
    // Status 1; the resource its first store holds (0 without; ship yards make their
    // air ship and answer 0).
    uint32_t notifyBuiltOk();
    // The new level (one more for a negative one), a new body, status 1; the resource
    // of a single store, whose capacity follows the level.
    uint32_t notfyUpgradeOk(int32_t level);

    // ---- stores ----
    const std::map<uint32_t, ResHolder>& stores() const { return stores_; }
    void updateResouceStored(uint32_t key, int32_t amount, bool flag = true);
    int32_t resouceStoredCaps(uint32_t key, bool flag = false) const;
    int32_t resouceStored(uint32_t key) const;

    // ---- stored objects (not owned) ----
    void addStoredObject(GameObject* object);
    void clearAllStoredObject();
    size_t storedObjectCount() const { return stored_ ? stored_->size() : 0; }
    GameObject* storedObject(size_t i) const { return stored_ && i < stored_->size() ? (*stored_)[i] : nullptr; }
    // Stored units that walk about the home scene come back to this object's cell.
    void recallStoredObjects();

    // ---- the battle agent ----
    // Side 3 leaves the object without an agent; any other asks the agent factory.
    void attachAI(int32_t side);
    AgentObject* agent() const { return agent_.get(); }
    void setAble(bool able);
    // A walking unit of the home scene heads for the cell.
    void moveTo(int32_t x, int32_t y, int32_t mode);

    // ---- nodes ----
    kestrel::Node2D* node() const { return node_.get(); }
    kestrel::Node2D* bodyNode() const { return body_.get(); }
    void setNode(kestrel::Node2D* node);
    void addBody(kestrel::Node2D* node);
    void addAgentNode(kestrel::Node2D* node);
    void showAttachSolider(bool show);
    void removeAllAgentNode();
    void destroyAgentNodes();
    bool emptyAtAgentNode() const { return !agentNodes_ || agentNodes_->empty(); }
    size_t agentNodeCount() const { return agentNodes_ ? agentNodes_->size() : 0; }
    void attachEffectNode(kestrel::Node2D* node, uint32_t key);
    void detachEffectNode(uint32_t key);
    kestrel::Node2D* effectNode(uint32_t key) const;
    // Asks the scripts to attach the effect ("EffectControl.attach").
    void attachEffect(uint32_t id);

    kestrel::ITransformUnit* positionUnit() const { return positionUnit_.get(); }
    kestrel::ITransformUnit* bounceOffsetUnit() const { return bounceOffsetUnit_.get(); }
    kestrel::ITransformUnit* bounceScaleUnit() const { return bounceScaleUnit_.get(); }
    kestrel::ITransformUnit* rotationUnit() const { return rotationUnit_.get(); }

private:
    void buildNode();
    void destroyNode();
    void buildBody(bool firstBuild);
    void dropAgent();
    void releaseAgentNodes();
    void leaveStoredLists();
    void teardown();
    void markBoxDirty() { boxDirty_ = true; }

    std::string typeName_;
    uint32_t objectId_ = 0;
    uint32_t recordId_ = 0;
    int32_t level_ = 0;
    int32_t race_ = 0;
    kestrel::RectF box_;
    bool boxDirty_ = true;
    uint32_t status_ = STATUS_NOT_BUILT;
    uint32_t classIndex_ = OBJC_UNKNOWN;
    const IDatabaseObject* record_ = nullptr;
    std::map<uint32_t, ResHolder> stores_;
    // Held, so that a script removing the body from the scene cannot leave it dangling.
    kestrel::ref_ptr<kestrel::Node2D> body_;
    kestrel::ref_ptr<kestrel::Node2D> node_;
    std::unique_ptr<std::vector<kestrel::ref_ptr<kestrel::Node2D>>> agentNodes_;
    std::map<uint32_t, kestrel::ref_ptr<kestrel::Node2D>> effectNodes_;
    kestrel::ref_ptr<kestrel::ITransformUnit> rotationUnit_;
    kestrel::ref_ptr<kestrel::ITransformUnit> positionUnit_;
    kestrel::ref_ptr<kestrel::ITransformUnit> bounceOffsetUnit_;
    kestrel::ref_ptr<kestrel::ITransformUnit> bounceScaleUnit_;
    Coord cell_;
    Coord previousCell_ = kNoCell;
    kestrel::Vector2F scenePosition_;
    int32_t size_ = 0;
    uint32_t userData_ = 0;
    std::unique_ptr<std::vector<GameObject*>> stored_;
    // The objects whose stored lists hold this one (once per entry).
    std::vector<GameObject*> storedIn_;
    bool createdByDefenseFacility_ = false;
    kestrel::ref_ptr<AgentObject> agent_;
    bool discarded_ = false;
};
