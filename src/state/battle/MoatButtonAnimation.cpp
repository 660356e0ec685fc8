/*
 * Runs the looping flame and frost animations that sit on top of buttons. attach() goes through
 * loadAnimation(), which fills the shared frame and animation caches, then keeps the new sprite in
 * the slot of its kind and starts it with playBurn() or playIce(). The cache entries have fixed
 * names and are shared by the process, while each sprite is held by a reference of this object.
 */
#include "src/state/battle/MoatButtonAnimation.h"

#include <cstdio>

#include "wren/actions/ActionInterval.h"
#include "wren/actions/Animate.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Widget.h"

MoatButtonAnimation::~MoatButtonAnimation() {
    wren::SpriteFrameCache* frames = wren::SpriteFrameCache::getInstance();
    wren::AnimationCache* cache = wren::AnimationCache::getInstance();
    // A filled slot stands for the cache entries attach() loaded, so a kind without a sprite has
    // nothing removed here. release() balances the retain() in attach().
    if (burn_) {
        cache->removeAnimation(kBurnAnimation);
        frames->removeSpriteFramesFromFile(kBurnSheet);
        burn_->release();
    }
    if (ice_) {
        cache->removeAnimation(kFreezeAnimation);
        frames->removeSpriteFramesFromFile(kFreezeSheet);
        ice_->release();
    }
    burn_ = ice_ = nullptr;
}

wren::Size MoatButtonAnimation::loadAnimation(int kind) {
    if (kind != kBurn && kind != kFreeze) return wren::Size();
    wren::SpriteFrameCache* frames = wren::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kind == kBurn ? kBurnSheet : kFreezeSheet);
    wren::Vector<wren::SpriteFrame*> list;
    for (int i = 0; i < kFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, kind == kBurn ? "firemoat_%d.png" : "freezemoat_%d.png", i);
        wren::SpriteFrame* frame = frames->getSpriteFrameByName(name);
        // One missing frame ends the loading before the cached animation is replaced, and attach()
        // reads the zero size as failure.
        if (!frame) return wren::Size();
        list.pushBack(frame);
    }
    wren::AnimationCache* cache = wren::AnimationCache::getInstance();
    const char* name = kind == kBurn ? kBurnAnimation : kFreezeAnimation;
    cache->removeAnimation(name);
    cache->addAnimation(wren::Animation::createWithSpriteFrames(list, kFrameSeconds), name);
    return list.at(0)->getOriginalSize();
}

void MoatButtonAnimation::attach(int kind, wren::ui::Widget* button) {
    if (!button) return;
    const wren::Size frame = loadAnimation(kind);
    if (frame.width <= 0 || frame.height <= 0) return;
    wren::Sprite* sprite = wren::Sprite::create();
    if (!sprite) return;
    sprite->retain();
    wren::Sprite*& slot = kind == kBurn ? burn_ : ice_;
    // Attaching a kind again takes its old sprite off the button first, so a kind has at most one
    // sprite.
    if (slot) {
        slot->removeFromParent();
        slot->release();
    }
    slot = sprite;
    button->addChild(sprite);
    const wren::Size size = button->getContentSize();
    if (kind == kFreeze) {
        sprite->setPosition(size.width / 2, size.height / 2);
        // playIce() works on ice_, so the slot must be filled before this call.
        playIce();
        // Width and height scale apart: a 105 by 115 button gives 0.5 across and 1 down.
        sprite->setScale(size.width / 210.0f, size.height / 115.0f);
    } else {
        // On a button 100 high the flames sit at 60, above the middle at 50.
        sprite->setPosition(size.width / 2, size.height / 2 * 1.2f);
        playBurn();
        sprite->setScale(size.width / 215.0f, size.height / 120.0f);
    }
}

void MoatButtonAnimation::play(wren::Sprite* sprite, const char* animation, int tag) {
    if (!sprite) return;
    wren::Animation* frames = wren::AnimationCache::getInstance()->getAnimation(animation);
    if (!frames) return;
    // The tag is the kind, so playing again replaces the running loop instead of adding a second
    // one.
    sprite->stopActionByTag(tag);
    wren::Action* loop = wren::RepeatForever::create(wren::Animate::create(frames));
    loop->setTag(tag);
    sprite->runAction(loop);
    sprite->setVisible(true);
}

void MoatButtonAnimation::stop(wren::Sprite* sprite, int tag) {
    if (!sprite) return;
    sprite->stopActionByTag(tag);
    sprite->setVisible(false);
}

void MoatButtonAnimation::playBurn() { play(burn_, kBurnAnimation, kBurn); }
void MoatButtonAnimation::playIce() { play(ice_, kFreezeAnimation, kFreeze); }
void MoatButtonAnimation::stopBurn() { stop(burn_, kBurn); }
void MoatButtonAnimation::stopIce() { stop(ice_, kFreeze); }
