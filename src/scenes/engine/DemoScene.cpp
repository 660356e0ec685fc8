/*
 * Draws a ship that glides between two points for ever, from a sprite sheet it first writes to
 * disk. initWithSheet loads that sheet into the frame cache and only then builds the sprite by its
 * frame name. In fixed-step mode the sprite runs on an action manager owned by the scene, which
 * update advances by a constant step; otherwise the scene schedules no update and the sprite keeps
 * the manager it came with. positionAfterFrames works out the same path by formula, so a change to
 * the legs or the easing has to be made in both places.
 */
#include "src/scenes/engine/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/ActionManager.h"
#include "wren/actions/PropertyActions.h"
#include "wren/actions/TweenFunction.h"
#include "wren/base/Value.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/GLContext.h"

namespace {

// The sheet texture: 32 x 16, one frame "demo_ship" covering it.
constexpr int kSheetWidth = 32;
constexpr int kSheetHeight = 16;

std::vector<uint8_t> sheetPixels() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSheetWidth) * kSheetHeight * 4);
    for (int y = 0; y < kSheetHeight; ++y) {
        for (int x = 0; x < kSheetWidth; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kSheetWidth + x) * 4];
            // 32 * 3 / 4 is 24, so columns 24 to 31 are white and 0 to 23 take the hull colour.
            const bool nose = x >= kSheetWidth * 3 / 4;
            const wren::Color4B c = nose ? wren::Color4B(255, 255, 255, 255) : DemoScene::kHullColor;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return rgba;
}

}  // namespace

std::string DemoScene::writeSheet(const std::string& folder) {
    std::error_code ec;
    // The error code keeps this call from throwing. Its value is not read, since a folder that
    // could not be made shows up as a failed writePNG below.
    std::filesystem::create_directories(folder, ec);
    const std::string base = folder + "/" + kSheetName;
    const std::vector<uint8_t> pixels = sheetPixels();
    if (!wren::platform::writePNG(base + ".png", kSheetWidth, kSheetHeight, pixels.data())) return {};

    wren::ValueMap frame;
    frame["frame"] = wren::Value(wren::formatString("{{0,0},{%d,%d}}", kSheetWidth, kSheetHeight));
    frame["rotated"] = wren::Value(false);
    frame["offset"] = wren::Value("{0,0}");
    frame["sourceSize"] = wren::Value(wren::formatString("{%d,%d}", kSheetWidth, kSheetHeight));
    wren::ValueMap frames;
    frames[kFrameName] = wren::Value(frame);
    wren::ValueMap metadata;
    metadata["format"] = wren::Value(2);
    metadata["textureFileName"] = wren::Value(std::string(kSheetName) + ".png");
    wren::ValueMap sheet;
    sheet["frames"] = wren::Value(frames);
    sheet["metadata"] = wren::Value(metadata);
    if (!wren::FileUtils::getInstance()->writeToFile(sheet, base + ".plist")) return {};
    return base + ".plist";
}

DemoScene* DemoScene::create(bool fixedStep, const std::string& folder) {
    auto* scene = new DemoScene();
    if (!scene->initWithSheet(fixedStep, folder)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool DemoScene::initWithSheet(bool fixedStep, const std::string& folder) {
    if (!Scene::init()) return false;
    fixedStep_ = fixedStep;

    const std::string where = folder.empty() ? wren::FileUtils::getInstance()->getWritablePath() + "demo" : folder;
    const std::string sheet = writeSheet(where);
    if (sheet.empty()) return false;
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    wren::Sprite* sprite = wren::Sprite::createWithSpriteFrameName(kFrameName);
    if (!sprite) return false;
    sprite_ = sprite;
    // The scene keeps a reference of its own beside the parent's, so the destructor can still use
    // the sprite to clear its actions.
    sprite_->retain();
    sprite_->setScale(kScale);
    sprite_->setPosition(wren::Vec2(kStartX, kY));
    addChild(sprite_);

    if (fixedStep_) {
        actions_ = new wren::ActionManager();
        // Set before runAction below, so that the move starts in the manager that update steps.
        sprite_->setActionManager(actions_);
        scheduleUpdate();
    }
    auto* there = wren::EaseSineInOut::create(wren::MoveTo::create(kLegSeconds, wren::Vec2(kEndX, kY)));
    auto* back = wren::EaseSineInOut::create(wren::MoveTo::create(kLegSeconds, wren::Vec2(kStartX, kY)));
    // Two legs of 2 seconds make a cycle of 4 seconds, the period positionAfterFrames folds time
    // into. The nullptr ends the Sequence's argument list.
    sprite_->runAction(wren::RepeatForever::create(wren::Sequence::create(there, back, nullptr)));
    return true;
}

DemoScene::~DemoScene() {
    // The ship's own manager and the ship hold each other until its actions go.
    if (actions_ && sprite_) actions_->removeAllActionsFromTarget(sprite_);
    wren::safeRelease(sprite_);
    wren::safeRelease(actions_);
}

void DemoScene::update(float /*dt*/) {
    if (actions_) actions_->update(kStepSeconds);
}

wren::Vec2 DemoScene::positionAfterFrames(int frames) {
    // The first tick only starts the move; each later one adds a step.
    const double elapsed = std::max(0, frames - 1) * static_cast<double>(kStepSeconds);
    // Frame 61 is 1 second in, halfway through the outward leg, so x is about 568. Frame 181 is 3
    // seconds in: 3 - 2 leaves 1 second of the way back, again about 568.
    const double cycle = std::fmod(elapsed, 2.0 * kLegSeconds);
    const bool goingOut = cycle < kLegSeconds;
    const double legProgress = (goingOut ? cycle : cycle - kLegSeconds) / kLegSeconds;
    const float eased = wren::tweenfunc::sineEaseInOut(static_cast<float>(legProgress));
    const float from = goingOut ? kStartX : kEndX;
    const float to = goingOut ? kEndX : kStartX;
    return wren::Vec2(from + (to - from) * eased, kY);
}
