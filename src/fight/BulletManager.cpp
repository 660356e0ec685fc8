/*
 * Makes bullets from the configuration's records and holds a reference to each until it has
 * finished or the list is cleared. The update walk runs code of the bullets that may reach back
 * into this manager, so it compares a counter that every clear raises before it goes on.
 */
#include "src/fight/BulletManager.h"

#include "Kestrel/src/common/Logger.h"
#include "src/fight/FightConfig.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/fight/obj/bullets/BombBullet.h"
#include "src/fight/obj/bullets/BulletBase.h"
#include "src/fight/obj/bullets/ChainBullet.h"
#include "src/fight/obj/bullets/LaserBullet.h"

namespace {

constexpr const char* kBulletTag = "bullet";

}  // namespace

BulletManager::BulletManager() = default;

BulletManager::~BulletManager() { clear(); }

kestrel::ref_ptr<BulletBase> BulletManager::create(AgentObject* shooter, AgentObject* target) {
    const TargetingSystem* targeting = shooter ? shooter->getTargetingSystem() : nullptr;
    if (!targeting) return nullptr;
    const int32_t id = targeting->bulletId;
    const BulletData* record = FightConfig::instance().bullet(id);
    kestrel::ref_ptr<BulletBase> bullet;
    // A missing record takes the value 0, which shares the default branch with unknown types.
    switch (record ? record->type : 0) {
    case BulletBase::kSingle: bullet = new BulletBase(shooter, target, *record); break;
    case BulletBase::kBomb: bullet = new BombBullet(shooter, target, *record); break;
    case BulletBase::kChain: bullet = new ChainBullet(shooter, target, *record); break;
    case BulletBase::kLaser: bullet = new LaserBullet(shooter, target, *record); break;
    default:
        // `second` is true only when the id was not in the set yet, so a repeated shot logs
        // nothing more until clear() empties it.
        if (refused_.insert(id).second) {
            if (record) {
                kestrel::Logger::instance()->warn(kBulletTag, "bullet %d has type %d, not 1 to 4: no bullet", id,
                                                  record->type);
            } else {
                kestrel::Logger::instance()->warn(kBulletTag, "no bullet record %d: no bullet", id);
            }
        }
        return nullptr;
    }
    bullets_.emplace_back(bullet);
    return bullet;
}

void BulletManager::add(BulletBase* bullet) {
    if (bullet) bullets_.emplace_back(bullet);
}

void BulletManager::update(float dt) {
    const unsigned epoch = epoch_;
    for (auto it = bullets_.begin(); it != bullets_.end();) {
        if (!*it || (*it)->finished) {
            it = bullets_.erase(it);
            continue;
        }
        // This reference keeps the bullet alive through its own update, even if that clears the
        // list.
        const kestrel::ref_ptr<BulletBase> bullet = *it;
        bullet->update(dt);
        // After a clear `it` no longer points into the list and must not be advanced. A bullet
        // added meanwhile leaves it valid and, being at the end, is still reached by this walk.
        if (epoch != epoch_) return;
        ++it;
    }
}

void BulletManager::clear() {
    ++epoch_;
    refused_.clear();
    // The member list is empty before the references go, so a destructor that calls back finds no
    // half-cleared list.
    std::list<kestrel::ref_ptr<BulletBase>> dropped;
    dropped.swap(bullets_);
}
