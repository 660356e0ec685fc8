#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/RectF.h"
#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/scene/Effect.h"
#include "src/fight/grid/Coord.h"
#include "src/world/WorldConstants.h"
#include "src/world/visuals/Bloodbar.h"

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
//
// What the object does shows on its body: one child per action ("idle", "walk",
// "attack", "work", or a list child of variants), and under it one child per
// direction, "1" to at most "16"; a building turns its "house" child's directions.
class GameObject : public Bloodbar::Listener, public virtual kestrel::IBase {
public:
    // An action: the body's child that plays it, and the child listing its variants
    // instead. Objects compare actions by address: use the four below.
    struct PeopleAction {
        kestrel::HashString action;
        kestrel::HashString list;

        static const PeopleAction& idle();
        static const PeopleAction& walk();
        static const PeopleAction& attack();
        static const PeopleAction& work();
    };
    // Bodies name their direction children "1" to "16".
    static constexpr int32_t kMaxDirections = 16;
    // "index + 1", for index 0 to 15.
    static const kestrel::HashString& directionName(int32_t index);
    // The unit direction (1 to 8) of an attack at `a` degrees: eight sectors from 247.5
    // (direction 1) round; 337.5 up to 360 gives 3.
    static int32_t attackDirection(double a);

    // Where an object's shots leave from: built by its first attack for its level.
    struct AttackTable {
        static void* operator new(size_t size);
        static void operator delete(void* block);

        int32_t level = -1;
        // The bullet effect's id; 0 fires nothing.
        uint32_t bullet = 0;
        // Muzzle offsets from the firing position, by direction.
        std::vector<kestrel::Vector2F> offsets;
    };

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
    // The scripts put a new building on the map: the home controls write its footprint
    // and show its floor ("nitifyBuiltStart"); `quiet` skips what follows a placing.
    void nitifyBuiltStart(bool quiet = false);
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
    // Its first entry goes; the others keep their order. Nothing when it is not stored.
    void removeStoredObject(GameObject* object);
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
    // The body goes under the object's node; the node itself or one of its ancestors is
    // refused (logged) and the body stays as it was.
    void addBody(kestrel::Node2D* node);
    void addAgentNode(kestrel::Node2D* node);
    void showAttachSolider(bool show);
    void removeAllAgentNode();
    void destroyAgentNodes();
    bool emptyAtAgentNode() const { return !agentNodes_ || agentNodes_->empty(); }
    size_t agentNodeCount() const { return agentNodes_ ? agentNodes_->size() : 0; }
    // Effect nodes kept under keys (a key is an effect's kind): at most this many keys;
    // a new key past them is refused (logged once).
    static constexpr size_t kMaxEffectNodes = 64;
    void attachEffectNode(kestrel::Node2D* node, uint32_t key);
    void detachEffectNode(uint32_t key);
    kestrel::Node2D* effectNode(uint32_t key) const;
    // Asks the scripts to attach the effect ("EffectControl.attach").
    void attachEffect(uint32_t id);

    kestrel::ITransformUnit* positionUnit() const { return positionUnit_.get(); }
    kestrel::ITransformUnit* bounceOffsetUnit() const { return bounceOffsetUnit_.get(); }
    kestrel::ITransformUnit* bounceScaleUnit() const { return bounceScaleUnit_.get(); }
    kestrel::ITransformUnit* rotationUnit() const { return rotationUnit_.get(); }

    // ---- actions, attacks and destruction ----
    // Plays the action's direction child on the body (nothing when that action, loop
    // and direction play already).
    void playAction(const PeopleAction* action, int32_t direction, bool loop, float speed);
    // The same on every agent node, without the already-playing check.
    void playAgentAction(const PeopleAction* action, int32_t direction, bool loop, float speed);
    // The next playAction plays whatever it is asked.
    void stopAction();
    // Shows the body child's direction for the angle (degrees, 0 to 360) at the frame.
    // The scripts' angles: a non-finite one does nothing.
    void showBodyFrame(const char* child, float angle, int32_t frame);
    // Plays the body child's direction for the angle `count` times; the direction's
    // index, or -1 without the child or for a non-finite angle.
    int32_t playBodyFrame(const char* child, float angle, int32_t count = 1);
    // Turns toward the target, plays the attack and fires the record's bullet from the
    // muzzle, its effect told to `listener` (the battle's bullet; may be null).
    void playAttack(kestrel::Effect::Listener* listener, GameObject* target);
    // Shows the fraction of hit points left on a hit-point bar and books the plunder.
    void showDamage(float fraction);
    // The object's end in a battle: sound, ruin or ghost and tombstone when it was
    // damaged, status 6, and the same for the objects stored in it.
    void setDestroyed();
    void onBloodbarReleased() override { bar_ = nullptr; }

    Bloodbar* bloodbar() const { return bar_; }
    bool isDamaged() const { return damaged_; }
    const PeopleAction* currentAction() const { return currentAction_; }
    int32_t currentDirection() const { return currentDirection_; }
    kestrel::Node2D* currentSprite() const { return currentSprite_.get(); }
    const AttackTable* attackTable() const { return attackTable_.get(); }

private:
    void buildNode();
    void destroyNode();
    void buildBody(bool firstBuild);
    void dropAgent();
    // The agent leaves the battle with this object's body (a discarded object, an agent
    // replaced): an agent without a body is no target and no fighter.
    void withdrawAgent();
    void releaseAgentNodes();
    void leaveStoredLists();
    void teardown();
    void markBoxDirty() { boxDirty_ = true; }
    // The direction sprite the action shows under `node` (null when none).
    kestrel::Node2D* playActionOn(kestrel::Node2D* node, const PeopleAction* action, int32_t direction, bool loop,
                                  float speed);
    void buildAttackTable();
    void readWeaponOffsets(kestrel::Node2D* action, const kestrel::Vector2F& origin, size_t start, size_t count);
    void launchBullet(kestrel::Effect::Listener* listener, const kestrel::Vector2F& from, const kestrel::Vector2F& to,
                      int32_t index);
    void plunderByDamage(float percent);
    // Sound, effects, ruin, ghost and tombstone of one object; its status becomes 6.
    void showDestruction();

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
    bool effectKeysRefused_ = false;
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
    // Held: a script rebuilding the body must not leave it dangling.
    kestrel::ref_ptr<kestrel::Node2D> currentSprite_;
    const PeopleAction* currentAction_ = nullptr;
    bool currentLoops_ = true;
    int32_t currentDirection_ = -1;
    std::unique_ptr<AttackTable> attackTable_;
    Bloodbar* bar_ = nullptr;
    bool damaged_ = false;
    bool discarded_ = false;
};
