#include "src/fight/UnattendedDefence.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "src/app/AppGame.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/ScriptCalls.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/MoatController.h"
#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/routes/RouteText.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/SystemPromptState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/GharryShopState.h"
#include "src/state/shop/ShopState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/KeyBackController.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"
#include "src/world/sound/SoundController.h"

namespace {

constexpr char kTag[] = "defence";
constexpr int32_t kHomeMode = 0;
// The replay's scene mode: the battle's base is built as the replay builds it.
constexpr int32_t kReplayMode = 7;

bool stateShows(const char* name) {
    AppGame* app = AppGame::instance();
    const BaseAppState* state = app ? app->findState(name) : nullptr;
    return state && state->isActive();
}

// Nothing open holds what the fight takes down and builds anew: no building's window,
// no box or prompt (a question may be about a building), no shop (a purchase places a
// building), no building being placed or dragged. The news, the mail and the player's
// own windows hold none of it.
bool nothingHeld() {
    for (KeyBackListener* open : KeyBackController::instance()->listeners()) {
        if (dynamic_cast<BuildingPopWindow*>(open) || dynamic_cast<XMessageBox*>(open) ||
            dynamic_cast<SystemPromptState*>(open) || dynamic_cast<ShopState*>(open) ||
            dynamic_cast<GharryShopState*>(open)) {
            return false;
        }
    }
    GameController& controller = GameController::instance();
    return !controller.isTryingBuilding() && !controller.dragController().isDragging();
}

// What the screens hear while the world is lent: nothing of a battle they do not show.
class QuietScreens {
public:
    QuietScreens() : result_(FightResult::instance().listener) {
        FightResult::instance().setListener(nullptr);
        if (BattleCenter* centre = GameWorld::instance().battleCenter()) {
            battle_ = centre->listener();
            centre->setListener(nullptr);
        }
        SoundController::instance()->setHeld(true);
    }
    ~QuietScreens() {
        SoundController::instance()->setHeld(false);
        if (BattleCenter* centre = GameWorld::instance().battleCenter()) centre->setListener(battle_);
        FightResult::instance().setListener(result_);
    }
    QuietScreens(const QuietScreens&) = delete;
    QuietScreens& operator=(const QuietScreens&) = delete;

private:
    FightResultListener* result_;
    BattleCenter::Listener* battle_ = nullptr;
};

}  // namespace

UnattendedDefence::~UnattendedDefence() {
    if (kestrel::Kestrel::isCreated()) kestrel::Kestrel::removeUserEventListener(this);
}

void UnattendedDefence::listen() { kestrel::Kestrel::addUserEventListener(this); }

bool UnattendedDefence::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kEvent) return false;
    fightDue();
    return true;
}

bool UnattendedDefence::worldFree() {
    GameController& controller = GameController::instance();
    if (!controller.isInitialised() || FirstGuide::instance()->isRunning() || WaittingState::instance()->isShown()) {
        return false;
    }
    const BattleCenter* centre = GameWorld::instance().battleCenter();
    // A replay left keeps its video's flag until the next battle: the screens say
    // whether one is on.
    if (!centre || centre->isFighting()) return false;
    const int32_t mode = controller.getGameMode();
    if (!nothingHeld()) return false;
    if (mode == kHomeMode) return stateShows("HomeState");
    return mode == CameraController::kBigMapMode && stateShows("BigMapState");
}

UnattendedDefence::Battle UnattendedDefence::dueBattle() {
    Battle battle;
    callScriptWith("BattleDefend.unattended", 0, 4, [](kestrel::ScriptSystem&) {},
                   [&battle](kestrel::ScriptSystem& s) {
                       battle.ticks = s.popInt();
                       battle.extra = s.popString();
                       battle.routes = s.popString();
                       battle.map = s.popString();
                   });
    return battle;
}

bool UnattendedDefence::fightDue() {
    if (fighting_ || !worldFree()) return false;
    Battle battle = dueBattle();
    // The scripts may have changed the screens meanwhile. Not fought now, the battle
    // they made ready is let go: its base must not stand for the next battle's video.
    if (battle.map.empty() || battle.routes.empty() || battle.ticks <= 0 || !worldFree()) {
        callScriptFunction("BattleDefend.unattendedOver");
        return false;
    }
    battle.ticks = std::min(battle.ticks, kMostTicks);
    // Routes that do not read fight no battle: the world is not lent for nothing.
    uint32_t race = 0;
    std::vector<RouteRecord> routes;
    if (!routetext::read(battle.routes, race, routes)) {
        kestrel::Logger::instance()->error(kTag, "the raid's routes cannot be read");
        callScriptFunction("BattleDefend.unattendedOver");
        return false;
    }

    fighting_ = true;
    const auto lent = std::chrono::steady_clock::now();
    GameController& controller = GameController::instance();
    GameWorld& world = GameWorld::instance();
    const int32_t mode = controller.getGameMode();
    const int32_t fightState = FightModel::instance().getState();
    CameraController* camera = controller.cameraController();
    kestrel::ISceneCamera* eye = camera ? camera->getCamera() : nullptr;
    const float view[3] = {eye ? eye->getTargetX() : 0.0f, eye ? eye->getTargetY() : 0.0f,
                           eye ? eye->getEyeZ() : 0.0f};
    int32_t ran = 0;
    std::chrono::steady_clock::duration fightTime{};
    {
        QuietScreens quiet;
        controller.leaveScene();
        const auto began = std::chrono::steady_clock::now();
        ran = fight(battle, "BattleDefend.onUnattendedEnd");
        fightTime = std::chrono::steady_clock::now() - began;
        // The ruins go as the replay's do when it ends.
        controller.routeController().cleanUp();
        controller.leaveScene();
        if (MoatController* moats = controller.moatController()) moats->clearPieces();
        VideoMgr::instance().clear();
        if (mode == kHomeMode) {
            // The player's base again, as the scripts keep it, under the view he had.
            controller.setGameMode(kHomeMode);
            callScriptFunction("LuaEntry.buildHomeload");
            if (camera && eye) camera->holdAt(view[0], view[1], view[2]);
        } else {
            // The world map keeps no base: its scene stays as it was.
            controller.setGameMode(mode);
            if (SceneCreator* creator = world.sceneCreator()) creator->hideRaceScene();
            FightModel::instance().setState(fightState);
        }
    }
    fighting_ = false;
    ++fought_;
    const auto ms = [](std::chrono::steady_clock::duration d) {
        return double(std::chrono::duration_cast<std::chrono::microseconds>(d).count()) / 1000.0;
    };
    kestrel::Logger::instance()->info(kTag, "an attack fought without the player: %d ticks in %.1f ms, %.1f ms in all",
                                      ran, ms(fightTime), ms(std::chrono::steady_clock::now() - lent));
    callScriptFunction("BattleDefend.unattendedOver");
    return true;
}

int32_t UnattendedDefence::fight(const Battle& battle, const char* resultFunction) {
    GameWorld& world = GameWorld::instance();
    BattleCenter* centre = world.battleCenter();
    uint32_t race = 0;
    std::vector<RouteRecord> routes;
    if (!centre || battle.routes.empty() || !routetext::read(battle.routes, race, routes)) return -1;
    GameController& controller = GameController::instance();
    RouteController& routeController = controller.routeController();
    VideoMgr& video = VideoMgr::instance();
    FightModel& model = FightModel::instance();
    // The world as VideoMgr::playVideo leaves it for a replay, the battle recorded
    // instead of played: the same base, books and routes from the same texts.
    video.stopPlayVideo();
    routeController.cleanUp();
    world.cleanTroop(true);
    model.reset();
    world.clearScene();
    controller.setGameMode(kReplayMode);
    controller.defendScreen = false;
    centre->beginBattle(std::numeric_limits<double>::infinity(), resultFunction);
    fightscript::call("Replay.receiveExtraData", 1,
                      [&battle](kestrel::ScriptSystem& s) { s.pushString(battle.extra.c_str()); });
    fightscript::call("LuaEntry.mapLoadWithReliveHost", 1, [&battle](kestrel::ScriptSystem& s) {
        s.pushLString(battle.map.data(), int32_t(battle.map.size()));
    });
    centre->clearResources();
    fightscript::call("Replay.initExtraData", 0, [](kestrel::ScriptSystem&) {});
    routeController.bindRecords(race, routes);
    routeController.startState(4);
    routeController.translateShips(1.0f, -1, 0);
    model.setState(FightModel::kStateRunning);
    video.clock = 0;
    // The battle has no length of its own on the battle centre, whose clock follows the
    // wall clock: its time is counted in ticks here.
    int32_t ticks = 0;
    while (centre->isFighting()) {
        model.onTimer(kTickMs);
        if (++ticks >= battle.ticks) centre->finishNow();
        centre->checkEnd();
    }
    // The next tick finds the battle over, as a live battle's or a replay's does: its
    // last clock holds the ended battle.
    if (model.getState() == FightModel::kStateOver) model.onTimer(kTickMs);
    return ticks;
}
