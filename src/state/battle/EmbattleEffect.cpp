/*
 * Lays looping glow sprites over the team button, the table's cells and two OK buttons. The
 * constructor loads the frames, caches an animation per kind and hangs the sprites; start then
 * adds a timer, and onTimer reads state_ to decide which glows run. playing_ marks that a state's
 * glows have started, so they start once and a new non-zero state waits until stopAll clears the
 * mark. The sprites are retained here and released in the destructor.
 */
#include "src/state/battle/EmbattleEffect.h"

#include <cstdio>

#include "Kestrel/src/common/Kestrel.h"
#include "src/app/AppGame.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/Animate.h"
#include "wren/extension/TableView.h"
#include "wren/extension/TableViewCell.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/Widget.h"

namespace {

// width and height are the host size at which the glow's scale equals factor; zOrder is its place
// among the host's children.
struct GlowKind {
    const char* sheet;
    const char* frames;
    const char* animation;
    float width;
    float height;
    float factor;
    int zOrder;
};

const GlowKind& glowKind(EmbattleEffect::EFFECT_TYPE type) {
    static const GlowKind kinds[] = {
        {"datafiles/embattleeffect/addairshipeffect0.plist", "addairship_%d.png", "airshipeffect", 160, 160, 1.7f, 10000},
        {"datafiles/embattleeffect/armyeffect0.plist", "armyeffect_%d.png", "armyeffect", 128, 160, 1.8f, 100000},
        {"datafiles/embattleeffect/fighteffect0.plist", "fighteffect_%d.png", "fighteffect", 160, 175, 1.4f, 10000},
        {"datafiles/embattleeffect/sureeffect0.plist", "sureeffect_%d.png", "sureeffect", 120, 129, 2.8f, 10000},
    };
    // The enum value picks the row, so the rows must keep the enum's order. The mask holds the
    // index within the four rows: 5 would read row 1.
    return kinds[static_cast<int>(type) & 3];
}

// Hangs the sprite on the host's middle, fitted to it.
void placeGlow(wren::Sprite* sprite, wren::Node* host, EmbattleEffect::EFFECT_TYPE type) {
    const wren::Size size = host->getContentSize();
    sprite->setPosition(wren::Vec2(size.width * 0.5f, size.height * 0.5f));
    sprite->setScale(EmbattleEffect::scaleX(type, size.width), EmbattleEffect::scaleY(type, size.height));
}

wren::Sprite* makeGlow(wren::Node* host, EmbattleEffect::EFFECT_TYPE type) {
    wren::Sprite* sprite = wren::Sprite::create();
    if (!sprite) return nullptr;
    // An extra reference for the caller, dropped in the destructor. It keeps the sprite alive
    // while moveAddAirshipEffect takes it from one parent to another.
    sprite->retain();
    sprite->setName(EmbattleEffect::kNodeName);
    host->addChild(sprite, glowKind(type).zOrder);
    placeGlow(sprite, host, type);
    return sprite;
}

bool effectShuttingDown() {
    AppGame* app = AppGame::instance();
    return app && app->phase() == AppGame::kPhaseShutDown;
}

}  // namespace

// A host 320 wide with the airship glow gives 320 / 160 * 1.7 = 3.4.
float EmbattleEffect::scaleX(EFFECT_TYPE type, float hostWidth) { return hostWidth / glowKind(type).width * glowKind(type).factor; }

float EmbattleEffect::scaleY(EFFECT_TYPE type, float hostHeight) {
    return hostHeight / glowKind(type).height * glowKind(type).factor;
}

// Turns the kind's frames, numbered from 0, into one named animation. A missing frame ends it
// before the animation is cached, and showKind then finds none and returns false.
bool EmbattleEffect::loadKind(EFFECT_TYPE type) {
    const GlowKind& kind = glowKind(type);
    wren::SpriteFrameCache* frames = wren::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kind.sheet);
    wren::Vector<wren::SpriteFrame*> list;
    for (int i = 0; i < kFrames; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, kind.frames, i);
        wren::SpriteFrame* frame = frames->getSpriteFrameByName(name);
        if (!frame) return false;
        list.pushBack(frame);
    }
    wren::AnimationCache::getInstance()->addAnimation(wren::Animation::createWithSpriteFrames(list, kFrameSeconds),
                                                      kind.animation);
    return true;
}

EmbattleEffect::EmbattleEffect(wren::ui::Widget* teamButton, wren::extension::TableView* table, wren::ui::Widget* okButton,
                               wren::ui::Widget* flagOkButton) {
    loadKind(EFFECT_ARMY);
    if (table) {
        // Stops at the first missing or empty cell, so positions in army_ match the table's
        // indexes.
        for (ssize_t i = 0;; ++i) {
            wren::extension::TableViewCell* cell = table->cellAtIndex(i);
            if (!cell) break;
            const auto& children = cell->getChildren();
            if (children.empty()) break;
            wren::Sprite* sprite = makeGlow(children.at(0), EFFECT_ARMY);
            if (!sprite) break;
            // Tag 1 marks a cell that is to glow in state 3; setArmyMark can clear it.
            sprite->setTag(1);
            sprite->setVisible(false);
            army_.push_back(sprite);
        }
    }
    const std::pair<EFFECT_TYPE, wren::ui::Widget*> hosts[] = {
        {EFFECT_ADD_AIRSHIP, teamButton}, {EFFECT_FIGHT, okButton}, {EFFECT_SURE, flagOkButton}};
    for (const auto& [type, host] : hosts) {
        loadKind(type);
        if (!host) continue;
        if (wren::Sprite* sprite = makeGlow(host, type)) sprites_[type] = sprite;
    }
}

EmbattleEffect::~EmbattleEffect() {
    // The timer goes first so that onTimer cannot reach sprites being released. At shutdown the
    // time system is left alone.
    if (timer_ && !effectShuttingDown()) {
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    }
    stopAll();
    for (EFFECT_TYPE type : {EFFECT_ADD_AIRSHIP, EFFECT_ARMY, EFFECT_FIGHT, EFFECT_SURE}) {
        const GlowKind& kind = glowKind(type);
        wren::AnimationCache::getInstance()->removeAnimation(kind.animation);
        wren::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kind.sheet);
    }
    for (auto& [type, sprite] : sprites_) {
        // Two references end here: the parent's and the one makeGlow took.
        sprite->removeFromParent();
        sprite->release();
    }
    sprites_.clear();
    for (wren::Sprite* sprite : army_) {
        sprite->removeFromParent();
        sprite->release();
    }
    army_.clear();
    state_ = 0;
}

void EmbattleEffect::start() {
    state_ = 1;
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        time->addTimer(this, kTickMs, true);
        // Tells the destructor that there is a timer to remove.
        timer_ = true;
    }
}

wren::Sprite* EmbattleEffect::sprite(EFFECT_TYPE type) const {
    const auto found = sprites_.find(type);
    return found == sprites_.end() ? nullptr : found->second;
}

// Fits the glow anew even when the host is the same, since the host's size may have changed.
void EmbattleEffect::moveAddAirshipEffect(wren::ui::Widget* host) {
    wren::Sprite* sprite = this->sprite(EFFECT_ADD_AIRSHIP);
    if (!sprite || !host) return;
    if (sprite->getParent() != host) {
        sprite->removeFromParent();
        host->addChild(sprite, glowKind(EFFECT_ADD_AIRSHIP).zOrder);
    }
    placeGlow(sprite, host, EFFECT_ADD_AIRSHIP);
}

// Sets the mark alone; onTimer reads it when state 3 starts, so glows already running stay as they
// are. An index outside army_ is ignored.
void EmbattleEffect::setArmyMark(int index, int32_t count) {
    if (index < 0 || static_cast<size_t>(index) >= army_.size()) return;
    army_[static_cast<size_t>(index)]->setTag(count != 0 ? 1 : 0);
}

// Old actions are stopped first so that repeated calls do not stack animations. False means
// nothing was started.
bool EmbattleEffect::showKind(EFFECT_TYPE type) {
    wren::Sprite* sprite = this->sprite(type);
    wren::Animation* animation = wren::AnimationCache::getInstance()->getAnimation(glowKind(type).animation);
    if (!sprite || !animation) return false;
    sprite->stopAllActions();
    sprite->runAction(wren::RepeatForever::create(wren::Animate::create(animation)));
    sprite->setVisible(true);
    return true;
}

void EmbattleEffect::hideKind(EFFECT_TYPE type) {
    if (wren::Sprite* sprite = this->sprite(type)) {
        sprite->stopAllActions();
        sprite->setVisible(false);
    }
}

void EmbattleEffect::stopAll() {
    for (auto& [type, sprite] : sprites_) {
        // With keepFight_ set, the fight glow runs on through a stop.
        if (type == EFFECT_FIGHT && keepFight_) continue;
        sprite->stopAllActions();
        sprite->setVisible(false);
    }
    for (wren::Sprite* sprite : army_) {
        sprite->stopAllActions();
        sprite->setVisible(false);
    }
    // Lets the next onTimer start the glows of the current state.
    playing_ = false;
}

bool EmbattleEffect::onTimer(uint64_t) {
    const int32_t s = state_;
    if (s == 0) {
        // State 0 stops the glows once and then idles, as stopAll clears playing_.
        if (playing_) stopAll();
        return true;
    }
    if (playing_) return true;
    bool shown = false;
    switch (s) {
    case 1:
        hideKind(EFFECT_SURE);
        shown = showKind(EFFECT_ADD_AIRSHIP);
        break;
    case 2:
        hideKind(EFFECT_ADD_AIRSHIP);
        shown = showKind(EFFECT_SURE);
        break;
    case 3: {
        hideKind(EFFECT_SURE);
        wren::Animation* animation = wren::AnimationCache::getInstance()->getAnimation(glowKind(EFFECT_ARMY).animation);
        // Leaves shown false, so the next timer call tries again.
        if (!animation) break;
        for (wren::Sprite* sprite : army_) {
            if (sprite->getTag() != 1) continue;
            sprite->stopAllActions();
            sprite->runAction(wren::RepeatForever::create(wren::Animate::create(animation)));
            sprite->setVisible(true);
        }
        // Counts as started even with no cell marked, so marks set later have no effect until the
        // glows are stopped and started again.
        shown = true;
        break;
    }
    case 4:
        // hideKind looks in sprites_, which holds no army glows, so these are stopped one by one.
        for (wren::Sprite* sprite : army_) {
            sprite->stopAllActions();
            sprite->setVisible(false);
        }
        shown = showKind(EFFECT_SURE);
        break;
    case 5:
        if (addAirship_) shown = showKind(EFFECT_ADD_AIRSHIP);
        // showKind stands left of the || so that it runs even when the airship glow has started;
        // the other way round it would be skipped.
        shown = showKind(EFFECT_FIGHT) || shown;
        break;
    default: break;
    }
    if (shown) playing_ = true;
    return true;
}
