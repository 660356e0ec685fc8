/*
 * Plays a scripted tap and drag on the home base by calling the GL view's touch handlers frame by
 * frame. update() counts the frames while the base is up and picks the gesture for each one, and
 * touch() turns a grid cell into window pixels for the view. In fixed-step runs the layer is
 * stepped first, the touch follows, and ticks_ moves the bounce last.
 */
#include "src/scenes/homebase/BaseDragScene.h"

#include <iterator>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/game/controller/GameController.h"
#include "src/world/visuals/BuildingClickEffector.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"

namespace {

// The finger's platform identity.
constexpr intptr_t kFinger = 1;
enum TouchPhase { kDown, kMove, kUp };

}  // namespace

BaseDragScene* BaseDragScene::create(bool fixedStep) {
    auto* scene = new BaseDragScene();
    if (!scene->initBase(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->fixedStep_ = fixedStep;
    // The fingers follow the frames in a window too (the base steps its scene then only
    // in fixed-step runs).
    if (!fixedStep) scene->scheduleUpdate();
    if (fixedStep) {
        // The effector is looked up again at each tick, so no pointer to it is kept past the
        // controller's teardown.
        scene->ticks_.add(BuildingClickEffector::kTickMs, [] {
            if (BuildingClickEffector* effector = GameController::instance().buildingPickerEffector()) {
                effector->onTimer(BuildingClickEffector::kTickMs);
            }
        });
    }
    scene->autorelease();
    return scene;
}

void BaseDragScene::touch(int phase, const Coord& cell) {
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    if (!scene || !view) return;
    kestrel::Vector2F screen;
    scene->toScreen(cell.toScene(), screen);
    // The view takes pixels from the top edge.
    float x = screen.x;
    // In a frame 640 high, a scene pixel at y 100 goes to the view as 540.
    float y = view->getFrameSize().height - screen.y;
    intptr_t id = kFinger;
    switch (phase) {
    case kDown: view->handleTouchesBegin(1, &id, &x, &y); break;
    case kMove: view->handleTouchesMove(1, &id, &x, &y); break;
    default: view->handleTouchesEnd(1, &id, &x, &y); break;
    }
}

void BaseDragScene::update(float dt) {
    if (fixedStep_) BaseScene::update(dt);
    if (!isUp()) return;
    ++frame_;
    if (frame_ == kTapFrame) {
        touch(kDown, kTower);
        touch(kUp, kTower);
        // The bounce follows the frames instead of the wall clock.
        if (fixedStep_) {
            if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
                time->removeTimer(GameController::instance().buildingPickerEffector());
            }
        }
    } else if (frame_ == kDragFrame) {
        touch(kDown, kTower);
    } else if (frame_ > kDragFrame && frame_ - kDragFrame <= std::size(kDragPath)) {
        // Frames 23 to 27 take the five cells of kDragPath: frame 23 reads index 0, frame 27 index
        // 4. A sixth cell would claim frame 28 here and the finger would not lift, so kLiftFrame
        // must stay past the path's end.
        touch(kMove, kDragPath[frame_ - kDragFrame - 1]);
    } else if (frame_ == kLiftFrame) {
        touch(kUp, kDragPath[std::size(kDragPath) - 1]);
    }
    if (fixedStep_) ticks_.advanceFrame();
}
