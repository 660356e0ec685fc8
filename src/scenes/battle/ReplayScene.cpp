/*
 * Plays a recorded battle back tick by tick and writes a digest line after each tick, in the same
 * layout as the live fight's file, so that the two can be compared line by line. Setup brings up
 * the layer, the scripts, the world and the fight config in that order, finds or fights a video to
 * replay, and opens the replay screen last. Each frame then turns elapsed time into ticks at the
 * speed the screen's button shows and redraws the marks. Leaving the scene, destroying it and a
 * setup that fails part way share one teardown.
 */
#include "src/scenes/battle/ReplayScene.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/scene/WrenCamera.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/FrameClock.h"
#include "src/app/Program.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightConfig.h"
#include "src/fight/FightDigest.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/scenes/KestrelScene.h"
#include "src/scenes/battle/BattleScene.h"
#include "src/scenes/battle/LayerOverlay.h"
#include "src/scenes/battle/RouteBattle.h"
#include "src/script/GameBindings.h"
#include "src/state/battle/ReplayState.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "wren/base/Director.h"
#include "wren/nodes/DrawNode.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/Clock.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

constexpr float kReplayTickMs = 60.0f;
constexpr float kReplayFrameMs = 1000.0f / 60.0f;

wren::Color4F replayColour(const BattleScene::Rgb& c) {
    return wren::Color4F(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 1.0f);
}

// Zero padding keeps the lines equally long: 255 becomes 00000000000000ff. The 16 digits, the line
// break and the terminator take 18 of the 24 bytes.
std::string replayDigestLine(uint64_t digest) {
    char line[24];
    std::snprintf(line, sizeof line, "%016" PRIx64 "\n", digest);
    return line;
}

}  // namespace

ReplayScene* ReplayScene::create(bool fixedStep, int speed) {
    auto* scene = new ReplayScene();
    if (!scene->initReplay(fixedStep, speed)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Written at the end of both the live and the replay file, so equal outcomes give equal last
// lines. Each plunder entry brings its own leading space: 500 of type 1 gives "plunder 1:500
// buildings", and no plunder gives "plunder buildings".
std::string ReplayScene::outcomeLine(const RouteBattle& battle) {
    const RouteBattle::Outcome o = battle.outcome();
    std::string plunder;
    for (const auto& [type, amount] : o.plundered) {
        plunder += ' ';
        plunder += std::to_string(type);
        plunder += ':';
        plunder += std::to_string(amount);
    }
    char head[128];
    std::snprintf(head, sizeof head, "clock %d destroyed %d stars %d percentage %.2f plunder", o.clock, o.result,
                  o.stars, double(o.percentage));
    // The plunder and the building list have no fixed length, so they are joined as strings
    // outside the buffer.
    return std::string(head) + plunder + " buildings " + (o.destroyed.empty() ? "[]" : o.destroyed);
}

bool ReplayScene::initReplay(bool fixedStep, int speed) {
    if (!Scene::init()) return false;
    fixedStep_ = fixedStep;
    // Mapped in the same way as the button's tag, so that screenSpeed() can compare the two
    // directly.
    speed_ = ReplayState::speedOfTag(speed);
    if (fixedStep) {
        // The screen's countdown and counters run on the director's time: a 60th of a
        // second a frame, as the replay's ticks.
        clock_ = std::make_unique<FrameClock>();
        wren::setClock(clock_.get());
    }
    // The layer shows what the battle hangs in the scene (the guild drop's marker) and
    // places the ships' arrows; its camera draws a scene unit as the marks draw it.
    kestrel::SceneManager* layer = KestrelScene::startLayer();
    if (!layer) return false;
    // From here on stop() has the layer to take down; before this it returns without touching it.
    up_ = true;
    // The replay's ticks, the layer's and the screen's fight loop are stepped by this
    // scene, never by the wall clock.
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        while (time->isRunning()) time->stop();
    }
    if (auto* camera = static_cast<kestrel::WrenCamera*>(layer->getCamera())) {
        const wren::Size win = wren::Director::getInstance()->getWinSize();
        const float unit = BattleScene::pixelsPerUnit(win.width, win.height);
        camera->setEye(0, 0, KestrelScene::eyeDistanceFor(unit, win.height));
    }
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.init()) {
        stop();
        return false;
    }
    // The bindings go into the state that init() has just set up.
    tolua_game_open(scripts.state());
    GameWorld& world = GameWorld::instance();
    world.setRace(1);
    world.loadWorld(kWorldFile);
    // The load itself is not asked for a result: a world without its date center counts as not
    // loaded.
    if (!world.dateCenter() || !FightConfig::instance().load(FightConfig::kFile)) {
        stop();
        return false;
    }
    const std::string folder = wren::FileUtils::getInstance()->getWritablePath();
    VideoMgr::instance().scanVideos(folder);
    battle_.reset(RouteBattle::makeSample());
    // The video an earlier run fought and saved is replayed. Anything else, another
    // battle's video under any name, a damaged one or none, and the sample is fought
    // again and saved as a new battle.
    std::string video = ownVideo(folder);
    if (video.empty() || !battle_->startReplay(video)) {
        // One retry at most: if the video just fought and saved does not start either, the setup
        // gives up.
        video = fightSample(folder);
        if (video.empty() || !battle_->startReplay(video)) {
            stop();
            return false;
        }
    }
    digests_.open((std::filesystem::path(folder) / kReplayFile).string(), std::ios::out | std::ios::trunc);
    // Set after fightSample() has cleared its own hook, so this file holds ticks of the replay
    // alone. Flushing each line keeps the file complete up to the last tick if the run is cut
    // short. The hook holds this scene, so stop() has to clear it.
    FightModel::instance().setTickEndHook([this] { digests_ << replayDigestLine(fightDigest()) << std::flush; });
    marks_ = wren::DrawNode::create();
    addChild(marks_);
    // Added after the marks with the same order, so the layer's pictures come over them; the
    // screen's root follows with order 1, above both.
    addChild(LayerOverlay::create());
    drawMarks();
    if (!openScreen()) {
        stop();
        return false;
    }
    scheduleUpdate();
    return true;
}

// Reads the name that fightSample() noted down in an earlier run. A missing file leaves the name
// empty, and a name the store does not know is returned as empty too, which the caller takes as no
// video.
std::string ReplayScene::ownVideo(const std::string& folder) {
    std::ifstream in((std::filesystem::path(folder) / kOwnVideoFile).string());
    std::string name;
    std::getline(in, name);
    // Only a name the store keeps: nothing but a video of the folder is opened.
    return VideoMgr::videoId(name) >= 0 ? name : std::string();
}

// Fights the whole sample within this one call, without drawing a frame, and returns the saved
// video's name, or an empty string when the live file, the saving or the note of the name fails.
std::string ReplayScene::fightSample(const std::string& folder) {
    std::ofstream live((std::filesystem::path(folder) / kLiveFile).string(), std::ios::out | std::ios::trunc);
    FightModel::instance().setTickEndHook([&live] { live << replayDigestLine(fightDigest()); });
    battle_->startLive();
    // The loop needs no body: tick() advances the battle and turns false at its end.
    while (battle_->tick()) {
    }
    // The hook refers to the local stream, so it has to go before this function returns.
    FightModel::instance().setTickEndHook(nullptr);
    live << outcomeLine(*battle_) << "\n";
    // The store hands over the file's name through this listener. It is read right after
    // saveVideo() returns, so the call must have come by then.
    struct Saved : VideoShootingListener {
        void onVideoShootingFinish(const char*, const char* file) override { name = file; }
        std::string name;
    } saved;
    if (!live || !VideoMgr::instance().saveVideo(kVideoId, &saved)) return std::string();
    std::ofstream own((std::filesystem::path(folder) / kOwnVideoFile).string(), std::ios::out | std::ios::trunc);
    own << saved.name << "\n";
    return own ? saved.name : std::string();
}

bool ReplayScene::openScreen() {
    // The sheets the game's start-up loads for its screens.
    for (const char* sheet : {kSheet, kGuildSheet}) wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    kestrel::ScriptSystem::instance().executeFile(kScript);
    // The screen's captions come from the language's texts, as the game's start-up
    // would have loaded them.
    kestrel::Kestrel::setLanguage(kLanguage);
    // The reference from new is held until stop() releases it, also when opening fails, since
    // initReplay() then calls stop().
    screen_ = new ReplayState(nullptr, "ReplayState", kLayout);
    if (!screen_->openState(STATE_ACTION_NONE)) return false;
    addChild(screen_->root(), 1);
    return true;
}

// Brings the button to the wanted speed by tapping it, and returns the speed it shows, so the
// playback keeps to what the screen says. With 4 wanted and the button at 1, it takes two taps in
// two frames, by way of 2. Without a button the wanted speed is used at once.
int32_t ReplayScene::screenSpeed() {
    wren::ui::Widget* button = screen_ && screen_->root() ? wren::ui::findWidgetByName(screen_->root(), "btn_replay_speed")
                                                          : nullptr;
    if (!button) return speed_;
    // At most one tap a frame, as a finger would: the button steps 1, 2, 4.
    if (ReplayState::speedOfTag(button->getTag()) != speed_ && button->isVisible()) {
        wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
        const wren::Size size = button->getContentSize();
        const wren::Vec2 world = button->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        if (view) {
            // Without a design resolution, points are pixels.
            const wren::Size design = view->getDesignResolutionSize();
            const float scaleX = design.width > 0 ? view->getFrameSize().width / design.width : 1.0f;
            const float scaleY = design.height > 0 ? view->getFrameSize().height / design.height : 1.0f;
            // The view takes pixels from the top edge.
            float x = world.x * scaleX;
            // With a design of 960 by 640 in a frame of 1920 by 1280, both scales are 2 and the
            // point (100, 40) is touched at pixel (200, 1200).
            float y = view->getFrameSize().height - world.y * scaleY;
            intptr_t finger = 1;
            view->handleTouchesBegin(1, &finger, &x, &y);
            view->handleTouchesEnd(1, &finger, &x, &y);
        }
    }
    // The tag is read again, so a change made by the tap counts in this frame already.
    return ReplayState::speedOfTag(button->getTag());
}

void ReplayScene::update(float dt) {
    if (!battle_) return;
    KestrelScene::stepLayer(layerMs_);
    // The playback waits for the screen's countdown.
    if (screen_ && screen_->isCountingDown()) {
        // No time is added to pendingMs_ here, so the countdown is not followed by a burst of
        // ticks.
        drawMarks();
        return;
    }
    // In fixed-step mode a frame brings about 16.7 ms. At speed 1 a tick needs 60 ms, so 18 frames
    // give 5 ticks; at speed 4 it needs 15 ms, so 9 frames give 10.
    const float periodMs = kReplayTickMs / float(screenSpeed());
    pendingMs_ += fixedStep_ ? kReplayFrameMs : dt * 1000.0f;
    while (battle_ && pendingMs_ >= periodMs) {
        // The remainder stays for the next frame, and a long frame is caught up with several
        // ticks.
        pendingMs_ -= periodMs;
        step();
    }
    drawMarks();
}

void ReplayScene::step() {
    // The end is tested again after the tick, so the tick that finishes the battle also reports
    // it. Later steps change nothing, as endTold_ is set.
    if (!battle_->over()) battle_->tick();
    if (!battle_->over() || endTold_) return;
    // The recorded clock is reached: the outcome once, and the program ends.
    endTold_ = true;
    const std::string line = outcomeLine(*battle_);
    digests_ << line << "\n" << std::flush;
    std::printf("replay over after %zu ticks: %s\n", battle_->ticks(), line.c_str());
    std::fflush(stdout);
    Program::requestStop();
}

// Rebuilds all marks from the present state. Later shapes cover earlier ones, so the ground comes
// first, then the buildings, then the units.
void ReplayScene::drawMarks() {
    if (!marks_) return;
    marks_->clear();
    const wren::Size win = wren::Director::getInstance()->getWinSize();
    const auto quad = [&](float x0, float y0, float x1, float y1, const BattleScene::Rgb& colour) {
        // Each corner is projected by itself, which turns a rectangle of cells into its slanted
        // shape on the isometric grid.
        const wren::Vec2 corners[4] = {BattleScene::pixelOf(x0, y0, win.width, win.height),
                                       BattleScene::pixelOf(x1, y0, win.width, win.height),
                                       BattleScene::pixelOf(x1, y1, win.width, win.height),
                                       BattleScene::pixelOf(x0, y1, win.width, win.height)};
        marks_->drawPolygon(corners, 4, replayColour(colour), 0.0f, wren::Color4F(0, 0, 0, 0));
    };
    quad(0.0f, 0.0f, 40.0f, 40.0f, BattleScene::kGround);
    // The base as it stands: a building that fell let its agent go and is drawn as a ruin.
    if (BuildingCenter* buildings = GameWorld::instance().buildingCenter()) {
        for (const auto& [id, object] : buildings->buildings()) {
            const AgentObject* agent = object->agent();
            int32_t x = 0;
            int32_t y = 0;
            object->originCell(x, y);
            const float size = float(object->size());
            BattleScene::Rgb colour = BattleScene::kDestroyed;
            if (agent && !agent->dead) {
                colour = agent->kind == 4   ? BattleScene::kTownHall
                         : agent->kind == 2 ? BattleScene::kDefence
                         : agent->kind == 6 ? BattleScene::kMoat
                                            : BattleScene::kStore;
            }
            // The inset leaves a gap of 0.2 cells between neighbours: a building of size 3 at cell
            // (10, 12) is drawn from (10.1, 12.1) to (12.9, 14.9).
            quad(float(x) + 0.1f, float(y) + 0.1f, float(x) + size - 0.1f, float(y) + size - 0.1f, colour);
        }
    }
    AgentRegistry& registry = AgentRegistry::instance();
    registry.attackerUnits().forEach([&](AgentObject* agent) {
        if (agent->dead) return;
        const XPoint<float>& p = agent->position;
        quad(p.x - 0.35f, p.y - 0.35f, p.x + 0.35f, p.y + 0.35f, BattleScene::kAttacker);
    });
}

void ReplayScene::onExit() {
    Scene::onExit();
    stop();
}

// May run several times, from a failed setup, onExit() and the destructor: screen_ and up_ are
// reset before the work they guard, so a repeated call finds nothing left to do. The screen closes
// first, while the battle, the world and the scripts are still there, and the engine goes last.
void ReplayScene::stop() {
    if (screen_) {
        ReplayState* screen = screen_;
        screen_ = nullptr;
        if (screen->isActive()) screen->closeState(STATE_ACTION_NONE);
        screen->release();
    }
    if (!up_) return;
    up_ = false;
    FightModel::instance().setTickEndHook(nullptr);
    battle_.reset();
    digests_.close();
    GameWorld::instance().shutdown();
    kestrel::ScriptSystem::instance().shutdown();
    VideoMgr::instance().scanVideos("");
    kestrel::Kestrel::destroy();
}

ReplayScene::~ReplayScene() {
    stop();
    // The clock is a member and dies with the scene, so the platform must let go of it here. It
    // comes after stop(), which still runs on this clock.
    if (clock_) wren::setClock(nullptr);
}
