#include "src/app/DialogsScene.h"

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/SceneCatalog.h"
#include "src/state/GameScene.h"
#include "src/state/WaittingState.h"
#include "src/state/XMessageBox.h"
#include "wren/platform/Clock.h"
#include "wren/platform/linux/RunLoop.h"

// Both readings of the engine's clock move one step per period of the run loop: the
// director's frame time and the engine layer's timers then see exactly 1/60 s a frame.
// The step comes from a display link of its own, after the director's frame, rather
// than from a frame's update: the director skips a frame that took no time, so a clock
// stepped by frames would never move again.
class DialogsScene::FrameClock : public wren::Clock {
public:
    FrameClock() : link_([this] { step(); }) {
        wren::Clock* real = wren::getClock();
        wren::TimeValue now;
        if (real->now(now)) wall_ = now.seconds * 1000000 + now.microseconds;
        monotonic_ = static_cast<int64_t>(real->monotonicMilliseconds()) * 1000;
        link_.addToRunLoop(wren::platform::RunLoop::main());
    }
    bool now(wren::TimeValue& out) override {
        out.seconds = wall_ / 1000000;
        out.microseconds = static_cast<int32_t>(wall_ % 1000000);
        return true;
    }
    uint64_t monotonicMilliseconds() override { return static_cast<uint64_t>(monotonic_ / 1000); }
    void step() {
        wall_ += kStepMicros;
        monotonic_ += kStepMicros;
    }

private:
    wren::platform::DisplayLink link_;
    int64_t wall_ = 0;
    int64_t monotonic_ = 0;
};

wren::Scene* DialogsScene::create(const SceneSetup& setup) {
    auto* stager = new DialogsScene();
    if (!stager->init()) {
        delete stager;
        return nullptr;
    }
    stager->autorelease();
    if (setup.fixedStep) {
        stager->clock_ = std::make_unique<FrameClock>();
        wren::setClock(stager->clock_.get());
    }
    AppGame* app = AppGame::instance();
    app->init();
    GameScene* scene = app->getScene();
    if (!scene) return nullptr;
    scene->addChild(stager);
    stager->scheduleUpdate();
    return scene;
}

DialogsScene::~DialogsScene() {
    if (clock_) wren::setClock(nullptr);
}

void DialogsScene::update(float) {
    if (!staged_ && AppGame::instance()->phase() >= AppGame::kPhaseScripts) stage();
}

void DialogsScene::stage() {
    staged_ = true;
    AppGame* app = AppGame::instance();
    app->initLogic();
    if (XMessageBox* box = XMessageBox::instance()) {
        box->show(XMessageBox::kOkCancel, "Message", "Under the curtain", nullptr, nullptr);
    }
    WaittingState::instance()->show(7);
    kestrel::ScriptSystem::instance().executeFile(kScript);
}
