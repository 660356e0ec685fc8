/*
 * Loads a short run of frames into the shared caches and loops them on one sprite that can be hung
 * on a button. attachTo has to run before show(true), because show places and scales the sprite
 * from the button size stored there. Each show first stops the running action, so repeated calls
 * do not stack loops.
 */
#include "src/state/battle/TowerControlEffect.h"

#include <cstdio>

#include "wren/actions/ActionInterval.h"
#include "wren/actions/Animate.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Widget.h"

TowerControlEffect::TowerControlEffect() {
    sprite_ = wren::Sprite::create();
    // The sprite has no parent yet, so this reference keeps it alive until the destructor releases
    // it.
    if (sprite_) sprite_->retain();
    wren::SpriteFrameCache* frames = wren::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kSheet);
    wren::Vector<wren::SpriteFrame*> list;
    for (int i = 1; i <= kFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, kFramePattern, i);
        if (wren::SpriteFrame* frame = frames->getSpriteFrameByName(name)) list.pushBack(frame);
    }
    // A sheet lacking its frames leaves the button without flame; it works all the same.
    if (!list.empty()) {
        wren::AnimationCache::getInstance()->addAnimation(wren::Animation::createWithSpriteFrames(list, kFrameSeconds),
                                                          kAnimation);
    }
}

TowerControlEffect::~TowerControlEffect() {
    wren::AnimationCache::getInstance()->removeAnimation(kAnimation);
    wren::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    if (sprite_) {
        sprite_->removeFromParent();
        sprite_->release();
    }
}

void TowerControlEffect::attachTo(wren::ui::Widget* button) {
    if (!sprite_ || !button) return;
    // A node has one parent at a time, so the sprite leaves an earlier button first; the retained
    // reference carries it across the move.
    sprite_->removeFromParent();
    button->addChild(sprite_);
    size_ = button->getContentSize();
    centre_ = wren::Vec2(size_.width / 2, size_.height / 2);
}

void TowerControlEffect::show(bool on) {
    if (!sprite_) return;
    sprite_->stopAllActions();
    sprite_->setVisible(on);
    if (!on) return;
    sprite_->setPosition(centre_);
    // A button of 120 by 60 gives scales of 1.5 and 0.75.
    sprite_->setScale(size_.width / kDrawnSize, size_.height / kDrawnSize);
    if (wren::Animation* animation = wren::AnimationCache::getInstance()->getAnimation(kAnimation)) {
        sprite_->runAction(wren::RepeatForever::create(wren::Animate::create(animation)));
    }
}
