/*
 * Keeps the running world together: it loads the data tables of each race and the shared ones,
 * makes the building and troop centres, answers questions about what stands on the map, and
 * carries out commands that create, move or destroy objects. loadWorld fills the world and
 * shutdown empties it; outside that span the queries find no centre or table and answer with zero,
 * null, -1 or an empty string. Commands that may run scripts hold references to their objects
 * meanwhile and check afterwards whether a new object has been discarded.
 */
#include "src/world/GameWorld.h"

#include <cstdio>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/GameClient.h"
#include "src/data/DataCenter.h"
#include "src/data/DataCenterLists.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/world/SceneCreator.h"
#include "src/world/ScriptObjects.h"
#include "src/world/animations/BuildingAnimator.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"
#include "src/world/objects/Worker.h"
#include "src/world/sound/SoundController.h"
#include "src/world/tasks/BuildingTaskCenter.h"

namespace {

constexpr const char* kWorldTag = "kestrel";
// The record id the scripts expect in every entry of "buildingByState".
constexpr const char* kBuildingStateRecord = "BuildingTask";
constexpr int kBarrierTries = 10;

// Calls the script function with unsigned numbers (skipped when missing); no results.
void callWithNumbers(const char* function, std::initializer_list<uint32_t> numbers, bool firstSigned = false) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction(function)) return;
    bool first = true;
    for (uint32_t n : numbers) {
        // Only the first number can be sent as signed: 0xFFFFFFFF then reaches the script as -1
        // instead of 4294967295.
        if (first && firstSigned) {
            scripts.pushInt(static_cast<int32_t>(n));
        } else {
            scripts.pushUInt(n);
        }
        first = false;
    }
    scripts.call(static_cast<int>(numbers.size()), 0);
    scripts.endCall();
}

// Null for a missing object, for one without an agent and for one whose agent is of another kind,
// so callers need a single check.
Worker* workerOf(const GameObject* object) {
    return object ? dynamic_cast<Worker*>(object->agent()) : nullptr;
}

}  // namespace

// Made on the first call and kept until the process ends, which is why shutdown empties the
// members and leaves the object ready for another loadWorld.
GameWorld& GameWorld::instance() {
    static GameWorld world;
    return world;
}

GameWorld::GameWorld()
    : sceneCreator_(new SceneCreator()),
      taskCenter_(std::make_unique<BuildingTaskCenter>()),
      battleCenter_(std::make_unique<BattleCenter>()) {}

GameWorld::~GameWorld() = default;

// ---- loading and shutdown ---------------------------------------------------------------

void GameWorld::loadWorld(const char* configFile) {
    kestrel::XmlFile config;
    // A null or empty name means the default file. A file that fails to load ends the call before
    // any table or centre is made.
    if (!config.load(configFile && configFile[0] ? configFile : kConfigFile)) return;
    const pugi::xml_node root = config.document().document_element();

    const DataCenterLists lists = DataCenterLists::read(root.child("Datacenter"));
    for (const DataCenterLists::RaceList& list : lists.races) {
        kestrel::ref_ptr<DataCenter> data = new DataCenter();
        data->loadSources(list.tables);
        // The first list of a race wins: a second one for the same race is loaded but not kept.
        races_.try_emplace(list.race, data);
    }
    // The race may have been set before its tables existed, so the current tables are looked up
    // again now that they do.
    current_ = raceDateCenter(race_);
    if (lists.shared) {
        shared_ = new DataCenter();
        shared_->loadSources(lists.shared);
    }

    buildings_ = new BuildingCenter();
    troops_ = new TroopCenter();
    buildings_->map().resize(kMapSize.x, kMapSize.y);
    // A world loaded again after a shutdown gets a task centre of its own.
    if (!taskCenter_) taskCenter_ = std::make_unique<BuildingTaskCenter>();
    taskCenter_->init();

    if (const pugi::xml_node scene = root.child("Scene")) sceneCreator_->load(scene, kestrel::Kestrel::sceneMgr());
    BuildingAnimator::instance()->load(BuildingAnimator::kFile);
    SoundController::instance()->load(SoundController::kTableFile);
    VideoMgr::instance().scanVideos(kestrel::FileSystem::instance()->getCachePath());
}

void GameWorld::shutdown() {
    BuildingAnimator::instance()->clear();
    SoundController::instance()->clear();
    // The reminder is scheduled only for a countdown still running, and only while the engine
    // exists to supply its text; an empty text schedules nothing.
    const int32_t countdown = battleCenter_->shieldRemaining();
    if (countdown > 0 && kestrel::Kestrel::isCreated()) {
        const std::string& reminder = kestrel::Kestrel::text(kestrel::HashString("TID_TUISONG_10"));
        if (!reminder.empty()) GameClient::instance().addNotification(reminder.c_str(), countdown);
    }
    battleCenter_->setDeployMethod(nullptr);
    // A second shutdown finds no task centre, as the first one lets it go below.
    if (taskCenter_) taskCenter_->close();

    // The ids of an unfinished walk belong to the buildings about to go, so the walk ends here and
    // buildingAt answers null.
    walk_.clear();
    walked_ = 0;
    buildings_ = nullptr;
    troops_ = nullptr;
    // Each table set is cleared explicitly, because emptying the map gives up only this world's
    // references and another holder could keep the sets alive.
    for (auto& [race, data] : races_) data->clear();
    races_.clear();
    current_ = nullptr;
    if (shared_) shared_->clear();
    shared_ = nullptr;
    taskCenter_ = nullptr;
    sceneCreator_->clear();
    // The race is the player's of this run: the next run starts as a new process does.
    race_ = 1;
}

// Empties both centres but keeps them, along with the data tables, so objects can be created again
// without another loadWorld; shutdown lets all of these go.
void GameWorld::clearScene() {
    if (troops_) troops_->clear(true);
    if (buildings_) buildings_->clearAll();
}

// ---- queries ----------------------------------------------------------------------------

DataCenter* GameWorld::raceDateCenter(int32_t race) const {
    const auto found = races_.find(race);
    return found == races_.end() ? nullptr : found->second.get();
}

// race_ and current_ change together. A race without loaded tables leaves current_ null.
void GameWorld::setRace(int32_t race) {
    race_ = race;
    current_ = raceDateCenter(race);
}

// Gives the first level, from fromLevel up and below kTownHallLevels, whose list names the type.
// The answer is -1 if no such level does or the shared tables are not loaded.
int32_t GameWorld::unlockTownHallLevel(uint32_t type, int32_t fromLevel) const {
    if (!shared_) return -1;
    // No level below 0 holds a list.
    for (int32_t level = fromLevel < 0 ? 0 : fromLevel; level < kTownHallLevels; ++level) {
        const std::vector<ObjectStore>* list = shared_->townHallUnlocks(level);
        if (!list) continue;
        for (const ObjectStore& entry : *list) {
            if (entry.id == type) return level;
        }
    }
    return -1;
}

// Adds up what the levels below townHallLevel grant. With 2 at level 0, 1 at level 1 and 1 at
// level 3, a town hall level of 3 gives 3, as level 3 itself is left out.
int32_t GameWorld::canbuildMaxNum(uint32_t type, int32_t townHallLevel) const {
    if (!shared_) return 0;
    uint32_t total = 0;
    // Walks the levels the table has, however high a level the scripts name.
    for (const auto& [level, entries] : shared_->townHallTable()) {
        if (level < 0) continue;
        // Stopping here is right only while the table is walked in ascending order of level.
        if (level >= townHallLevel) break;
        for (const ObjectStore& entry : entries) {
            // Wrapping, not undefined, when downloaded numbers add up past the range.
            if (entry.id == type) total += static_cast<uint32_t>(entry.count);
        }
    }
    return static_cast<int32_t>(total);
}

void GameWorld::workerHutCount(int32_t& total, int32_t& idle) const {
    // Both results are set before the first return, so a world without huts reports 0 and 0.
    total = 0;
    idle = 0;
    const BuildingCenter::TypeList* huts = buildings_ ? buildings_->buildingsOfType(DataKeys::WorkerHut) : nullptr;
    if (!huts) return;
    for (const GameObject* hut : *huts) {
        ++total;
        // Idle means no more than not working: a hut in any other status is counted too.
        if (hut->getStatus() != STATUS_WORKING) ++idle;
    }
}

int32_t GameWorld::objectLevel(uint32_t type) const {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // Levels are the scripts' to know; without their function every type is at level 0.
    if (!scripts.getFunction("ObjectLevelMgr.level")) return 0;
    scripts.pushUInt(type);
    scripts.call(1, 1);
    // The result is taken off before endCall closes the call.
    const int32_t level = scripts.popInt();
    scripts.endCall();
    return level;
}

GameObject* GameWorld::idleBuilding(uint32_t type, int32_t level) const {
    const BuildingCenter::TypeList* list = buildings_ ? buildings_->buildingsOfType(type) : nullptr;
    if (!list) return nullptr;
    for (GameObject* building : *list) {
        // The level must match exactly, and the first match in the order of the centre's list
        // wins.
        if (building->level() == level && building->getStatus() != STATUS_WORKING) return building;
    }
    return nullptr;
}

GameObject* GameWorld::buildingById(uint32_t objectId) const {
    return buildings_ ? buildings_->buildingById(objectId) : nullptr;
}

int32_t GameWorld::builtNum(uint32_t type) const {
    const BuildingCenter::TypeList* list = buildings_ ? buildings_->buildingsOfType(type) : nullptr;
    // Counts what the centre lists under the type whatever its status, so a building still under
    // construction is included.
    return list ? static_cast<int32_t>(list->size()) : 0;
}

int32_t GameWorld::builtNumByClass(int32_t classIndex) const {
    if (!shared_) return 0;
    int32_t total = 0;
    // A class may cover several types, so its number is the sum over their ids.
    for (uint32_t type : shared_->idsOfClass(classIndex)) total += builtNum(type);
    return total;
}

std::string GameWorld::buildingByState(int32_t status) const {
    // Hashed once, on the first call, since the name is constant.
    static const uint32_t record = kestrel::HashString(kBuildingStateRecord).id();
    std::string json;
    if (!buildings_) return json;
    for (const auto& [id, building] : buildings_->buildings()) {
        if (building->getStatus() != static_cast<uint32_t>(status)) continue;
        // The longest entry is 70 characters: 39 of fixed text, two unsigned numbers of 10 digits
        // and a signed level of 11 characters. Added fields must still fit, or snprintf cuts the
        // entry and the JSON breaks.
        char entry[128];
        std::snprintf(entry, sizeof entry, "%s{\"gsd\":%u,\"lv\":%d,\"gd\":%u,\"nm\":99,\"per\":100}",
                      json.empty() ? "" : ",", id, building->level(), record);
        json += entry;
    }
    // No match gives an empty string, not an empty JSON array, so the scripts must test for that
    // before parsing.
    return json.empty() ? json : "[" + json + "]";
}

std::string GameWorld::troopByState(uint32_t userData, int32_t status) const {
    return troops_ ? troops_->troopJson(userData, static_cast<uint32_t>(status)) : std::string();
}

void GameWorld::upgradeTroop(uint32_t type, int32_t level) {
    if (troops_) troops_->upgradeTroops(type, level);
}

// Starts a walk that buildingAt then continues. There is one walk at a time: a new call drops the
// one under way, even when the type has no buildings.
int32_t GameWorld::beginBuilding(uint32_t type, bool builtOnly) {
    walk_.clear();
    walked_ = 0;
    const BuildingCenter::TypeList* list = buildings_ ? buildings_->buildingsOfType(type) : nullptr;
    if (!list) return 0;
    int32_t count = 0;
    for (const GameObject* building : *list) {
        walk_.push_back(building->ID());
        // builtOnly narrows the returned count alone; the ids of buildings under construction are
        // still part of the walk.
        if (!builtOnly || building->getStatus() != STATUS_BUILDING) ++count;
    }
    return count;
}

GameObject* GameWorld::buildingAt(int32_t) {
    // Ids, not pointers: buildings made or destroyed during the walk cannot derail it.
    while (walked_ < walk_.size()) {
        // The position moves on before the lookup, so an id whose building has gone is skipped and
        // not tried again. The argument plays no part: each call gives the next building still
        // there.
        if (GameObject* building = buildingById(walk_[walked_++])) return building;
    }
    return nullptr;
}

kestrel::Node2D* GameWorld::toolNode(std::string& name) const { return sceneCreator_->toolNode(name); }

// Looks for room for a w by h footprint near the camera's centre, first on the cell under it and
// then at growing distances around it.
Coord GameWorld::screenCentreCell(int32_t w, int32_t h) const {
    kestrel::Vector2F eye;
    if (kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr()) {
        if (kestrel::ISceneCamera* camera = scene->getCamera()) eye.set(camera->getEyeX(), camera->getEyeY());
    }
    const Coord start = GameObject::cellUnder(eye);
    // A centre off the map is handed back as it is, without a search.
    if (start.x < 0 || start.x >= kMapSize.x || start.y < 0 || start.y >= kMapSize.y || !buildings_) return start;
    const BuildingMap& map = buildings_->map();
    if (map.canPlace(start, 0, w, h)) return start;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t p = i + 1;
        const int32_t n = -(i + 1);
        // Each pass probes 12 cells about the four diagonals. The first tries (1,1) and its mirror
        // images, then (2,1) and (2,2) with theirs; the fourth reaches 5 cells out. Cells straight
        // along the centre's row or column are not tried.
        const int32_t offsets[12][2] = {{p, p},         {p, n},         {n, p},         {n, n},
                                        {p + 1, p},     {p + 1, n},     {n - 1, p},     {n - 1, n},
                                        {p + 1, p + 1}, {p + 1, n - 1}, {n - 1, p + 1}, {n - 1, n - 1}};
        for (const auto& o : offsets) {
            const Coord probe{start.x + o[0], start.y + o[1], true};
            if (map.canPlace(probe, 0, w, h)) return probe;
        }
    }
    // With all 48 probes refused the start cell is returned although it has no room either, so the
    // result alone does not promise a free place.
    return start;
}

// ---- commands ---------------------------------------------------------------------------

void GameWorld::destroyObject(GameObject* object) {
    if (!object) return;
    // The agent's death and the removal from a centre may each drop references; this one keeps the
    // object readable to the end of the call.
    const kestrel::ref_ptr<GameObject> keep(object);
    if (AgentObject* agent = object->agent()) agent->die();
    // The pointer is compared as well as the id, so another building filed under the same id is
    // left alone.
    if (buildings_ && buildings_->buildingById(object->ID()) == object) {
        buildings_->destroyBuilding(object);
    } else if (troops_ && troops_->contains(object)) {
        // A unit is no building: it leaves the troop centre, not the grid.
        troops_->removeTroop(object);
    }
}

void GameWorld::cleanTroop(bool all) {
    if (troops_) troops_->clear(all);
    AgentRegistry::instance().clearDefenderUnits();
}

GameObject* GameWorld::createTroop(int32_t race, uint32_t type, int32_t level) {
    return troops_ ? troops_->createTroopById(race, type, level).get() : nullptr;
}

GameObject* GameWorld::createStoredTroop(GameObject* building, const IDatabaseObject* record) {
    if (!building || !troops_) return nullptr;
    const kestrel::ref_ptr<GameObject> keep(building);
    // Without a record the building gets the air ship of its own race, which need not be the
    // player's.
    if (!record) {
        const DataCenter* data = raceDateCenter(building->getRace());
        record = data ? data->data(DataKeys::AirShip) : nullptr;
    }
    if (!record) {
        kestrel::Logger::instance()->warn(kWorldTag, "no air ship for building %u of race %d", building->ID(),
                                          building->getRace());
        return nullptr;
    }
    const kestrel::ref_ptr<GameObject> troop = troops_->createTroop(record, building->getRace(), building->level());
    // Creating a unit runs the scripts that build its body, and they may have discarded it
    // already.
    if (!troop || troop->isDiscarded()) return nullptr;
    const Coord cell = building->position();
    troop->setCoord(cell, true);
    troop->setUserData(kStoredTroopMark);
    troop->attachAI(2);
    troop->moveTo(cell.x, cell.y, 0);
    // The building only lists the unit and does not own it; the troop centre does.
    building->addStoredObject(troop.get());
    return troop.get();
}

void GameWorld::dropArmy(int32_t race, uint32_t type, int32_t level, uint32_t userData,
                         const kestrel::Vector2F& point) {
    // Spells are cast in cell coordinates, while a unit below is placed at the scene point itself.
    const XPoint<float> c = sceneToCell(point.x, point.y);
    // A spell leaves no unit behind, so it is tried first and ends the call when the type turns
    // out to be one.
    if (castDefenderSpell(race, type, level, c.x, c.y)) {
        // Heard once here; the cast alone (a defender's, replayed at its recorded
        // cell) is silent.
        SoundController::instance()->play(SoundController::kFight, race, type);
        return;
    }
    const DataCenter* data = raceDateCenter(race);
    const IDatabaseObject* record = data ? data->data(type) : nullptr;
    const kestrel::ref_ptr<GameObject> troop = troops_ ? troops_->createTroop(record, race, level) : nullptr;
    if (!troop || troop->isDiscarded()) {
        kestrel::Logger::instance()->warn(kWorldTag, "drop army: no unit of type %u for race %d", type, race);
        return;
    }
    troop->setPositon(point, true);
    troop->setUserData(userData);
    troop->attachAI(2);
    // Reads the agent, so it has to come after attachAI.
    AgentRegistry::instance().markTarget(record, troop->agent(), 4);
}

// The result tells whether the type is a spell of this race. False means that nothing was done,
// and dropArmy goes on to create a unit.
bool GameWorld::castDefenderSpell(int32_t race, uint32_t type, int32_t level, float cellX, float cellY) {
    const DataCenter* data = raceDateCenter(race);
    const IDatabaseObject* record = data ? data->data(type) : nullptr;
    if (!record || DataCenter::classIndexOf(record->value({DataKeys::Class, 0}).asString()) != OBJC_SPELL) return false;
    SpellEffectMgr::instance().useSpell(type, record, level, 2, race, cellX, cellY);
    callWithNumbers("EffectControl.usingSpell", {0, type}, true);
    callWithNumbers("BattleDefend.dropedSpell", {type});
    return true;
}

// Sends a hut's worker to a building site, making the worker if the hut has none. Hut and worker
// know each other by id: each one's user data holds the other's id, and 0 in the hut means that it
// has no worker yet.
GameObject* GameWorld::workerBuilding(GameObject* hut, GameObject* building, bool fromHut) {
    if (!hut || !building || !troops_) return nullptr;
    // The worker's body is the scripts' to build: both objects are held meanwhile.
    const kestrel::ref_ptr<GameObject> keepHut(hut);
    const kestrel::ref_ptr<GameObject> keepBuilding(building);
    kestrel::ref_ptr<GameObject> worker;
    if (hut->userData() != 0) {
        worker = troops_->troopByObjectId(DataKeys::Worker, hut->userData());
        // A destroyed worker may still be found under its id; it is passed over and a new one
        // takes its place in the hut.
        if (worker && worker->getStatus() == STATUS_DESTROYED) worker = nullptr;
    }
    if (!building->agent()) building->attachAI(2);
    if (!worker) {
        worker = troops_->createTroopById(race_, DataKeys::Worker, 0);
        if (!worker || worker->isDiscarded()) {
            kestrel::Logger::instance()->warn(kWorldTag, "no worker for hut %u of race %d", hut->ID(), race_);
            return nullptr;
        }
        hut->setUserData(worker->ID());
        worker->setUserData(hut->ID());
        worker->attachAI(2);
        if (AgentObject* agent = worker->agent()) {
            // A new worker's agent starts beside the hut: for a hut at (10, 12) it stands at (11,
            // 11).
            agent->position = {static_cast<float>(hut->position().x + 1), static_cast<float>(hut->position().y - 1)};
        }
    }
    worker->setCoord(fromHut ? hut->position() : building->position(), true);
    if (AgentObject* agent = worker->agent()) {
        const Coord& site = building->position();
        // When not coming from the hut, the agent is put beside the site at once: for a site at
        // (20, 8) it stands at (21, 7) and its target is (20, 8). From the hut it keeps its
        // position and only gets the target.
        if (!fromHut) agent->position = {static_cast<float>(site.x + 1), static_cast<float>(site.y - 1)};
        if (Worker* w = workerOf(worker.get())) w->setTargetCell(site.x, site.y);
    }
    return worker.get();
}

// Gives the worker the cell of the given place as its next target. An object without a worker
// agent is left as it is.
void GameWorld::workerTaskEnd(GameObject* place, GameObject* worker, bool) {
    if (!place) return;
    if (Worker* w = workerOf(worker)) w->setTargetCell(place->position().x, place->position().y);
}

// True means that the barrier was placed, even if the scripts destroyed it right afterwards; false
// means that none was left on the map.
bool GameWorld::createBarrier(const char* recordName) {
    if (!recordName || !buildings_) return false;
    const kestrel::ref_ptr<GameObject> barrier =
        buildings_->createBuilding(race_, kestrel::HashString(recordName).id(), 0, 0, false);
    if (!barrier) return false;
    const int32_t size = barrier->size();
    for (int i = 0; i < kBarrierTries && !barrier->isDiscarded(); ++i) {
        // The remainder gives 0 to 39 on each axis, the cells of the 40 x 40 map: 87 becomes 7.
        const Coord cell{static_cast<int32_t>(kestrel::randomUnsigned() % 40),
                         static_cast<int32_t>(kestrel::randomUnsigned() % 40), true};
        if (!buildings_->map().canPlace(cell, 0, size, size)) continue;
        // The barrier is filed with the centre only once a free cell is found. A refusal ends the
        // tries, since another cell would not change it.
        if (!buildings_->addBuilding(barrier.get())) break;
        buildings_->placeBuilding(barrier.get(), cell, true);
        script::callWithObject("TaskCenter.buildBarrier", barrier.get());
        // The scripts may have destroyed it again.
        if (!barrier->isDiscarded()) barrier->attachAI(2);
        return true;
    }
    // Reached when no try found room, the centre refused the barrier or it was discarded before
    // being placed.
    buildings_->destroyBuilding(barrier.get());
    return false;
}
