/*
 * Plays a looping frame animation on a sprite laid over a button. Attaching builds the sprite and
 * the cached animation and notes the button's size and middle; playing later uses those values to
 * place, scale and start it. So attach has to come before play, and a button resized afterwards
 * needs another attach.
 */
#include "src/state/worldmap/EnergyButtonEffect.h"

#include <cstdio>

#include "wren/actions/Animate.h"
#include "wren/actions/ActionInterval.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Widget.h"

EnergyButtonEffect& EnergyButtonEffect::instance() {
    // Allocated on first use and never deleted, so no destructor runs for it at exit.
    static EnergyButtonEffect* effect = new EnergyButtonEffect();
    return *effect;
}

void EnergyButtonEffect::attach(wren::ui::Widget* button) {
    if (sprite_) {
        // Balances the retain of the previous attach. The pointer is cleared too, so play does
        // nothing if this attach ends early.
        sprite_->release();
        sprite_ = nullptr;
    }
    if (!button) return;
    sprite_ = wren::Sprite::create();
    if (!sprite_) return;
    sprite_->retain();
    loadAnimation();
    button->addChild(sprite_);
    buttonSize_ = button->getContentSize();
    centre_ = wren::Vec2(buttonSize_.width * 0.5f, buttonSize_.height * 0.5f);
}

void EnergyButtonEffect::loadAnimation() {
    wren::SpriteFrameCache* frames = wren::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kSheet);
    wren::Vector<wren::SpriteFrame*> list;
    for (int i = 1; i <= kFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, kFramePattern, i);
        if (wren::SpriteFrame* frame = frames->getSpriteFrameByName(name)) list.pushBack(frame);
    }
    wren::AnimationCache* cache = wren::AnimationCache::getInstance();
    // Dropped before the check for frames, so that play can't find an older animation when no
    // frame was loaded.
    cache->removeAnimation(kAnimation);
    // A sheet without its frames leaves no animation: play then only shows the sprite.
    if (list.empty()) return;
    wren::Animation* animation = wren::Animation::createWithSpriteFrames(list, kFrameSeconds);
    // One pass per Animate; the endless loop comes from the RepeatForever in play.
    animation->setLoops(1);
    cache->addAnimation(animation, kAnimation);
}

void EnergyButtonEffect::play(bool on) {
    if (!sprite_) return;
    sprite_->stopAllActions();
    if (!on) {
        sprite_->setVisible(false);
        return;
    }
    sprite_->setVisible(true);
    sprite_->setPosition(centre_);
    // Width and height scale separately: a button of 120 by 80 gives 1.5 and 1.0.
    sprite_->setScale(buttonSize_.width / kDrawnSize, buttonSize_.height / kDrawnSize);
    if (wren::Animation* animation = wren::AnimationCache::getInstance()->getAnimation(kAnimation)) {
        sprite_->runAction(wren::RepeatForever::create(wren::Animate::create(animation)));
    }
}
