// What a game object shows it does: actions in its directions, the frames of a
// building's turning parts, attacks with their bullets, damage on a hit-point bar and
// the end of a battle's objects.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/data/Race.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "src/world/RecordValues.h"
#include "src/world/SceneNodes.h"
#include "src/world/objects/GameObject.h"
#include "src/world/sound/SoundController.h"
#include "src/world/visuals/BloodbarController.h"
#include "src/world/visuals/TombstoneController.h"

namespace {

// Tag of the warning that playActionOn logs when it finds nothing to show for an action and
// direction.
constexpr const char* kObjectTag = "GameObject";

// The attack sectors: from (inclusive) and to (exclusive), direction by row.
struct AttackSector {
    double from;
    double to;
    int32_t direction;
};
// Direction 3 straddles zero, so its upper half, from 337.5 to 360, has no row here. The fallback
// in attackDirection covers it: 350 matches no row and still gives 3.
constexpr AttackSector kAttackSectors[] = {{247.5, 292.5, 1}, {292.5, 337.5, 2}, {0.0, 22.5, 3},
                                           {22.5, 67.5, 4},   {67.5, 112.5, 5},  {112.5, 157.5, 6},
                                           {157.5, 202.5, 7}, {202.5, 247.5, 8}};

// The body's children that the operations look for by name.
const kestrel::HashString& houseChild() {
    // A static inside the function is hashed on the first call and then reused, so no lookup
    // depends on the order in which globals are initialised. The two accessors below follow the
    // same pattern.
    static const kestrel::HashString name("house");
    return name;
}
const kestrel::HashString& weaponChild() {
    static const kestrel::HashString name("weapon");
    return name;
}
const kestrel::HashString& shadowChild() {
    static const kestrel::HashString name("shadow");
    return name;
}

// The number of direction children the body gives, at most the names there are.
int32_t directionCount(const kestrel::Node2D& node) {
    // The cap keeps a computed index within the names of directionName. Children beyond it still
    // get hidden, as the loops that show a direction visit the whole child list.
    return static_cast<int32_t>(std::min<size_t>(node.childCount(), GameObject::kMaxDirections));
}

// An angle of the scripts brought into [0, 360), whatever its size.
double wrapDegrees(double degrees) {
    // fmod keeps the sign of its first operand, so a negative angle needs one more turn: -30 stays
    // -30 here and becomes 330, while 750 becomes 30 directly.
    double x = std::fmod(degrees, 360.0);
    if (x < 0.0) x += 360.0;
    return x;
}

// Gives null for a null node as well as for one that is not a sprite, so callers test the result
// and need no check before it.
kestrel::SpriteNode* asSprite(kestrel::Node2D* node) { return dynamic_cast<kestrel::SpriteNode*>(node); }

// The node must not be null. Attack offsets and bullet starts are both worked out from this world
// position, not from positions local to a parent.
kestrel::Vector2F worldOrigin(kestrel::Node2D* node) { return node->getWorldTransform().origin(); }

// Places an idle effect of the manager at the point, aimed nowhere, and shows its
// first frame; nothing when none is idle.
void playEffectAt(kestrel::Effect* effect, const kestrel::Vector2F& point) {
    if (!effect) return;
    effect->setPosition(point);
    effect->setTarget({0.0f, 0.0f});
    effect->update(0);
}

}  // namespace

// ---- actions and directions -------------------------------------------------------

namespace {

// The four actions, built once: idle, walk, attack, work.
const GameObject::PeopleAction& peopleAction(size_t which) {
    // These addresses serve as identities: playAction compares action pointers, not names. A copy
    // of an entry would count as a different action. The index is not checked and must be 0 to 3.
    static const GameObject::PeopleAction actions[] = {
        {"idle", "idlelist"}, {"walk", "walklist"}, {"attack", "attacklist"}, {"work", "worklist"}};
    return actions[which];
}

}  // namespace

const GameObject::PeopleAction& GameObject::PeopleAction::idle() { return peopleAction(0); }
const GameObject::PeopleAction& GameObject::PeopleAction::walk() { return peopleAction(1); }
const GameObject::PeopleAction& GameObject::PeopleAction::attack() { return peopleAction(2); }
const GameObject::PeopleAction& GameObject::PeopleAction::work() { return peopleAction(3); }

// Turns a zero-based index into a one-based child name: 0 gives "1" and 4 gives "5". An index
// outside the range is clamped to the nearest name instead of reading past the vector.
const kestrel::HashString& GameObject::directionName(int32_t index) {
    static const std::vector<kestrel::HashString> names = [] {
        std::vector<kestrel::HashString> all;
        for (int32_t i = 1; i <= kMaxDirections; ++i) all.emplace_back(std::to_string(i));
        return all;
    }();
    return names[static_cast<size_t>(std::clamp(index, 0, kMaxDirections - 1))];
}

// Maps an angle in degrees to a one-based direction, for example 100 to 5. A value that no sector
// holds, such as 360 or NaN, ends at 3.
int32_t GameObject::attackDirection(double a) {
    for (const AttackSector& sector : kAttackSectors) {
        if (a >= sector.from && a < sector.to) return sector.direction;
    }
    return 3;
}

// Paired with the operator delete below: a table's memory must return to the allocator it came
// from, so one must not be changed without the other.
void* GameObject::AttackTable::operator new(size_t size) { return kestrel::allocMemory(size); }

void GameObject::AttackTable::operator delete(void* block) { kestrel::freeMemory(block); }

// Looks first for a child named after the action, then for its list, from which one variant is
// picked at random. Within the choice it shows the child at position direction - 1 and returns it,
// or null with a warning. The node and the action must not be null, and direction counts from 1,
// so 0 matches no child.
kestrel::Node2D* GameObject::playActionOn(kestrel::Node2D* node, const PeopleAction* action, int32_t direction,
                                          bool loop, float speed) {
    kestrel::Node2D* chosen = node->findChildById(action->action, false);
    kestrel::Node2D* shown = nullptr;
    if (chosen) {
        // Hiding starts once a replacement is found. If neither the action nor its list exists,
        // the node's children keep the visibility they had, apart from the shadow.
        for (const auto& child : node->children()) child->setVisible(false);
    } else if (kestrel::Node2D* list = node->findChildById(action->list, false)) {
        for (const auto& child : node->children()) child->setVisible(false);
        const int32_t n = static_cast<int32_t>(list->childCount());
        // An empty list would make the upper bound -1, so it skips the draw. The list itself is
        // then shown, no variant is chosen and the call ends in the warning.
        const int32_t r = n > 0 ? kestrel::randomInt(0, n - 1) : 0;
        for (int32_t i = 0; i < n; ++i) {
            if (i != r) list->child(i)->setVisible(false);
        }
        list->setVisible(true);
        if (n > 0) chosen = list->child(r);
    }
    if (chosen) {
        chosen->setVisible(true);
        const int32_t count = static_cast<int32_t>(chosen->childCount());
        for (int32_t i = 0; i < count; ++i) {
            kestrel::Node2D* child = chosen->child(i);
            if (i != direction - 1) {
                child->setVisible(false);
                continue;
            }
            if (kestrel::SpriteNode* sprite = asSprite(child)) {
                // Stopping first makes a sprite that is already running start a new play. The
                // count is -1 for a loop and 1 for a single run.
                sprite->stop();
                sprite->play(false, loop ? -1 : 1);
                sprite->setAniSpeed(speed);
            }
            child->setVisible(true);
            // Reaches one level down, so parts hanging directly under the direction appear with
            // it; deeper nodes keep their own visibility.
            for (const auto& grandchild : child->children()) grandchild->setVisible(true);
            shown = child;
        }
    }
    node->setVisible(true);
    // The shadow is a sibling of the actions and was hidden along with them above, so it has to be
    // switched on again.
    if (kestrel::Node2D* shadow = node->findChildById(shadowChild(), false)) shadow->setVisible(true);
    if (!shown) {
        kestrel::Logger::instance()->warn(kObjectTag, "obj(%s) find action(%s) int dir(%d) failed.", typeName_.c_str(),
                                          action->action.c_str(), direction);
    }
    return shown;
}

void GameObject::playAction(const PeopleAction* action, int32_t direction, bool loop, float speed) {
    if (!action || !body_) return;
    // A repeated request leaves the running animation alone instead of restarting it. Speed is not
    // compared, so a call that differs in speed alone changes nothing. To replay the same action,
    // call stopAction first.
    if (action == currentAction_ && loop == currentLoops_ && direction == currentDirection_) return;
    // The body is held for the call: nothing here reaches the scripts, but a sprite
    // that ends its play may take itself out.
    const kestrel::ref_ptr<kestrel::Node2D> body = body_;
    // May become null when the direction is not found. The request is recorded below all the same,
    // so repeating it neither searches nor warns again.
    currentSprite_ = playActionOn(body.get(), action, direction, loop, speed);
    currentAction_ = action;
    currentLoops_ = loop;
    currentDirection_ = direction;
}

// Runs the action on the agents' nodes instead of the body, though a body is still required.
// Unlike playAction it does not skip a repeated request, so the sprites restart on each call that
// passes the checks.
void GameObject::playAgentAction(const PeopleAction* action, int32_t direction, bool loop, float speed) {
    if (!agentNodes_ || !action || !body_) return;
    // A copy: the list is the scripts' to change.
    const std::vector<kestrel::ref_ptr<kestrel::Node2D>> nodes = *agentNodes_;
    for (const auto& node : nodes) playActionOn(node.get(), action, direction, loop, speed);
    currentAction_ = action;
    currentLoops_ = loop;
    currentDirection_ = direction;
}

void GameObject::stopAction() {
    // Forgetting the action is what lets the next playAction through, even with the same action,
    // direction and loop flag.
    currentAction_ = nullptr;
    if (kestrel::SpriteNode* sprite = asSprite(currentSprite_.get())) {
        sprite->stop();
        sprite->setCurFrame(0);
    }
}

void GameObject::showBodyFrame(const char* child, float angle, int32_t frame) {
    // A NaN or infinite angle is refused here because it would reach a conversion to an integer,
    // which is undefined for such values.
    if (!body_ || !child || !std::isfinite(angle)) return;
    kestrel::Node2D* part = body_->findChildById(kestrel::HashString(child), false);
    if (!part) return;
    part->setVisible(true);
    const int32_t n = directionCount(*part);
    if (n == 0) return;
    // 361, not 360: 360 itself still falls on the last direction.
    const double k = std::clamp(std::floor(static_cast<double>(angle) / 361.0 * n), 0.0, double(n - 1));
    const kestrel::HashString& name = directionName(static_cast<int32_t>(k));
    // Directions are matched by name, so the order of the children does not matter. If no child
    // bears the name, they all end up hidden.
    for (const auto& direction : part->children()) {
        if (direction->getId().id() != name.id()) {
            direction->setVisible(false);
            continue;
        }
        direction->setVisible(true);
        if (kestrel::SpriteNode* sprite = asSprite(direction.get())) {
            sprite->stop();
            // Set after the stop so that the part rests on the requested frame instead of
            // animating on from it.
            sprite->setCurFrame(frame);
        }
    }
}

// Shows the direction for an angle and plays it count times. Returns the zero-based direction,
// which playAttack hands on as an index into the bullet offsets, or -1 when there is nothing to
// turn.
int32_t GameObject::playBodyFrame(const char* child, float angle, int32_t count) {
    if (!body_ || !child || !std::isfinite(angle)) return -1;
    kestrel::Node2D* part = body_->findChildById(kestrel::HashString(child), false);
    if (!part) return -1;
    part->setVisible(true);
    const int32_t n = directionCount(*part);
    if (n == 0) return -1;
    // With 16 directions an angle of 0 becomes 101.25 * 16 / 360 = 4.5, hence index 4 and the
    // child "5". An angle of 300 gives 401.25, wraps to 41.25 and lands on index 1, the child "2".
    double x = static_cast<double>(angle) + 101.25;
    // 360 itself stays 360 (and gives the first direction, as 0 does).
    if (x < 0.0 || x > 360.0) x = wrapDegrees(x);
    int32_t k = static_cast<int32_t>(static_cast<double>(n) * x / 360.0);
    // An x of exactly 360 yields k equal to n, one past the end; subtracting n brings it back to
    // 0.
    if (k >= n) k -= n;
    k = std::clamp(k, 0, n - 1);
    const kestrel::HashString& name = directionName(k);
    for (const auto& direction : part->children()) {
        if (direction->getId().id() != name.id()) {
            direction->setVisible(false);
            continue;
        }
        direction->setVisible(true);
        if (kestrel::SpriteNode* sprite = asSprite(direction.get())) {
            sprite->stop();
            // Rewinding between stop and play makes the run begin at the first frame, wherever the
            // previous one was halted.
            sprite->setCurFrame(0);
            sprite->play(false, count);
        }
    }
    return k;
}

// ---- attacks ----------------------------------------------------------------------

void GameObject::playAttack(kestrel::Effect::Listener* listener, GameObject* target) {
    if (!body_ || !target || !node_) return;
    // Offsets and bullet depend on the level, so the table is built at the first attack and again
    // once the level differs from the one stored in it.
    if (!attackTable_ || attackTable_->level != level_) buildAttackTable();
    const kestrel::Vector2F p = worldOrigin(node_.get());
    const kestrel::Vector2F t = target->position().toScene();
    // Subtracting from 360 reverses the sense of rotation: an angle of 90 from getAngleTrig
    // becomes 270, which attackDirection maps to 1.
    const double a = 360.0 - (t - p).getAngleTrig();
    if (!emptyAtAgentNode()) {
        const int32_t d = attackDirection(a);
        const std::vector<kestrel::ref_ptr<kestrel::Node2D>> nodes = *agentNodes_;
        for (const auto& node : nodes) {
            playActionOn(node.get(), &PeopleAction::attack(), d, false, 1.0f);
            launchBullet(listener, worldOrigin(node.get()), t, d);
        }
    } else if (classIndex_ == OBJC_SOLDIER) {
        const int32_t d = attackDirection(a);
        // Without this, a second attack in the same direction would equal the current action and
        // playAction would skip it.
        stopAction();
        playAction(&PeopleAction::attack(), d, false, 1.0f);
        launchBullet(listener, p, t, d);
    } else if (race_ == ORC && recordId_ == DataKeys::Catapult) {
        // The catapult does not turn: the sprite at "1.1" plays once whatever the angle, and index
        // 0 is used for the offset.
        if (kestrel::SpriteNode* arm = asSprite(body_->findChildByFullId("1.1"))) {
            arm->stop();
            arm->setCurFrame(0);
            arm->play(false, 1);
        }
        launchBullet(listener, p, t, 0);
    } else {
        const int32_t k = playBodyFrame("house", static_cast<float>(a), 1);
        launchBullet(listener, p, t, k);
    }
    // Reached on each of the four paths, even if no bullet could be launched.
    SoundController::instance()->play(SoundController::kFight, race_, recordId_, false);
}

void GameObject::buildAttackTable() {
    if (!attackTable_) attackTable_.reset(new AttackTable());
    AttackTable& table = *attackTable_;
    table.level = -1;
    table.bullet = 0;
    table.offsets.clear();
    const kestrel::Variant& bullet = record::cell(record_, DataKeys::Bullet, level_);
    // Stored before the bullet is checked, so an object without one also counts as built and is
    // not looked up again at each attack. Its bullet stays 0, which makes launchBullet return at
    // once.
    table.level = level_;
    if (!bullet.valid()) return;
    table.bullet = record::id(bullet);
    static const uint32_t attackOffset = kestrel::HashString("AttackOffset").id();
    const kestrel::Variant& offset = record::cell(record_, attackOffset, level_);
    // A vector in the record takes precedence: it becomes the single offset and the body's nodes
    // are not read.
    if (offset.type() == kestrel::Variant::TYPE_VECTOR2F) {
        table.offsets.push_back(offset.asVector2f());
        return;
    }
    if (!node_ || !body_) return;
    const kestrel::Vector2F o = worldOrigin(node_.get());
    if (classIndex_ == OBJC_SOLDIER) {
        if (kestrel::Node2D* attack = body_->findChildById(PeopleAction::attack().action, false)) {
            const size_t e = static_cast<size_t>(directionCount(*attack));
            table.offsets.resize(e);
            readWeaponOffsets(attack, o, 0, e);
        } else if (kestrel::Node2D* list = body_->findChildById(PeopleAction::attack().list, false)) {
            const size_t m = list->childCount();
            const size_t g = m > 0 ? static_cast<size_t>(directionCount(*list->child(0))) : 0;
            // The variants lie one after another in a flat list, with g slots each as counted in
            // the first variant. With 2 variants of 8 directions, child "3" of the second is at 1
            // * 8 + 2 = 10.
            table.offsets.resize(m * g);
            for (size_t j = 0; j < m; ++j) readWeaponOffsets(list->child(static_cast<int>(j)), o, j * g, g);
        }
    } else if (classIndex_ == OBJC_DEFENSES) {
        if (!emptyAtAgentNode()) {
            for (const auto& node : *agentNodes_) table.offsets.push_back(worldOrigin(node.get()) - o);
        } else if (kestrel::Node2D* house = body_->findChildById(houseChild(), false)) {
            const size_t e = static_cast<size_t>(directionCount(*house));
            table.offsets.resize(e);
            readWeaponOffsets(house, o, 0, e);
        }
    }
}

// Fills slots from start on with the distance from the origin to the weapon in each direction. The
// offsets must already be resized, since writing stops at their end. A direction without a weapon
// still fills its slot, so those after it do not shift.
void GameObject::readWeaponOffsets(kestrel::Node2D* action, const kestrel::Vector2F& origin, size_t start,
                                   size_t count) {
    // The list's variants may give fewer directions than the first one.
    const size_t n = std::min(count, static_cast<size_t>(kMaxDirections));
    for (size_t i = 0; i < n && start + i < attackTable_->offsets.size(); ++i) {
        kestrel::Vector2F offset;
        if (kestrel::Node2D* direction = action->findChildById(directionName(static_cast<int32_t>(i)), false)) {
            if (kestrel::Node2D* weapon = direction->findChildById(weaponChild(), false)) {
                offset = worldOrigin(weapon) - origin;
            }
        }
        attackTable_->offsets[start + i] = offset;
    }
}

// Starts the table's bullet at a muzzle point: the offset at the index if there is one, otherwise
// a lone offset turned towards the target, otherwise the starting point itself. An index of -1 is
// allowed and selects one of the latter two.
void GameObject::launchBullet(kestrel::Effect::Listener* listener, const kestrel::Vector2F& from,
                              const kestrel::Vector2F& to, int32_t index) {
    if (!attackTable_ || attackTable_->bullet == 0) return;
    const std::vector<kestrel::Vector2F>& offsets = attackTable_->offsets;
    kestrel::Vector2F v = to - from;
    kestrel::Vector2F muzzle = from;
    const int32_t n = static_cast<int32_t>(offsets.size());
    if (index >= 0 && index < n) {
        muzzle = from + offsets[static_cast<size_t>(index)];
    } else if (n == 1) {
        const float lengthSq = v.x * v.x + v.y * v.y;
        // A vector of almost no length is left as it is, since normalising would divide by nearly
        // zero.
        if (!(lengthSq > -1e-7f && lengthSq < 1e-7f)) v.normalize();
        // The x offset is scaled by the horizontal share of the direction, while y is added
        // unchanged. From (0, 0) to (3, 4) with the offset (0.5, 0.2), v is (0.6, 0.8) and the
        // muzzle (0.3, 0.2).
        muzzle.x = from.x + v.x * offsets[0].x;
        muzzle.y = from.y + offsets[0].y;
    }
    // Tested before an effect is requested, so a rejected shot takes none from the manager.
    if (!muzzle.isBetweenPoints(from, to)) return;
    kestrel::Effect* bullet = kestrel::EffectMan::instance()->newEffect(attackTable_->bullet, 0.0f);
    if (!bullet) return;
    // A vector relative to the muzzle, not a point in the scene; the target and the rotation are
    // both derived from it.
    const kestrel::Vector2F aim = to - muzzle;
    bullet->setListener(listener);
    bullet->setPosition(muzzle);
    bullet->setTarget(aim);
    bullet->setRotation(static_cast<float>(aim.getAngleTrig() + 90.0));
    bullet->startSiblings();
    bullet->update(0);
}

// ---- damage and destruction -------------------------------------------------------

void GameObject::showDamage(float fraction) {
    if (!bar_) {
        const kestrel::RectF& b = box();
        const bool unit = classIndex_ == OBJC_SOLDIER || recordId_ == DataKeys::AirShip;
        float d = 0.0f;
        int32_t sizeIndex = 1;
        if (unit) {
            d = (b.rb.y - b.lt.y) * 0.5f;
            // Adds the distance from the node's origin to the middle of the box. With a box from y
            // 2 to 4 and the origin at 2.5, d is 1 + 0.5, and the margin below makes it 1.6. A
            // building of that height gets 2.1.
            if (node_) d += (b.lt.y + b.rb.y) * 0.5f - worldOrigin(node_.get()).y;
            sizeIndex = 0;
        } else {
            d = b.rb.y - b.lt.y;
        }
        d = std::fabs(d) + 0.1f;
        const int32_t kind = race_ != GameWorld::instance().race() ? 1 : 0;
        bar_ = BloodbarController::instance()->acquire(node_.get(), kind, sizeIndex, {0.0f, d});
        // The bar may be refused, hence the test here and again before setting the value. Damage
        // is still counted without it, and the next hit asks again.
        if (bar_) bar_->listener = this;
    }
    // NaN shows as nothing left.
    const float shown = fraction >= 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    if (bar_) bar_->setValue(shown);
    plunderByDamage((1.0f - shown) * 100.0f);
    // Read by showDestruction: an object that was never hit vanishes without sound, effects or
    // ruin.
    damaged_ = true;
}

// Takes the total damage so far, not the latest hit, and reports the difference from the previous
// call. With 1000 stored, 30 percent leaves 700 and reports 300; a later 50 percent leaves 500 and
// reports 200. If the damage falls again, the difference is negative.
void GameObject::plunderByDamage(float percent) {
    BattleCenter* battle = GameWorld::instance().battleCenter();
    if (!battle) return;
    const int32_t c = kestrel::truncToInt32(percent);
    if (!stores_.empty()) {
        for (auto& [key, store] : stores_) {
            const int64_t s = store.stored;
            if (s < 1) continue;
            // In 64 bits: stored amounts come from the server.
            const int64_t r = s - static_cast<int64_t>(static_cast<double>(s * c) / 100.0);
            const int64_t delta = int64_t(store.remaining) - r;
            battle->harryResouce(objectId_, store.type, c, static_cast<int32_t>(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX)),
                                 store.produces);
            store.remaining = static_cast<int32_t>(r);
        }
        // Objects with stores have reported above and must not report a second time below, even if
        // their stores were empty.
        return;
    }
    if (classIndex_ == OBJC_RESOURCE || classIndex_ == OBJC_ARMY || classIndex_ == OBJC_DEFENSES) {
        // Without stores there is no amount to give, so the percentage alone is reported, for
        // these three classes.
        battle->harryResouce(objectId_, 0, c, 0, false);
    }
}

void GameObject::showDestruction() {
    // Released while the pointer is still held, then cleared, so a second call does not release it
    // again and a later hit would acquire a new one.
    if (bar_) BloodbarController::instance()->release(bar_);
    bar_ = nullptr;
    if (damaged_) {
        SoundController::instance()->play(SoundController::kDead, race_, recordId_, false);
        static const uint32_t ghost = kestrel::HashString("ghost").id();
        static const uint32_t buildingDestroy = kestrel::HashString("building_destroy").id();
        if (classIndex_ == OBJC_SOLDIER) {
            if (node_) {
                const kestrel::Variant& type = record::cell(record_, DataKeys::BuildingResouce, 0);
                // Decides on the ghost and the tombstone together, as the tombstone needs this
                // value; the soldier's node is hidden either way.
                if (type.valid()) {
                    const kestrel::Vector2F at = worldOrigin(node_.get());
                    playEffectAt(kestrel::EffectMan::instance()->newEffect(ghost, 1.0f), at);
                    TombstoneController::instance()->addTombstone(at, record::id(type), race_);
                }
                node_->setVisible(false);
            }
        } else if (!(classIndex_ == OBJC_DEFENSES &&
                     (recordId_ == DataKeys::ExplosiveElf || recordId_ == DataKeys::OilTrap ||
                      recordId_ == DataKeys::TransferMatrix))) {
            playEffectAt(kestrel::EffectMan::instance()->newEffect(buildingDestroy),
                         cell_.toScene() + kestrel::Vector2F(0.0f, 0.2f));
            kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
            if (size_ > 0 && node_ && scene) {
                char file[128];
                // The ruin depends on race and size: size 3 asks for dead3.x in the race's folder.
                // A longer path than the buffer holds is cut off, not written past its end.
                std::snprintf(file, sizeof file, "datafiles/scene/nodes/%s/dead%d.x", MapSeralizer::raceFolder(race_).c_str(), size_);
                if (kestrel::ref_ptr<kestrel::Node2D> ruin = scene->createNode2D(file)) {
                    ruin->setVisible(true);
                    // Attached to the node and not to the body, because the body is hidden at the
                    // end of this method and the ruin has to stay visible.
                    node_->addChild(ruin.get());
                }
            }
        }
    }
    // Detached first, since clearing the map alone would leave the nodes attached to their parents
    // in the scene.
    for (auto& [key, node] : effectNodes_) detachFromParent(node.get());
    effectNodes_.clear();
    // setDestroyed relies on this mark to recognise objects it has already handled, so it must be
    // set for undamaged ones too.
    status_ = STATUS_DESTROYED;
    markBoxDirty();
    dropAgent();
    if (body_) body_->setVisible(false);
}

void GameObject::setDestroyed() {
    // The stored objects go the same way, one after the other rather than nested: the
    // lists are the scripts' to build, and one that comes back to an object already
    // destroyed ends there.
    std::vector<GameObject*> pending{this};
    while (!pending.empty()) {
        GameObject* object = pending.back();
        pending.pop_back();
        // Listed twice, or reached again round a loop: once is enough.
        if (object != this && object->status_ == STATUS_DESTROYED) continue;
        object->showDestruction();
        if (!object->stored_) continue;
        // Pushed in reverse because the last entry is popped first: for a list of A and B, A goes
        // first, then whatever A stores, then B. The entries must not be null.
        for (auto it = object->stored_->rbegin(); it != object->stored_->rend(); ++it) {
            // This test also stops an object that stores itself, directly or through others: the
            // check after the pop exempts the starting object, so pushing it again would loop for
            // ever.
            if ((*it)->status_ != STATUS_DESTROYED) pending.push_back(*it);
        }
    }
}
