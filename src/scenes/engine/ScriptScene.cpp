#include "src/scenes/engine/ScriptScene.h"

#include <map>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Variant.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "wren/base/Director.h"
#include "wren/base/Scheduler.h"
#include "wren/nodes/Layer.h"
#include "wren/platform/Clock.h"

// The clock of a fixed-step run: the wall clock stays the real one (the director
// needs frames with a real length to draw at all), while the monotonic count that the
// engine layer's timers read moves exactly one step per frame, before they run.
class ScriptScene::SteppedClock : public wren::Clock {
public:
    SteppedClock() : real_(wren::getClock()), micros_(static_cast<int64_t>(real_->monotonicMilliseconds()) * 1000) {}
    bool now(wren::TimeValue& out) override { return real_->now(out); }
    uint64_t monotonicMilliseconds() override { return static_cast<uint64_t>(micros_ / 1000); }
    void step() { micros_ += kStepMicros; }

private:
    wren::Clock* real_;
    int64_t micros_;
};

ScriptScene* ScriptScene::create(bool fixedStep) {
    auto* scene = new ScriptScene();
    if (!scene->init() || !scene->initScripts(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool ScriptScene::initScripts(bool fixedStep) {
    if (fixedStep) {
        clock_ = std::make_unique<SteppedClock>();
        wren::setClock(clock_.get());
    }
    if (!kestrel::Kestrel::isCreated()) {
        if (!kestrel::Kestrel::create(kConfigFile)) return false;
        ownsLayer_ = true;
    }
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.init()) return false;
    // What the game's shell publishes before its first script runs.
    scripts.registerGlobalObject("kestrel::FileSystem", "fileSystem", kestrel::FileSystem::instance());
    scripts.executeFile(kScriptFile);

    std::map<std::string, kestrel::Variant> colour;
    for (const char* channel : {"r", "g", "b", "a"}) colour[channel].setInt(255);
    if (scripts.getFunction("Sample.colour")) {
        scripts.call(0, 1);
        scripts.popTable(colour);
        scripts.endCall();
    }
    colour_ = wren::Color4B(static_cast<uint8_t>(colour["r"].asInt()), static_cast<uint8_t>(colour["g"].asInt()),
                            static_cast<uint8_t>(colour["b"].asInt()), static_cast<uint8_t>(colour["a"].asInt()));
    // The script's broken function, called once: its error is logged and the scene
    // goes on.
    if (scripts.getFunction("Sample.broken")) {
        scripts.call(0, 0);
        scripts.endCall();
    }

    for (int i = 0; i < kSquares; ++i) {
        squares_[i] = wren::LayerColor::create(colour_, kSquareSize, kSquareSize);
        squares_[i]->setPosition(kFirstX + static_cast<float>(i) * (kSquareSize + kGap), kY);
        squares_[i]->setVisible(false);
        addChild(squares_[i]);
    }
    // From the very first frame: the clock steps before the engine layer's update
    // runs the timers, and the squares follow after it.
    wren::Scheduler* scheduler = wren::Director::getInstance()->getScheduler();
    if (clock_) {
        SteppedClock* clock = clock_.get();
        scheduler->schedulePerFrame([clock](float) { clock->step(); }, clock, -1, false);
    }
    scheduler->scheduleUpdate(this, 1, false);
    scheduled_ = true;
    return true;
}

ScriptScene::~ScriptScene() {
    if (scheduled_) {
        wren::Scheduler* scheduler = wren::Director::getInstance()->getScheduler();
        scheduler->unscheduleUpdate(this);
        if (clock_) scheduler->unscheduleUpdate(static_cast<void*>(clock_.get()));
    }
    kestrel::ScriptSystem::instance().shutdown();
    if (ownsLayer_) kestrel::Kestrel::destroy();
    if (clock_) wren::setClock(nullptr);
}

void ScriptScene::update(float) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (scripts.getFunction("Sample.ticks")) {
        scripts.call(0, 1);
        ticks_ = scripts.popInt();
        scripts.endCall();
    }
    for (int i = 0; i < kSquares; ++i) squares_[i]->setVisible(i < ticks_);
}
