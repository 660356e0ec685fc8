/*
 * Lines the four window edges with looping flame sprites, all held by one container node on the
 * game scene. The constructor loads the sheet, caches one animation per kind of edge, then tiles
 * each edge through a shared lambda that takes a position function. The destructor clears the
 * cache entries and detaches the container. Without a game scene nothing is loaded or built, and
 * container_ stays null.
 */
#include "src/state/worldmap/FlameFrameOverlay.h"

#include <cstdio>

#include "src/app/AppGame.h"
#include "src/state/shell/GameScene.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/Animate.h"
#include "wren/base/Director.h"
#include "wren/nodes/Animation.h"
#include "wren/nodes/AnimationCache.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/nodes/SpriteFrameCache.h"

namespace {

// Pairs the name under which an edge's animation is cached with the pattern of its frame names.
// The left and right edges share kSide.
struct Flame {
    const char* animation;
    const char* frames;
};
constexpr Flame kSide{"leftfire", "leftside_%d.png"};
constexpr Flame kTop{"upfire", "top_%d.png"};
constexpr Flame kBottom{"underfire", "under_%d.png"};

// Frame numbers start at 0 here: the side pattern runs from leftside_0.png to leftside_7.png.
std::string flameFrameName(const char* pattern, int i) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, i);
    return name;
}

}  // namespace

int FlameFrameOverlay::tileCount(float length, float side) {
    // The step is cut to whole pixels. A side of 64 gives 57, so a length of 640 takes 11 full
    // steps and, for the 13 left over, a twelfth tile. A side of 1 gives 0, which must not reach
    // the division below.
    const int step = static_cast<int>(side * 0.9f);
    if (step <= 0) return 0;
    const int total = static_cast<int>(length);
    return total / step + (total % step > 0 ? 1 : 0);
}

FlameFrameOverlay::FlameFrameOverlay() {
    AppGame* app = AppGame::instance();
    GameScene* scene = app ? app->getScene() : nullptr;
    if (!scene) return;
    container_ = wren::Node::create();
    // Our own reference keeps container_ valid even if the scene drops its children before the
    // destructor runs.
    container_->retain();
    scene->addChild(container_, kZOrder);

    wren::SpriteFrameCache* frames = wren::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kSheet);
    for (const Flame& flame : {kSide, kTop, kBottom}) {
        wren::Vector<wren::SpriteFrame*> list;
        for (int i = 0; i < kFrames; ++i) {
            if (wren::SpriteFrame* frame = frames->getSpriteFrameByName(flameFrameName(flame.frames, i))) list.pushBack(frame);
        }
        // An edge whose frames are not all there is left bare.
        if (list.size() != static_cast<ssize_t>(kFrames)) continue;
        wren::AnimationCache::getInstance()->addAnimation(wren::Animation::createWithSpriteFrames(list, kFrameSeconds),
                                                          flame.animation);
    }

    const wren::Size window = wren::Director::getInstance()->getWinSize();
    // Along x (false) or y (true), starting from `origin`.
    auto edge = [&](const Flame& flame, bool vertical, bool flipped, auto&& at) {
        wren::Animation* animation = wren::AnimationCache::getInstance()->getAnimation(flame.animation);
        // Frame 0 gives the tile its size and its first picture. If it or the animation is
        // missing, this edge gets no tiles and the others go on.
        wren::SpriteFrame* first = frames->getSpriteFrameByName(flameFrameName(flame.frames, 0));
        if (!animation || !first) return;
        const wren::Size size = first->getOriginalSize();
        const int count = vertical ? tileCount(window.height, size.height) : tileCount(window.width, size.width);
        for (int i = 0; i < count; ++i) {
            wren::Sprite* sprite = wren::Sprite::createWithSpriteFrame(first);
            if (!sprite) return;
            sprite->setFlippedX(flipped);
            // The position function gets the frame size and the tile's number, so each edge
            // decides for itself where its tiles run.
            sprite->setPosition(at(size, static_cast<float>(i)));
            sprite->runAction(wren::RepeatForever::create(wren::Animate::create(animation)));
            container_->addChild(sprite);
        }
    };
    // Positions are sprite centres, hence the half sizes. With frames 64 high the centres lie at
    // 32, 89.6 and 147.2, each 57.6 above the last.
    edge(kSide, true, false, [](wren::Size s, float i) { return wren::Vec2(s.width * 0.5f, s.height * 0.5f + i * 0.9f * s.height); });
    edge(kTop, false, false, [&](wren::Size s, float i) {
        return wren::Vec2(s.width * 0.5f + i * 0.9f * s.width, window.height - s.height * 0.5f);
    });
    edge(kBottom, false, false,
         [](wren::Size s, float i) { return wren::Vec2(s.width * 0.5f + i * 0.9f * s.width, s.height * 0.5f); });
    edge(kSide, true, true, [&](wren::Size s, float i) {
        return wren::Vec2(window.width - s.width * 0.5f, s.height * 0.5f + i * 0.9f * s.height);
    });
}

FlameFrameOverlay::~FlameFrameOverlay() {
    wren::AnimationCache* animations = wren::AnimationCache::getInstance();
    // The cached animations are found by name, not through the container, so they are removed even
    // if none was built.
    for (const Flame& flame : {kSide, kTop, kBottom}) animations->removeAnimation(flame.animation);
    wren::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    if (!container_) return;
    AppGame* app = AppGame::instance();
    // While the application shuts down the scene goes with everything on it.
    if (!app || app->phase() != AppGame::kPhaseShutDown) container_->removeFromParent();
    // Released after the detaching, so the node is still alive while it is taken from its parent.
    container_->release();
    container_ = nullptr;
}
