#include "src/fight/BulletManager.h"

#include "src/fight/obj/BulletBase.h"

BulletManager::BulletManager() = default;

BulletManager::~BulletManager() { clear(); }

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
        const kestrel::ref_ptr<BulletBase> bullet = *it;
        bullet->update(dt);
        if (epoch != epoch_) return;
        ++it;
    }
}

void BulletManager::clear() {
    ++epoch_;
    std::list<kestrel::ref_ptr<BulletBase>> dropped;
    dropped.swap(bullets_);
}
