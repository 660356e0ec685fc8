/*
 * Keeps named animations alive by holding one reference for each map entry. Adding takes that
 * reference, and removing, replacing or destroying the cache gives it back.
 */
#include "wren/nodes/AnimationCache.h"

#include "wren/nodes/Animation.h"

namespace wren {

namespace {
AnimationCache* s_sharedAnimationCache = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
    // Created on first use and without locking, so the first call must not race with another.
    if (!s_sharedAnimationCache) s_sharedAnimationCache = new AnimationCache();
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() { safeRelease(s_sharedAnimationCache); }

AnimationCache::~AnimationCache() {
    for (auto& entry : animations_) entry.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    auto it = animations_.find(name);
    // Retain first: the animation may be the one already held under the name.
    if (animation) animation->retain();
    if (it != animations_.end()) {
        it->second->release();
        animations_.erase(it);
    }
    // The map now owns the reference retained above. Null is not stored, so the other methods can
    // use entries unchecked.
    if (animation) animations_[name] = animation;
}

void AnimationCache::removeAnimation(const std::string& name) {
    if (name.empty()) return;
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    it->second->release();
    animations_.erase(it);
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    // The pointer is borrowed: a caller that keeps it beyond a removal or replacement must retain
    // it.
    return it == animations_.end() ? nullptr : it->second;
}

}  // namespace wren
