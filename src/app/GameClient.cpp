/*
 * Boots the game for the scripts and then carries out their calls on the world, controller, battle
 * and screen singletons. notifyAssetupdaterFinish leads to boot, which takes the script system and
 * remembers the state it published to; until then heartbeat and timeToGems do nothing.
 * startHearbeat registers the client as a timer, onTimer advances clock_ and decides when a
 * heartbeat is due, and close ends all of this. The methods that create or send away troops hold
 * the objects they work on, because scripts may run in the middle of them.
 */
#include "src/app/GameClient.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/NotificationCenter.h"
#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/script/LuaFunctor.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightModel.h"
#include "src/fight/FightResult.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shop/ShopState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/worldmap/BigMapMatchState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/Tips.h"
#include "src/ui/actions/XCallFunc.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"
#include "src/world/sound/SoundController.h"
#include "src/world/tasks/BuildingTaskCenter.h"
#include "src/world/visuals/BloodbarController.h"
#include "wren/actions/ActionInterval.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/Clock.h"

namespace {

constexpr const char* kKestrelTag = "kestrel";
constexpr const char* kClientTag = "client";
constexpr const char* kTimeToGems = "FuncUtil.timeToGems";
constexpr uint32_t kGuildTroopTag = 2;
// Guild troops on their way to the castle: each waits in an action for its delay,
// which the scripts choose, so their number is capped.
constexpr int kMaxGuildTroopsOnTheWay = 64;
// Changed only by the constructor and destructor of GuildTroopOnTheWay, so it equals the number of
// those objects alive.
int guildTroopsOnTheWay = 0;
bool guildTroopsRefused = false;
// One troop on its way, for as long as its action (and so this) lives.
struct GuildTroopOnTheWay {
    GuildTroopOnTheWay() { ++guildTroopsOnTheWay; }
    ~GuildTroopOnTheWay() { --guildTroopsOnTheWay; }
    // An implicit copy would not be counted on creation but would be on destruction, and the
    // counter would fall below the real number.
    GuildTroopOnTheWay(const GuildTroopOnTheWay&) = delete;
    GuildTroopOnTheWay& operator=(const GuildTroopOnTheWay&) = delete;
};

// The popups a reconnect closes; "XMessageBox" follows them when it is open.
const char* const kReconnectPopups[] = {"BigMapState",     "BigMapMatchState", "GameActivityState", "MailState",
                                        "ChatState",       "BattleInfoState",  "DefendTimeState"};

// The timers a battle runs on: the fight loop, the effects, the hit-point bars and the
// world's battle centre (none before the world is loaded; a timer not added is
// skipped).
std::vector<kestrel::ITimerCallBack*> battleTimers() {
    // pauseSomeThing and resumeSomeThing both walk this list, so a timer added here is handled by
    // both.
    return {&FightModel::instance(), kestrel::EffectMan::instance(), BloodbarController::instance(),
            GameWorld::instance().battleCenter()};
}

// Milliseconds of the wall clock, which the server's times are counted in.
double wallClockMilliseconds() {
    wren::TimeValue now;
    // A failed read gives 0, which the callers then store as the client's clock.
    if (!wren::getClock()->now(now)) return 0.0;
    // The integer division drops what is below a millisecond: 5 s and 250999 µs give 5250.
    return static_cast<double>(now.seconds) * 1000.0 + static_cast<double>(now.microseconds / 1000);
}

bool isSoldier(const GameObject* object) { return object && asSoldier(object->agent()); }

// The result refers to the building centre's own list, or to a static empty one when there is no
// centre or no camp, so callers can loop without a check. A caller whose loop may change the
// buildings has to copy it first, as disappearSolider does.
const std::vector<GameObject*>& militaryCamps() {
    static const std::vector<GameObject*> none;
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    const BuildingCenter::TypeList* camps = buildings ? buildings->buildingsOfType(DataKeys::MilitaryCamp) : nullptr;
    return camps ? *camps : none;
}

}  // namespace

GameClient& GameClient::instance() {
    static GameClient client;
    return client;
}

GameClient::GameClient() = default;

// At the end of the process the Lua state may be gone already; its handle forgot it
// then (LuaFunctor::forgetState).
GameClient::~GameClient() = default;

// ---- life cycle and clock ---------------------------------------------------------------

void GameClient::notifyAssetupdaterFinish(int32_t flag) {
    if (flag != 0) return;
    // The boot's scripts are the start's: a broken download among them is set aside and
    // the boot runs again on the bundle's.
    kestrel::ScriptSystem::instance().runStart([this] {
        boot();
        callScriptFunction("Boost.startWithAssetUpdateEnd");
    });
}

void GameClient::boot() {
    if (!scripts_) scripts_ = &kestrel::ScriptSystem::instance();
    // A boot whose state a failed start has replaced since (its downloaded scripts set
    // aside) publishes to the fresh state and runs the bundle's main script on it; the
    // world stays.
    const bool again = booted_ && bootedState_ != scripts_->stateGeneration();
    // A second call on the same script state ends here. If the boot published to generation 1 and
    // the script system now stands at 2, again is true and the steps below run on the new state.
    if (booted_ && !again) return;
    GameWorld& world = GameWorld::instance();
    // Skipped on a repeat boot, which keeps the loaded world. After close has cleared booted_, the
    // next boot comes through here again.
    if (!booted_) {
        if (kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr()) scene->init(kSceneConfig);
        world.loadWorld();
    }
    // The globals go in ahead of the main script, which runs at once in executeFile and may use
    // them from its first line.
    scripts_->registerGlobalObject("kestrel::EffectMan", "cppEffectMan", kestrel::EffectMan::instance());
    scripts_->registerGlobalObject("GameWorld", "world", &world);
    scripts_->registerGlobalObject("MapSeralizer", "cppmapSeralizer", &MapSeralizer::instance());
    scripts_->registerGlobalObject("VideoMgr", "videoMgr", &VideoMgr::instance());
    scripts_->executeFile(kMainScript);
    // Looked up after the main script has run, so that a function defined there can be found. A
    // repeat boot replaces the handle, because the old one belongs to the earlier state.
    timeToGems_ = std::make_shared<kestrel::LuaFunctor>(scripts_->state(), kTimeToGems);
    // Set last: during a first boot, a heartbeat or a timeToGems call made by the main script
    // still has no effect.
    booted_ = true;
    bootedState_ = scripts_->stateGeneration();
}

void GameClient::close() {
    // The timer goes first, so that no tick sends a heartbeat into closing scripts, and the handle
    // is released before LuaEntry.close runs. scripts_ is null when no boot has taken place, and
    // the script call is then left out.
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    timeToGems_.reset();
    if (scripts_) callScriptFunction("LuaEntry.close");
    booted_ = false;
    scripts_ = nullptr;
}

void GameClient::startHearbeat() {
    // The clock counts milliseconds everywhere it is read, so the reset does too.
    clock_ = wallClockMilliseconds();
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, kTimerPeriodMs, true);
    heartbeat();
}

void GameClient::stopHearbeat() {
    clock_ = wallClockMilliseconds();
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
}

bool GameClient::onTimer(uint64_t milliseconds) {
    clock_ += static_cast<double>(milliseconds);
    // The difference must exceed the interval: after a heartbeat at 1000000, the tick at 1060000
    // sends nothing and the one at 1060100 does.
    if (clock_ - lastHeartbeat_ > heartbeatInterval_) {
        lastHeartbeat_ = clock_;
        heartbeat();
    }
    return true;
}

void GameClient::heartbeat() {
    if (booted_) callScriptFunction("Timer.hearbeat");
}

void GameClient::notifySysncTime(double milliseconds) {
    // Replaces the clock outright; later ticks add their milliseconds to the server's time.
    clock_ = milliseconds;
    kestrel::Logger::instance()->info(kKestrelTag, "the server time: %f", milliseconds);
}

int32_t GameClient::timeToGems(int32_t seconds) {
    if (!booted_ || !timeToGems_) return 0;
    // Held for the call: a boot it leads to replaces the handle.
    const std::shared_ptr<kestrel::LuaFunctor> handle = timeToGems_;
    return handle->call(seconds);
}

void GameClient::cleanUpForReconnectNet() {
    kestrel::Logger::instance()->warn(kClientTag, "clean up game for try reconnect server...");
    AppGame* app = AppGame::instance();
    // Without a state lookup isStateActive answers false, so the loading screen is then requested
    // on every call. The sheet is added before the switch, so its frames are cached when the state
    // comes up.
    if (!isStateActive("LoadingBarState")) {
        wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(AppGame::kLoadingSheet);
        app->translateState("LoadingBarState", false);
    }
    if (BuildingTaskCenter* tasks = GameWorld::instance().taskCenter()) tasks->clear();
    GameController& controller = GameController::instance();
    controller.leaveScene();
    controller.routeController().cleanUp();
    controller.defendScreen = false;
    FirstGuide::instance()->reset();
    controller.touchEnabled = true;
    controller.moveEnabled = true;
    KeyBackController::instance()->popToBottom();
    // Done before the popups are closed, since BigMapMatchState is itself in the list popped
    // below.
    if (BigMapMatchState* search = BigMapMatchState::find()) search->resetFightMode();
    if (WaittingState* curtain = WaittingState::instance(); curtain->isShown()) curtain->hide();
    for (const char* popup : kReconnectPopups) app->popState(popup);
    if (isStateActive("XMessageBox")) app->popState("XMessageBox");
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->reset();
    // From here the clock no longer advances by itself until startHearbeat adds the timer again.
    // booted_ stays set, so the world and the scripts are kept and a reconnect needs no new boot.
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    FightModel::instance().setState(FightModel::kStateCleanedUp);
    callScriptFunction("LuaEntry.clear");
    // With the last heartbeat at zero and the clock at wall time, the first tick after the timer
    // is back finds the interval exceeded and sends one without waiting a minute.
    lastHeartbeat_ = 0.0;
}

void GameClient::pauseSomeThing() {
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        for (kestrel::ITimerCallBack* timer : battleTimers()) time->pauseTimer(timer);
    }
    // Sounds are stopped, not paused, and resumeSomeThing does not start them again.
    SoundController::instance()->stopAll();
}

void GameClient::resumeSomeThing() {
    // A paused timer's periods do not pile up: each goes on from where it stood.
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        for (kestrel::ITimerCallBack* timer : battleTimers()) time->resumeTimer(timer);
    }
}

void GameClient::postUserEvent(int32_t code, int32_t d0, int32_t d1, int32_t d2) {
    kestrel::XEvent event;
    event.m_type = kestrel::EVT_USER;
    event.m_data.m_user = {code, d0, d1, d2};
    // A full queue drops it (logged there).
    kestrel::Kestrel::insertEvent(event);
}

void GameClient::addNotification(const char* text, uint32_t delaySeconds) {
    kestrel::NotificationCenter* centre = kestrel::NotificationCenter::get();
    if (!centre || !text) return;
    centre->addNotification(text, delaySeconds);
    kestrel::Logger::instance()->info(kKestrelTag, "addNotification words: %s, delay: %u", text, delaySeconds);
}

// ---- texts and ids ------------------------------------------------------------------------

std::string GameClient::lanText(uint32_t id) const { return kestrel::Kestrel::text(id); }

std::string GameClient::lanTextTid(const char* key) const {
    // A null key is treated as empty text, so HashString never receives a null pointer; hashVal
    // does the same.
    return kestrel::Kestrel::text(kestrel::HashString(key ? key : ""));
}

uint32_t GameClient::hashVal(const char* text) const { return kestrel::HashString(text ? text : "").id(); }

int32_t GameClient::objIdToObjClass(uint32_t recordId) const { return objectClassIndex(recordId); }

// ---- world, controller and screens ---------------------------------------------------------

void GameClient::startInitBattleWorld(int32_t mode) {
    GameController& controller = GameController::instance();
    // Comes before setGameMode, so the old scene is left while its own mode is still set.
    controller.leaveScene();
    controller.setGameMode(mode);
    controller.defendScreen = false;
    if (CameraController* camera = controller.cameraController()) camera->playIntro(true);
    callScriptFunction("BigMapMgr.removeBigMapNode");
    // Mode 0 leaves the fight's state as it is, the listed modes set it to viewing, and every
    // other number, including one not known here, sets it to running: 4 gives kStateViewing, 5
    // gives kStateRunning.
    switch (mode) {
    case 0: break;
    case 3:
    case 4:
    case 9:
    case 11:
    case 13:
    case 18: FightModel::instance().setState(FightModel::kStateViewing); break;
    default: FightModel::instance().setState(FightModel::kStateRunning); break;
    }
}

void GameClient::endInitBattleWorld(int32_t race) {
    AppGame::instance()->setBackgroundActive(true);
    // Race 0 means none was given, and the world's own race picks the music; with a world race of
    // 2, both 0 and 2 play the same track.
    const int32_t musicRace = race != 0 ? race : GameWorld::instance().race();
    SoundController::instance()->play(1, musicRace, kestrel::HashString("fight").id(), true);
}

void GameClient::loadHomeland(int32_t race) { GameController::instance().enterHome(race); }

int32_t GameClient::getGameMode() const { return GameController::instance().getGameMode(); }

void GameClient::setGameMode(int32_t mode) { GameController::instance().setGameMode(mode); }

void GameClient::notifySureBuildBuildingFinish(uint32_t objectId) {
    GameController::instance().confirmTryBuilding(objectId);
}

void GameClient::notifyRePickBuilding(uint32_t objectId) { GameController::instance().selectBuildingById(objectId); }

void GameClient::notifyCreateOrUpgrageBuildingEnd(GameObject* building) {
    if (building) GameController::instance().refreshSelection(building);
}

// Creates a troop, puts it on a start cell, sends it walking to the camp and enters it among the
// camp's stored objects. The start is the source's cell, or cell (0, 0) for a source with atGate;
// without a source it is a place in the line-up, or else the camp's own cell. Null comes back when
// the camp or the troop centre is missing or the new troop does not survive its creation.
GameObject* GameClient::buildSoliderToCompsite(GameObject* source, GameObject* camp, const IDatabaseObject* record,
                                               int32_t level, bool atGate, bool lineUp) {
    GameWorld& world = GameWorld::instance();
    if (!camp || !world.troopCenter()) return nullptr;
    // The new troop's body is the scripts' to build: both objects are held meanwhile.
    const kestrel::ref_ptr<GameObject> keepCamp(camp);
    const kestrel::ref_ptr<GameObject> keepSource(source);
    const kestrel::ref_ptr<GameObject> troop = world.troopCenter()->createTroop(record, world.race(), level);
    // Scripts that run during creation may already have discarded the troop. The camp has not been
    // touched yet, so leaving here changes nothing in it.
    if (!troop || troop->isDiscarded()) return nullptr;
    Coord cell = camp->position();
    if (source) {
        cell = atGate ? Coord{0, 0, true} : source->position();
    } else if (lineUp) {
        // Places fill in fives, counted before the new troop is stored: with 0 stored it gets (10,
        // 10), with 4 stored (10, 14), with 7 stored (11, 12).
        const auto n = static_cast<int32_t>(camp->storedObjectCount());
        cell = Coord{10 + n / 5, 10 + n % 5, true};
    }
    // The start cell has to be set before moveTo, which walks from where the troop stands.
    troop->setCoord(cell, true);
    troop->attachAI(2);
    const Coord target = camp->position();
    // The conditional binds last, so this reads (atGate || lineUp || source) ? 1 : 0. The value is
    // 0 only when there is no source and both flags are false.
    troop->moveTo(target.x, target.y, atGate || lineUp || source ? 1 : 0);
    camp->addStoredObject(troop.get());
    return troop.get();
}

// Unlike buildSoliderToCompsite, the race comes from the caller and the record is looked up in
// that race's data, so an unknown race or record gives null. The troop starts on the camp's own
// cell, and its walk leads to that same cell.
GameObject* GameClient::buildVisitSoliderToCompsite(GameObject* camp, int32_t race, uint32_t recordId, int32_t level) {
    GameWorld& world = GameWorld::instance();
    const DataCenter* data = world.raceDateCenter(race);
    const IDatabaseObject* record = data ? data->data(recordId) : nullptr;
    if (!camp || !record || !world.troopCenter()) return nullptr;
    const kestrel::ref_ptr<GameObject> keepCamp(camp);
    const kestrel::ref_ptr<GameObject> troop = world.troopCenter()->createTroop(record, race, level);
    if (!troop || troop->isDiscarded()) return nullptr;
    const Coord cell = camp->position();
    troop->setCoord(cell, true);
    troop->attachAI(2);
    troop->moveTo(cell.x, cell.y, 0);
    camp->addStoredObject(troop.get());
    return troop.get();
}

GameObject* GameClient::emptyStoredCampsite(GameObject* object, uint32_t) {
    if (!object) return nullptr;
    const kestrel::Vector2F from = object->position().toScene();
    GameObject* found = nullptr;
    for (GameObject* camp : militaryCamps()) {
        const kestrel::Vector2F to = camp->position().toScene();
        const float distance = std::hypot(to.x - from.x, to.y - from.y);
        // Distance 0 leaves out the object itself when it is a camp. The loop goes on after a
        // match, so the last camp in range is returned: distances of 0, 300 and 200 give the third
        // camp.
        if (distance > 0.0f && distance < 10000.0f) found = camp;
    }
    return found;
}

void GameClient::disappearSolider(uint32_t recordId, int32_t count) {
    if (count <= 0 || recordId == 0) return;
    // A walk may reach the scripts: the camps are walked as they were, each held.
    const std::vector<GameObject*> camps = militaryCamps();
    for (GameObject* camp : camps) {
        const kestrel::ref_ptr<GameObject> keepCamp(camp);
        // Only a skipped troop advances i. A removal shortens the list, so the same index is
        // looked at again, and the size is read anew each round.
        for (size_t i = 0; i < camp->storedObjectCount() && count > 0;) {
            GameObject* troop = camp->storedObject(i);
            // isSoldier also ensures that asSoldier gives a usable agent for the walk below.
            if (troop->objInfo() != recordId || !isSoldier(troop)) {
                ++i;
                continue;
            }
            // Sent to the map's corner, where it vanishes.
            const kestrel::ref_ptr<GameObject> keepTroop(troop);
            asSoldier(troop->agent())->moveToPosition(0, 0);
            camp->removeStoredObject(troop);
            // The count runs across all camps: asked for 5 with 3 matches in the first camp, the
            // loop takes the other 2 from the camps after it.
            --count;
        }
        if (count <= 0) return;
    }
}

void GameClient::addSoliderToGuildCastle(uint32_t recordId, int32_t level, float delaySeconds) {
    GameWorld& world = GameWorld::instance();
    if (recordId == 0 || !world.buildingById(DataKeys::GuildCastle)) return;
    const DataCenter* data = world.dateCenter();
    if (!data || !data->data(recordId)) return;
    // With 64 troops on their way the next call is refused. A place becomes free when one of the
    // waiting actions is destroyed.
    if (guildTroopsOnTheWay >= kMaxGuildTroopsOnTheWay) {
        // Logged once while the troops on their way are at the cap, not once a call.
        if (!guildTroopsRefused) {
            kestrel::Logger::instance()->error(kClientTag, "refused: guild troops past %d on their way",
                                               kMaxGuildTroopsOnTheWay);
        }
        guildTroopsRefused = true;
        return;
    }
    // An accepted troop ends the run of refusals, so reaching the cap again is logged again.
    guildTroopsRefused = false;
    // The world may change during the delay: castle and record are looked up again
    // when it has run.
    auto onTheWay = std::make_shared<GuildTroopOnTheWay>();
    // The callback's capture keeps the counting object alive after this function returns. The
    // count therefore falls when the action goes, whether it has fired or was dropped before its
    // delay ended.
    Tips::instance()->runAction(wren::Sequence::create(
        wren::DelayTime::create(delaySeconds),
        XCallFunc::create(
            [recordId, onTheWay](int32_t level) { GameClient::instance().sendGuildTroop(recordId, level); }, level),
        nullptr));
}

void GameClient::sendGuildTroop(uint32_t recordId, int32_t level) {
    GameWorld& world = GameWorld::instance();
    // The delay may end after the player has moved to another mode; the troop is then dropped
    // without a message.
    if (GameController::instance().getGameMode() != 0 || !world.troopCenter()) return;
    const DataCenter* data = world.dateCenter();
    const IDatabaseObject* record = data ? data->data(recordId) : nullptr;
    GameObject* castle = world.buildingById(DataKeys::GuildCastle);
    if (!record || !castle) return;
    const kestrel::ref_ptr<GameObject> keepCastle(castle);
    const kestrel::ref_ptr<GameObject> troop = world.troopCenter()->createTroop(record, world.race(), level);
    if (!troop || troop->isDiscarded()) return;
    troop->setCoord(Coord{0, 0, true}, true);
    troop->attachAI(2);
    // The castle does not store this troop, unlike the camp methods above; the tag in its user
    // data is what marks it as a guild troop.
    troop->setUserData(kGuildTroopTag);
    if (isSoldier(troop.get())) troop->moveTo(castle->position().x, castle->position().y, 1);
}

float GameClient::destroyPercent() const { return FightResult::instance().percentage(); }

void GameClient::removeUnusedSpriteFrames() { wren::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames(); }

void GameClient::requestTextAnimation(int32_t x, int32_t y, uint32_t number, const std::string& effectName) {
    // Converted to float before halving, so odd values keep their half: x = 25 gives 12.5. The
    // matrix then turns the point into scene coordinates in place.
    kestrel::Vector2F point(static_cast<float>(x) * 0.5f, static_cast<float>(y) * 0.5f);
    mapToSceneMatrix().transformVector2D(point);
    GameController::instance().showNumberEffect(kestrel::HashString(effectName), point, static_cast<int32_t>(number));
}

void GameClient::calcCornerMark() {
    constexpr const char* kMarks = "CornerMark.initBuildingMark";
    GameWorld& world = GameWorld::instance();
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    const GameObject* townHall = world.buildingById(DataKeys::TownHall);
    // This first getFunction only tests that the scripts have the function. A successful lookup
    // leaves it waiting for a call, which is why dropFunction follows before the counting starts.
    if (!townHall || !scripts.getFunction(kMarks)) return;
    // The counts first: their lookups are not to run with a call under way.
    scripts.dropFunction();
    const DataCenter* shared = world.shareDataCenter();
    const DataCenter* race = world.dateCenter();
    // The limits are asked for one above the stored level: a town hall whose level() is 4 is
    // looked up as 5.
    const int32_t townHallLevel = townHall->level() + 1;
    int32_t counts[4] = {0, 0, 0, 0};
    for (int32_t classIndex = 2; classIndex <= 5; ++classIndex) {
        // Class 3 is passed over but keeps its slot at 0, so the scripts receive four numbers in
        // the fixed order of classes 2, 3, 4 and 5. Without shared data all four are 0.
        if (classIndex == 3 || !shared) continue;
        int32_t& count = counts[classIndex - 2];
        for (uint32_t id : shared->idsOfClass(classIndex)) {
            if (id == DataKeys::WorkerHut) continue;
            if (!race || !race->data(id)) {
                kestrel::Logger::instance()->info(kKestrelTag, "load shop database fail.");
                continue;
            }
            // Clamped for each building type, so one built past its limit does not eat into the
            // others: a limit of 4 with 2 built adds 2, a limit of 3 with 5 built adds 0 and not
            // -2.
            count += std::max(0, world.canbuildMaxNum(id, townHallLevel) - world.builtNum(id));
        }
    }
    // Fetched again because the first lookup was dropped, and the function has to be in place
    // before its arguments are pushed. The 4 given to call must match the number of pushes.
    if (!scripts.getFunction(kMarks)) return;
    for (int32_t count : counts) scripts.pushInt(count);
    scripts.call(4, 0);
    scripts.endCall();
}

void GameClient::translateVipView() {
    // The cast gives null both for a state that is not found and for one of another type, and the
    // call then does nothing.
    if (auto* profile = dynamic_cast<PlayerInfoState*>(AppGame::instance()->findState("PlayerInfoState"))) {
        profile->openVipView();
    }
}

void GameClient::translateShop() {
    if (auto* shop = dynamic_cast<ShopState*>(AppGame::instance()->findState("ShopState"))) shop->open(7);
}

void GameClient::setWorldBox(const kestrel::RectF& box) {
    if (SceneCreator* creator = GameWorld::instance().sceneCreator()) creator->setPlayArea(box);
}

void GameClient::setCameraLookAt(const kestrel::Vector2F& point, float a, float b) {
    CameraController* controller = GameController::instance().cameraController();
    if (!controller) return;
    // A positive b first places the camera directly: target and eye share x and y, the target
    // keeps its z, and b becomes the eye's z. For the point (10, 20) and b = 50 the eye stands at
    // (10, 20, 50). With b at 0 or below, or without a scene camera, only the controller's lookAt
    // moves the view.
    if (b > 0.0f) {
        kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
        if (kestrel::ISceneCamera* camera = scene ? scene->getCamera() : nullptr) {
            camera->setTarget(point.x, point.y, camera->getTargetZ());
            camera->setEye(point.x, point.y, b);
        }
    }
    controller->lookAt(true, point.x, point.y, a);
}
