/*
 * Runs the home base's screen: it brings touch input, camera, build tasks, battle and sounds up
 * and down, moves between home and big map, and turns operation codes into actions on the selected
 * building. doOperation looks a code up in a handler table filled once at construction; the
 * handlers mostly pass on to the task centre or the scripts. A building being placed lives in
 * tryBuilding_ from tryBuilding until it is confirmed, cancelled or gone. The current mode decides
 * what leaving a scene cleans up, so it is changed only after leaveScene has run. Buildings are
 * held by reference around script calls, which may discard them.
 */
#include "src/game/controller/GameController.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/scene/Effect.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "src/app/AppGame.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/fight/UnattendedDefence.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/agents/People.h"
#include "src/game/controller/BuildingDragController.h"
#include "src/game/controller/BuildingMap.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/HomeShared.h"
#include "src/game/controller/MoatController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/sound/SoundController.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "src/world/visuals/BloodbarController.h"
#include "src/world/visuals/BuildingClickEffector.h"
#include "src/world/visuals/LightGrounndController.h"
#include "src/world/visuals/TombstoneController.h"
#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/EventListenerTouch.h"
#include "wren/platform/GLView.h"

namespace {

constexpr const char* kKestrelTag = "kestrel";
constexpr const char* kControllerTag = "GameController";
// Interval at which the build-task centre is ticked once enterHome has put it on the time system.
constexpr uint64_t kTaskTickMs = 200;
constexpr int32_t kBigMapMode = 10;
constexpr int32_t kTutorialMoats = 17;
// The formatted tip is held to the size its buffer had.
constexpr size_t kTipBytes = 127;

// Scene modes that stand on a base (and pause its build tasks when left).
bool isBaseMode(int32_t mode) { return mode == 0 || mode == 1 || mode == 4 || mode == 11 || mode == 14 || mode == 18; }
// Base modes whose attack routes are drawn.
bool hasRoutes(int32_t mode) { return mode == 4 || mode == 11 || mode == 18; }

void tip(const std::string& text) { Tips::instance()->addTips(text.c_str(), true); }

// Looked up at each use, and may be null. Callers then fall back to a value that does not read as
// success: 1 for a new task, -1 for a cancelled or finished one.
BuildingTaskCenter* tasks() { return GameWorld::instance().taskCenter(); }

// The text cut to at most `bytes` bytes at a character boundary.
std::string cutUtf8(std::string text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // The text is longer than `bytes` here, so text[end] exists. The loop steps back while the
    // first byte cut off is a UTF-8 continuation byte. With a limit of 127 and a three-byte
    // character starting at 126, end goes from 127 to 126 and the whole character is dropped.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

void showNode(kestrel::Node2D* node, const char* child, bool visible) {
    // A null node or a child that is not there is passed over quietly.
    if (kestrel::Node2D* found = node ? node->findChildByName(child) : nullptr) found->setVisible(visible);
}

}  // namespace

using home::homeMap;
using home::kCityEditMode;
using home::kNotPlaceable;
using home::kPlaceable;
using home::translated;

// Puts `value` in place of the first integer conversion without handing the translated text to
// printf, so a wrong conversion in a translation cannot read a missing argument. Width and flags
// are skipped, not applied: "%03d" with 7 gives "7". Other conversions stay as they are, so "%s
// %d" with 5 gives "%s 5".
std::string fillFirstInteger(const std::string& format, int64_t value) {
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        // After the first replacement the rest of the format is copied character by character,
        // later percent signs included.
        if (format[i] != '%' || filled) {
            out += format[i];
            continue;
        }
        // j runs over flags, then width and precision, then length modifiers, to reach the
        // conversion letter. For "%lld" it passes both l's and stops on d. Each loop checks the
        // end, so a format that stops after '%' is read no further.
        size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos) ++j;
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.')) ++j;
        while (j < format.size() && std::string_view("hlLqjzt").find(format[j]) != std::string_view::npos) ++j;
        if (j < format.size() && (format[j] == 'd' || format[j] == 'i' || format[j] == 'u')) {
            out += std::to_string(value);
            filled = true;
            // i is left on the conversion letter, and the loop's own increment steps past it.
            i = j;
        } else {
            // Not an integer conversion: only the '%' is written, and the scan goes on with the
            // character after it.
            out += '%';
        }
    }
    return out;
}

GameController& GameController::instance() {
    static GameController controller;
    return controller;
}

GameController::GameController()
    : drag_(std::make_unique<BuildingDragController>()), bar_(new BuildingOperateSet()) {
    // Registered as a watcher so that onGameObjectGone can drop tryBuilding_ when that building
    // goes. The handlers filled next use drag_ and bar_, which the initialiser list has already
    // made; camera_ comes only with initController, hence the null checks on it elsewhere.
    GameObjectWatcher::add(this);
    fillHandlers();
}

GameController::~GameController() {
    // Taken off the watcher list first, so no notice reaches a half-destroyed controller. The
    // handlers, which capture `this`, go before the objects they use.
    GameObjectWatcher::remove(this);
    handlers_.clear();
    drag_.reset();
    camera_.reset();
    bar_->release();
}

// ---- life cycle --------------------------------------------------------------------------

void GameController::initController() {
    // Repeated calls do nothing until destroyController clears the flag, so the touch listener and
    // the timer are not added twice.
    if (initialised_) return;
    initialised_ = true;
    camera_ = std::make_unique<CameraController>();
    // The settings are read before the scene's camera is handed over below, because setCamera
    // starts the camera's timer.
    camera_->load(kCameraFile);
    kestrel::EffectMan::instance()->load(kEffectFile);
    if (kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr()) camera_->setCamera(scene->getCamera());
    bar_->loadButtons(kButtonFile);
    homescript::call("BattleEmbattle.init", {}, 1,
                     [&](kestrel::ScriptSystem& s) { s.pushUserType("RouteController", &routes_); });
    touchListener_ = wren::EventListenerTouchAllAtOnce::create();
    // The controller keeps its own reference, since it needs the pointer again to unregister the
    // listener; destroyController gives it back.
    touchListener_->retain();
    touchListener_->onTouchesBegan = [this](const std::vector<wren::Touch*>& t, wren::Event* e) { onTouchesBegan(t, e); };
    touchListener_->onTouchesMoved = [this](const std::vector<wren::Touch*>& t, wren::Event* e) { onTouchesMoved(t, e); };
    touchListener_->onTouchesEnded = [this](const std::vector<wren::Touch*>& t, wren::Event* e) { onTouchesEnded(t, e); };
    touchListener_->onTouchesCancelled = [this](const std::vector<wren::Touch*>& t, wren::Event* e) {
        onTouchesCancelled(t, e);
    };
    if (wren::EventDispatcher* events = wren::Director::getInstance()->getEventDispatcher()) {
        events->addEventListenerWithFixedPriority(touchListener_, 1);
    }
    drag_->init();
    unattended_ = std::make_unique<UnattendedDefence>();
    unattended_->listen();
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->startClock();
    // Taken off again in destroyController, together with the timers of the effects and the blood
    // bars.
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(&FightModel::instance(), kFightTickMs, true);
}

// Undoes initController. leaveScene comes before drag_->release() because it still ends the
// selection and uses the click effector through drag_. The singletons are taken off the time
// system before their contents are freed, and camera_ is dropped last but one, after the scene is
// left.
void GameController::destroyController() {
    if (!initialised_) return;
    routes_.destroyRoutes();
    leaveScene();
    drag_->release();
    bar_->releaseLayout();
    clearWidgetNodes();
    if (touchListener_) {
        if (wren::EventDispatcher* events = wren::Director::getInstance()->getEventDispatcher()) {
            events->removeEventListener(touchListener_);
        }
        touchListener_->release();
        touchListener_ = nullptr;
    }
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        time->removeTimer(BloodbarController::instance());
        time->removeTimer(kestrel::EffectMan::instance());
        time->removeTimer(&FightModel::instance());
    }
    kestrel::EffectMan::instance()->freeAll();
    BloodbarController::instance()->clear();
    camera_.reset();
    unattended_.reset();
    // leaveScene calls cancelTryBuilding only in the base modes; clearing the pointer here covers
    // the others.
    tryBuilding_ = nullptr;
    initialised_ = false;
}

// Brings up the home base. While the tutorial runs, the camera gets the other form of its intro
// and no walkers are made. The build tasks that leaveScene paused are resumed before their timer
// starts, so the first tick finds them in place.
void GameController::enterHome(int32_t race) {
    mode_ = 0;
    defendScreen = false;
    GameWorld& world = GameWorld::instance();
    world.setRace(race);
    FightModel::instance().setState(FightModel::kStateIdle);
    const bool tutorial = FirstGuide::instance()->isRunning();
    if (camera_) camera_->playIntro(!tutorial);
    if (!tutorial) {
        // The base's people walking about.
        const int32_t scouts = kestrel::randomInt(1, 4);
        const int32_t villagers = kestrel::randomInt(2, 5);
        // One loop makes both kinds: with 2 scouts and 3 villagers, i = 0 and 1 give scouts, i = 2
        // to 4 give villagers.
        for (int32_t i = 0; i < scouts + villagers; ++i) {
            GameObject* walker = world.createTroop(race, i < scouts ? DataKeys::Scouter : DataKeys::Villager, 0);
            // A troop may fail to be made or be discarded already; the base then simply has one
            // walker fewer.
            if (!walker || walker->isDiscarded()) continue;
            walker->attachAI(2);
            // Only agents that are People have this behaviour to switch; the cast gives null for
            // others and for a troop without an agent.
            if (auto* villager = dynamic_cast<People*>(walker->agent())) villager->switchBehavior(true);
        }
    }
    AppGame::instance()->setBackgroundActive(true);
    if (BuildingTaskCenter* centre = tasks()) {
        // Counterpart of cacheToPause in leaveScene.
        centre->resumeFromCache();
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(centre, kTaskTickMs, true);
    }
    if (BattleCenter* battle = world.battleCenter()) {
        battle->setDeployedState(true);
        battle->setDeployMethod("BattleDeployedUpdater.deployedState");
    }
    SoundController::instance()->play(SoundController::kBgm, race, kestrel::HashString("home").id(), true);
    LightGrounndController::instance()->show(false, false);
    drag_->resetDrag();
}

void GameController::enterBigMap() {
    homescript::call("BigMapMgr.initTownHallLevel");
    homescript::call("BigMapMgr.init");
    // Must run while mode_ still names the scene being left, since it chooses its clean-up by that
    // mode. Setting mode_ first would skip pausing the base's build tasks and cancelling the
    // building on trial.
    leaveScene();
    if (SceneCreator* creator = GameWorld::instance().sceneCreator()) creator->hideRaceScene();
    mode_ = kBigMapMode;
    if (camera_) camera_->resetView();
    AppGame* app = AppGame::instance();
    const BaseAppState* map = app->findState("BigMapState");
    // The state is opened only when it is not active already, so entering the map again does not
    // open it a second time.
    if (!map || !map->isActive()) app->translateState("BigMapState", false);
    SoundController::instance()->play(SoundController::kBigMap, GameWorld::instance().race(),
                                      kestrel::HashString("bigmap").id(), true);
    homescript::call("BigMapMgr.getAndInitMapSceneData");
}

// Cleans up by the mode being left. The two conditions overlap: modes 0, 1 and 14 run only the
// first block, 4, 11 and 18 run both, and any mode that is not a base, such as the big map's 10,
// runs only the second. What follows them runs for every mode.
void GameController::leaveScene() {
    GameWorld& world = GameWorld::instance();
    if (isBaseMode(mode_)) {
        if (BattleCenter* battle = world.battleCenter()) battle->setDeployedState(false);
        if (BuildingClickEffector* effector = drag_->clickEffector()) effector->disableEffector(true);
        // The selection ends before cancelTryBuilding and clearScene below take buildings away, so
        // drag_ is not left with one that is going.
        drag_->endSelection();
        if (SceneCreator* creator = world.sceneCreator()) {
            creator->setBuildingFloorVisible(false);
            creator->setTowerCircleVisible(false);
        }
        cancelTryBuilding();
        // Holds the build tasks until enterHome calls resumeFromCache.
        if (BuildingTaskCenter* centre = tasks()) centre->cacheToPause();
    }
    if (!isBaseMode(mode_) || hasRoutes(mode_)) {
        routes_.hideRoutes();
        disableDrawRoute();
        cancel();
    }
    // The fight's agents, bullets, move bodies and the battle grid go with the scene.
    FightModel::instance().reset();
    world.clearScene();
    if (SceneCreator* creator = world.sceneCreator()) creator->hideLightGroundAndTowerCircle();
    homescript::call("EffectControl.freeAll");
    kestrel::EffectMan::instance()->freeAll();
    SoundController::instance()->stopAll();
}

// ---- operations ------------------------------------------------------------------------

bool GameController::blocked() const {
    // True while the battle centre waits for a defence; without a battle centre nothing is
    // blocked. The call also shows the tip, so a handler should ask once, and only when there is
    // something to refuse.
    const BattleCenter* battle = GameWorld::instance().battleCenter();
    if (!battle || !battle->isWaitDefense()) return false;
    tip(translated("TID_FIGHT"));
    return true;
}

int32_t GameController::doOperation(int32_t code, uint32_t arg, void* extra) {
    const auto found = handlers_.find(code);
    // A code without a handler gives 0, the same value many handlers return when they have nothing
    // to do.
    if (found == handlers_.end()) return 0;
    // The handler is copied: a script it calls may reach this table again.
    const Handler handler = found->second;
    // The selected building is read once and held for the whole call. Handlers may end the
    // selection or call scripts that discard the building, and still use the pointer they were
    // given.
    GameObject* building = drag_->selected();
    const kestrel::ref_ptr<GameObject> keep = script::holdFor(building);
    return handler(building, arg, extra);
}

void GameController::fillHandlers() {
    // Without a task centre the result is 1; the handlers that look at the result treat only 0 as
    // a task that was started.
    const auto newTask = [](int32_t kind, GameObject* a, GameObject* b) {
        BuildingTaskCenter* centre = tasks();
        return centre ? centre->newTask(kind, a, b) : 1;
    };
    // The form whose second value is a number rather than a building; a missing building also
    // gives 1.
    const auto newTaskFor = [](int32_t kind, GameObject* building, uint32_t arg) {
        BuildingTaskCenter* centre = tasks();
        return centre && building ? centre->newTask(kind, building, arg) : 1;
    };
    const auto refreshLabels = [this] {
        if (BuildingClickEffector* effector = drag_->clickEffector()) effector->updateText();
    };
    handlers_[OP_TRY_BUILDING] = [this](GameObject*, uint32_t arg, void*) {
        tryBuilding(arg);
        return 0;
    };
    handlers_[OP_TRY_LAY] = handlers_[OP_TRY_BUILDING];
    handlers_[OP_BUILDING] = [this](GameObject*, uint32_t, void*) { return confirmPlacing(); };
    handlers_[OP_TRY_BUILDING_CANCEL] = [this](GameObject*, uint32_t, void*) {
        cancelTryBuilding();
        return 0;
    };
    // Shared by the town hall and the other buildings. Ending the selection does not invalidate
    // `building`, because doOperation holds it until the handler returns.
    const Handler upgrade = [this, newTask](GameObject* building, uint32_t, void*) {
        if (!building) {
            kestrel::Logger::instance()->error(kKestrelTag, "the null operated building while upgrading.");
            return 0;
        }
        drag_->endSelection();
        return newTask(4, nullptr, building);
    };
    handlers_[OP_UPGRADE_TOWNHALL] = upgrade;
    handlers_[OP_UPGRADE_BUILDING] = upgrade;
    handlers_[OP_UPGRADE_TROOPS] = [newTaskFor](GameObject* b, uint32_t arg, void*) { return newTaskFor(5, b, arg); };
    handlers_[OP_UPGRADE_SPELLS] = handlers_[OP_UPGRADE_TROOPS];
    handlers_[OP_UPGRADE_TOWER] = [newTaskFor](GameObject* b, uint32_t arg, void*) { return newTaskFor(10, b, arg); };
    // Builds one handler per task kind. The labels over the building are refreshed only when the
    // task was accepted.
    const auto produce = [newTaskFor, refreshLabels](int32_t kind) {
        return [newTaskFor, refreshLabels, kind](GameObject* building, uint32_t arg, void*) {
            // For this kind an arg of 0 means nothing was chosen: no task is asked for, and 0 is
            // returned without a refresh.
            if (kind == 2 && arg == 0) return 0;
            const int32_t result = newTaskFor(kind, building, arg);
            if (result == 0) refreshLabels();
            return result;
        };
    };
    handlers_[OP_TRAIN_TROOPS] = produce(2);
    handlers_[OP_CREATE_SPELLS] = produce(3);
    handlers_[OP_CREATE_DEFENSE] = produce(9);
    // These go by the building and the arg, so one entry can be called off while the selection and
    // the operation bar stay as they are. Without a task centre the result is -1.
    const Handler cancelFor = [](GameObject* building, uint32_t arg, void*) {
        BuildingTaskCenter* centre = tasks();
        return centre ? centre->cancelTaskFortarget(building, arg) : -1;
    };
    handlers_[OP_TRAIN_TROOPS_CANCEL] = cancelFor;
    handlers_[OP_CREATE_SPELLS_CANCEL] = cancelFor;
    handlers_[OP_CANCEL_TOWER] = cancelFor;
    handlers_[OP_CANCEL] = [this](GameObject* building, uint32_t, void*) {
        if (blocked()) return 0;
        if (!building) {
            kestrel::Logger::instance()->error(kControllerTag, "cancelBuildingTask building is null.");
            return 0;
        }
        // Cancelling the construction of a new building gives its class back a corner mark, the
        // reverse of minusBuildMark in confirmTryBuilding. Worker huts are left out in both
        // places, and a cancelled upgrade changes no mark.
        if (building->objInfo() != DataKeys::WorkerHut && building->getStatus() != STATUS_UPGRADE) {
            const uint32_t classIndex = building->getClassType();
            homescript::call("CornerMark.addBuildMark", {}, 1,
                             [&](kestrel::ScriptSystem& s) { s.pushUInt(classIndex); });
        }
        drag_->endSelection();
        BuildingTaskCenter* centre = tasks();
        return centre ? centre->cancelTask(building) : -1;
    };
    handlers_[OP_FINISH_NOW] = [this](GameObject* building, uint32_t, void* extra) {
        if (blocked()) return 0;
        BuildingTaskCenter* centre = tasks();
        const int32_t result = centre ? centre->finishNowTask(building) : -1;
        // `extra`, when given, points to a bool that says whether to end the selection. Null
        // counts as true, so plain callers get the building deselected once the task is finished.
        if (result == 0 && (!extra || *static_cast<const bool*>(extra))) drag_->endSelection();
        return result;
    };
    handlers_[OP_COLLECT] = [this](GameObject* building, uint32_t, void*) {
        return blocked() ? 0 : collectResource(building, 0);
    };
    handlers_[OP_BOOST] = [this](GameObject* building, uint32_t, void*) {
        if (blocked() || !building) return 0;
        BuildingTaskCenter* centre = tasks();
        const int32_t result = centre ? centre->boostup(2, building) : 1;
        // Selecting the building again makes its buttons and state be built anew after the boost.
        if (result == 0) refreshSelection(building);
        return result;
    };
    handlers_[OP_CLAN] = [](GameObject*, uint32_t, void*) { return 0; };
    handlers_[OP_REMOVE] = [this, newTask, refreshLabels](GameObject* building, uint32_t, void*) {
        if (blocked() || !building) return 0;
        const int32_t result = newTask(8, nullptr, building);
        // Labels and drag state are reset whatever the result, so a refused removal also ends any
        // drag.
        refreshLabels();
        drag_->resetDrag();
        return result;
    };
    handlers_[OP_SALE] = [this](GameObject* building, uint32_t, void*) {
        if (blocked()) return 0;
        if (BuildingTaskCenter* centre = tasks()) centre->sellBuilding(building);
        return 0;
    };
    handlers_[OP_MOAT_ROTATE] = [this](GameObject*, uint32_t arg, void*) {
        // The arg carries a signed value: 0xFFFFFFFF arrives as -1. Zero does nothing.
        if (arg != 0) drag_->rotateMoatLine(static_cast<int32_t>(arg));
        return 0;
    };
    handlers_[OP_MOAT_FULLLINE] = [this](GameObject* building, uint32_t, void*) {
        drag_->selectFullMoatLine(building);
        return 0;
    };
    handlers_[OP_RESET] = [this](GameObject* building, uint32_t, void*) {
        if (blocked()) return 0;
        homescript::call("TaskCenter.repairTrap", {building}, 1,
                         [&](kestrel::ScriptSystem& s) { s.pushUserType(homescript::kObjectType, building); });
        return 0;
    };
    handlers_[OP_RESET_ALL] = [this](GameObject*, uint32_t, void*) {
        // The same script function as for a single trap, called without an object.
        if (!blocked()) homescript::call("TaskCenter.repairTrap");
        return 0;
    };
    handlers_[OP_RECYCLE] = [this](GameObject* building, uint32_t, void*) {
        if (!building) return 0;
        // The floor, the buttons and the drag are put away before the script runs, since it may
        // take the building off the map. The script gets two values, which must match the count
        // passed to the call.
        if (SceneCreator* creator = GameWorld::instance().sceneCreator()) creator->setBuildingFloorVisible(false);
        bar_->hideButtons();
        drag_->resetDrag();
        homescript::call("BigMapMgr.editBuildingInCity", {building}, 2, [&](kestrel::ScriptSystem& s) {
            s.pushUserType(homescript::kObjectType, building);
            s.pushInt(2);
        });
        return 0;
    };
    handlers_[OP_NOTICE] = [](GameObject*, uint32_t arg, void*) {
        if (arg != 0) AppGame::instance()->openState("GameActivityNoticeState", STATE_ACTION_SLIDE_IN);
        return 0;
    };
}

void GameController::tryBuilding(uint32_t recordId, const Coord* cell) {
    if (drag_->selected()) drag_->pickAtScenePoint(-10000.0f, -10000.0f);
    // There is one building on trial at a time. The old one is cancelled, and so destroyed, before
    // tryBuilding_ is overwritten; otherwise it would stay on the map with nothing pointing to it.
    if (tryBuilding_) cancelTryBuilding();
    GameWorld& world = GameWorld::instance();
    BuildingCenter* buildings = world.buildingCenter();
    if (!buildings) return;
    // In city editing the building appears at the level the player has for that record; elsewhere
    // it starts at 0.
    const int32_t level = mode_ == kCityEditMode ? world.objectLevel(recordId) : 0;
    const kestrel::ref_ptr<GameObject> building = buildings->createBuilding(world.race(), recordId, level, 0, false);
    // The scripts built its body meanwhile, and may have let it go.
    if (!building || building->isDiscarded() || !buildings->addBuilding(building.get())) return;
    FirstGuide* guide = FirstGuide::instance();
    // The guide has a say only while it runs, its step is a building step, and the record is one
    // of these two.
    const bool guided = guide->isRunning() && guide->stepIsBuilding() == 1 &&
                        (recordId == DataKeys::Moat || recordId == DataKeys::DefenseOfTheStone);
    // The scripts' cell is taken only where the map would let the player put it.
    const Coord guidedCell = guided ? guide->getGuidedCell(recordId) : Coord{0, 0, true};
    const BuildingMap* map = homeMap();
    // The cell is chosen in order: the guide's, if it is not (0, 0) and the map accepts it; else
    // the caller's; else one near the camera. The caller's cell is not tested here, so the
    // building may start on a spot that is shown as not placeable.
    if (guided && (guidedCell.x != 0 || guidedCell.y != 0) && map &&
        map->canPlace(guidedCell, building->ID(), building->size(), building->size())) {
        buildings->placeBuilding(building.get(), guidedCell, false);
    } else if (cell) {
        buildings->placeBuilding(building.get(), *cell, false);
    } else {
        buildings->placeBuildingNearCamera(building.get(), false);
    }
    tryBuilding_ = building.get();
    building->setStatus(STATUS_NOT_BUILT);
    building->showAttachSolider(false);
    drag_->selectBuilding(building.get());
    building->setOnTop(true);
    const Coord& at = building->position();
    const BuildingMap* grid = homeMap();
    // Asked for the cell the building really got, whichever way it was chosen. Without a map it
    // counts as not placeable.
    const bool placeable = grid && grid->canPlace(at, building->ID(), building->size(), building->size());
    if (SceneCreator* creator = world.sceneCreator()) {
        creator->showBuildingFloor(at, building->size(), building->size(), placeable ? kPlaceable : kNotPlaceable);
        creator->setBuildingFloorVisible(true);
    }
    // The building's own floor is hidden while the scene's placement floor marks the cell;
    // onBuildingPlaced shows it again.
    showNode(building->node(), "floor", false);
    if (listener_) {
        listener_->onTryBuildingBegin();
        // Needs tryBuilding_ set, and is sent after the begin notice so that the listener has its
        // buttons up when the first position arrives.
        updateTryBuildingPosition();
        listener_->onTryBuildingPlaceable(placeable);
    }
}

void GameController::updateTryBuildingPosition() {
    if (!tryBuilding_ || !listener_) return;
    const kestrel::RectF& box = tryBuilding_->box();
    // The larger of the two y values is taken, so the order of the box's corners does not matter:
    // with 3 and 5 the point lies at 5.2.
    const kestrel::Vector2F point(tryBuilding_->scenePosition().x, std::max(box.lt.y, box.rb.y) + 0.2f);
    kestrel::Vector2F screen;
    toScreen(point, screen);
    listener_->onTryBuildingMoved(screen.x, screen.y, camera_ ? camera_->zoomRatio() : 1.0f);
}

// Asks for the building on trial to be built where it stands. A result of 0 covers both a started
// task and a refusal. tryBuilding_ is not cleared here; confirmTryBuilding or cancelTryBuilding
// does that.
int32_t GameController::confirmPlacing() {
    GameObject* building = tryBuilding_;
    // The null check comes first, so the battle tip is not shown when there is nothing to place.
    if (!building || blocked()) return 0;
    GameWorld& world = GameWorld::instance();
    if (building->objInfo() == DataKeys::Moat) {
        const GameObject* hall = world.buildingById(DataKeys::TownHall);
        const int32_t level = hall ? hall->level() : 0;
        const int32_t built = world.builtNum(DataKeys::Moat);
        if (world.canbuildMaxNum(DataKeys::Moat, level + 1) < built) {
            const int32_t unlock = world.unlockTownHallLevel(DataKeys::Moat, level + 1);
            if (unlock < 0) {
                tip(translated("TIP_SHOP_BUILDING_FULL"));
            } else {
                // The unlock level is shown one higher, 4 as 5, and is widened to 64 bits before
                // the addition so that it cannot overflow.
                tip(cutUtf8(fillFirstInteger(translated("TID_SHOP_BUILDING_TIPS"), int64_t(unlock) + 1), kTipBytes));
            }
            return 0;
        }
    }
    const int32_t size = building->size();
    const BuildingMap* grid = homeMap();
    // Tested again at the moment of confirming, because the building may have been dragged since
    // tryBuilding last checked its cell.
    if (!grid || !grid->canPlace(building->position(), building->ID(), size, size)) return 0;
    const kestrel::ref_ptr<GameObject> keep = script::holdFor(building);
    // City editing hands the building to the scripts' town map and starts no build task. Of the
    // other modes only 0, the home base, goes on.
    if (mode_ == kCityEditMode) {
        homescript::call("BigMapMgr.addTowerToTownMap", {building}, 1,
                         [&](kestrel::ScriptSystem& s) { s.pushUserType(homescript::kObjectType, building); });
        return 0;
    }
    if (mode_ != 0) return 0;
    BuildingTaskCenter* centre = tasks();
    const int32_t result = centre ? centre->newTask(1, nullptr, building) : 1;
    // Starting the task may have run scripts that discarded the building; `keep` makes it valid to
    // ask.
    if (result == 0 && !building->isDiscarded()) building->setCoord(building->position(), true);
    return result;
}

void GameController::confirmTryBuilding(uint32_t objectId) {
    GameObject* building = tryBuilding_;
    // A confirmation for some other object leaves the building now on trial alone.
    if (!building || building->ID() != objectId) return;
    const kestrel::ref_ptr<GameObject> keep = script::holdFor(building);
    if (building->objInfo() != DataKeys::WorkerHut) {
        const uint32_t classIndex = building->getClassType();
        homescript::call("CornerMark.minusBuildMark", {}, 1, [&](kestrel::ScriptSystem& s) { s.pushUInt(classIndex); });
    }
    if (drag_->selected() == building) {
        // Dropped at its cell first, then deselected; unlike cancelTryBuilding this leaves the
        // building standing.
        drag_->drop();
        drag_->endSelection();
    }
    if (listener_) listener_->onTryBuildingEnd();
    tryBuilding_ = nullptr;
}

void GameController::cancelTryBuilding() {
    GameObject* building = tryBuilding_;
    if (!building) return;
    // Cleared before anyone is told, so a listener or guide that calls back in here finds nothing
    // to cancel and returns at once. `building` and `keep` carry the object through the rest.
    tryBuilding_ = nullptr;
    const kestrel::ref_ptr<GameObject> keep = script::holdFor(building);
    if (listener_) listener_->onTryBuildingEnd();
    if (building->objInfo() == DataKeys::Moat) {
        FirstGuide::instance()->notifyMoatPlacementCancelled(building->objInfo());
    } else {
        FirstGuide::instance()->notifyPlacementCancelled(building->objInfo());
    }
    drag_->endSelection();
    drag_->resetDrag();
    // Destroyed last, when the listener, the guide and the drag controller have let go of it.
    if (BuildingCenter* buildings = GameWorld::instance().buildingCenter()) buildings->destroyBuilding(building);
}

void GameController::selectBuildingById(uint32_t objectId) {
    if (GameObject* building = GameWorld::instance().buildingById(objectId)) drag_->selectByObject(building);
}

void GameController::refreshSelection(GameObject* building) {
    // Works only in the home mode and only for the building still selected, so a late call for
    // another one does not disturb the player's choice.
    if (mode_ != 0 || !building || building != drag_->selected()) return;
    // Copied, not referenced, because the selection is ended before the cell is picked again.
    const Coord cell = building->position();
    drag_->endSelection();
    drag_->resetFlags();
    drag_->pick(cell);
}

void GameController::onBuildingPlaced(GameObject* building, bool quiet) {
    // The building on trial is skipped: it must not occupy cells or take part in moat lines until
    // it is confirmed.
    if (!building || building == tryBuilding_ || !building->node()) return;
    const kestrel::ref_ptr<GameObject> keep = script::holdFor(building);
    showNode(building->node(), "floor", true);
    if (!building->agent()) building->attachAI(2);
    if (BuildingMap* grid = homeMap()) {
        // Marks the cells as taken, which canPlace and objectAt rely on. It must come before
        // offerNextMoat, which reads the map and puts the next piece on trial.
        grid->occupy(building->position(), building->ID(), building->objInfo(), building->size(), building->size());
    }
    FirstGuide* guide = FirstGuide::instance();
    if (guide->notifyBuildingPlaced(building->objInfo())) {
        drag_->selectBuilding(building);
        guide->pointAtFinishNow();
    }
    // Only a moat placed without `quiet` continues the line. The discarded check is repeated
    // because attaching the AI or the guide's steps may have let the building go.
    if (quiet || building->objInfo() != DataKeys::Moat || building->isDiscarded()) return;
    if (guide->isRunning() && GameWorld::instance().builtNum(DataKeys::Moat) == kTutorialMoats) cancelTryBuilding();
    if (MoatController* moats = moatController()) {
        // The new piece is registered before the banks are refreshed, so that the refresh can take
        // it into account.
        moats->registerPiece(building);
        moats->refreshBanks(building);
        moats->refreshAll();
    }
    offerNextMoat(building);
}

// Puts the next moat piece on trial where the line would go on. Beside another moat it continues
// straight away from it: a piece at (5, 5) with a moat at (4, 5) leads to (6, 5). Beside another
// building it turns to run along that building: one at (6, 5) gives (5, 6). With no neighbour it
// takes the next cell in x.
void GameController::offerNextMoat(GameObject* moat) {
    const BuildingMap* grid = homeMap();
    if (!grid) return;
    const Coord at = moat->position();
    static constexpr int32_t kSides[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    const int32_t* firstMoat = nullptr;
    const int32_t* lastOther = nullptr;
    MoatController* moats = moatController();
    for (const auto& side : kSides) {
        // Widened to 64 bits so that the step to a neighbour cannot overflow at the ends of the
        // coordinate range.
        const uint32_t id = grid->objectAt(int64_t(at.x) + side[0], int64_t(at.y) + side[1]);
        if (id == 0) continue;
        GameObject* neighbour = GameWorld::instance().buildingById(id);
        if (neighbour && neighbour->objInfo() == DataKeys::Moat) {
            if (moats) moats->refreshBanks(neighbour);
            // The first moat in the order of kSides sets the direction; the loop still goes on, so
            // each neighbouring moat gets its banks refreshed.
            if (!firstMoat) firstMoat = side;
        } else {
            // Here the last side found wins, unlike for moats. An occupied cell whose building is
            // not found counts as an obstacle too.
            lastOther = side;
        }
    }
    Coord next{at.x + 1, at.y, true};
    if (firstMoat) {
        next = {at.x - firstMoat[0], at.y - firstMoat[1], true};
    } else if (lastOther) {
        // Along the building the line turns.
        next = lastOther[0] == 0 ? Coord{at.x + lastOther[1], at.y, true} : Coord{at.x, at.y + lastOther[0], true};
    }
    tryBuilding(DataKeys::Moat, &next);
}

int32_t GameController::collectResource(GameObject* building, uint32_t arg) {
    BuildingTaskCenter* centre = tasks();
    if (!building || !centre) return 0;
    const kestrel::ref_ptr<GameObject> keep = script::holdFor(building);
    const int32_t amount = centre->collect(building, arg != 0);
    // Collecting may discard the building, so its position and stores are read only if it is still
    // there; the amount is returned either way.
    if (amount > 0 && !building->isDiscarded()) {
        // The effect is chosen by the type of the first store, or 0 when the building has none.
        const uint32_t type = building->stores().empty() ? 0 : building->stores().begin()->second.type;
        showCollectResouceEffect(building->position().toScene(), type, amount);
    }
    return amount;
}

void GameController::showCollectResouceEffect(const kestrel::Vector2F& point, uint32_t type, int32_t amount) {
    if (amount <= 0) return;
    kestrel::EffectMan* effects = kestrel::EffectMan::instance();
    char name[32];
    std::snprintf(name, sizeof name, "%u.par", type);
    // The particles grow with the amount between a tenth and full size: 50 gives 0.1, 400 gives
    // 0.4, and anything from 1000 up gives 1.
    const float factor = std::clamp(static_cast<float>(amount) / 1000.0f, 0.1f, 1.0f);
    if (kestrel::Effect* particles = effects->newEffect(kestrel::HashString(name).id(), factor)) {
        particles->setPosition(point);
    }
    std::snprintf(name, sizeof name, "%u.text", type);
    if (kestrel::Effect* number = effects->newEffect(name)) {
        number->setPosition(point);
        number->update(0);
    }
}

void GameController::showNumberEffect(const kestrel::HashString& effect, const kestrel::Vector2F& point, int32_t) {
    if (kestrel::Effect* number = kestrel::EffectMan::instance()->newEffect(effect.id())) {
        number->setPosition(point);
        number->update(0);
    }
}

// ---- what the build-task bridge tells ------------------------------------------------------

void GameController::showOperationBarFor(GameObject* building) {
    // A notice about a building the player has meanwhile deselected must not bring its buttons
    // back.
    if (!building || building != drag_->selected()) return;
    bar_->setVisible(true);
    bar_->showButtons(building, nullptr);
}

void GameController::hideOperationBarFor(GameObject* building) { bar_->hideFor(building); }

void GameController::refreshMoatRows(GameObject* piece) {
    if (MoatController* moats = moatController()) moats->refreshBanks(piece);
}

// ---- routes ----------------------------------------------------------------------------

void GameController::enableDrawRoute(int32_t route) {
    drawRouteEnabled_ = true;
    // The route is selected before the drawing state starts. stopDrawRoute is the counterpart,
    // clearing the flag and moving to state 2.
    routes_.selectRoute(route);
    routes_.startState(1);
}

void GameController::stopDrawRoute() {
    drawRouteEnabled_ = false;
    routes_.startState(2);
    routes_.translateShips(1.0f, -1, 0);
}

// ---- points ----------------------------------------------------------------------------

void GameController::toScreen(const kestrel::Vector2F& scene, kestrel::Vector2F& screen) const {
    kestrel::ISceneManager* manager = kestrel::Kestrel::sceneMgr();
    wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    // Without a scene manager `screen` keeps the value the caller gave it.
    if (!manager) return;
    manager->toScreen(scene, screen);
    // The scene manager's point is divided by the view's scale to get the units the widgets use:
    // at scale 2, x = 640 becomes 320. A zero scale is passed over to avoid dividing by it.
    if (view && view->getScaleX() != 0.0f && view->getScaleY() != 0.0f) {
        screen.x /= view->getScaleX();
        screen.y /= view->getScaleY();
    }
}

void GameController::toScene(kestrel::Vector2F& screen, kestrel::Vector2F& scene) const {
    // The reverse of toScreen. `screen` is scaled in place, so the caller's point is changed, and
    // passing the same variable again would scale it twice.
    if (wren::GLView* view = wren::Director::getInstance()->getOpenGLView()) {
        screen.x *= view->getScaleX();
        screen.y *= view->getScaleY();
    }
    if (kestrel::ISceneManager* manager = kestrel::Kestrel::sceneMgr()) manager->toScene(screen, scene);
}

Coord GameController::cellOfScene(const kestrel::Vector2F& scene) { return GameObject::cellUnder(scene); }

BuildingClickEffector* GameController::buildingPickerEffector() const { return drag_->clickEffector(); }

MoatController* GameController::moatController() const { return drag_->moatController(); }

void GameController::onGameObjectGone(GameObject* object) {
    // The object is on its way out, so the pointer is just dropped. Keeping it would let a later
    // confirm or cancel work on a dead object.
    if (object == tryBuilding_) tryBuilding_ = nullptr;
}
