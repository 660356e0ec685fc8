/*
 * Replays a base layout into the world as a pass that opens, places buildings and closes.
 * beginSeralize() puts up the race's scene and empties the moat pieces, newBuilding() creates,
 * files, places and arms one building per call, and endSeralize() does the work that needs the
 * whole base: light ground or air ships, moats, textures. open_ guards only the opening and
 * closing, so newBuilding() and seralizeBuildingSolider() do not check it. Soldiers need their
 * building to stand already.
 */
#include "src/world/MapSeralizer.h"

#include <map>
#include <vector>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "src/app/GameClient.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/data/Race.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/MoatController.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"
#include "src/world/visuals/LightGrounndController.h"

namespace {

constexpr const char* kSerializerTag = "kestrel";
constexpr const char* kSoldierTag = "MapSeralizer";
// The most soldiers one call places: a layout's count is the server's.
constexpr int32_t kMaxSoldiers = 1024;
// The light ground of the attack scenes: the outline of the base in red.
constexpr kestrel::ColorI kAttackLightGround(161, 15, 4, 120);

// Scene modes: home scenes whose ship yards get their air ships, and battle views
// that show the light ground.
bool isHomeMode(int32_t mode) { return mode == 0 || mode == 1 || mode == 15; }

}  // namespace

MapSeralizer& MapSeralizer::instance() {
    static MapSeralizer serializer;
    return serializer;
}

const std::string& MapSeralizer::raceFolder(int32_t race) {
    static const std::map<int32_t, std::string> folders = {{MANKIND, "mankind"}, {ORC, "orc"}};
    static const std::string none;
    const auto found = folders.find(race);
    return found == folders.end() ? none : found->second;
}

// The scene creator is used without a check, so the world must be loaded first. While a pass is
// open the call is ignored, even for another race. Old moat pieces go now because newBuilding()
// registers the new ones and endSeralize() refreshes them together.
void MapSeralizer::beginSeralize(int32_t race) {
    if (open_) return;
    open_ = true;
    GameWorld::instance().sceneCreator()->setRaceScene(raceFolder(race));
    if (MoatController* moats = GameController::instance().moatController()) moats->clearPieces();
}

GameObject* MapSeralizer::newBuilding(int32_t race, uint32_t recordId, uint32_t objectId, int32_t level, int32_t x,
                                      int32_t y, bool createdByDefenseFacility) {
    BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    if (!buildings) return nullptr;
    // An object id of 0 skips this test, so several buildings may be passed with 0; any other id
    // may stand only once.
    if (objectId != 0 && buildings->buildingById(objectId)) {
        kestrel::Logger::instance()->error(kSerializerTag, "map seralizer repeated building : < gd: %u, gsd: %u >",
                                           recordId, objectId);
        return nullptr;
    }
    // The reference keeps the building alive through the checks below, even if scripts discard it
    // while it is being created.
    const kestrel::ref_ptr<GameObject> building =
        buildings->createBuilding(race, recordId, level, objectId, createdByDefenseFacility);
    if (!building) {
        kestrel::Logger::instance()->error(kSerializerTag,
                                           "map seralizer new building world create object fail : < gd: %u, gsd: %u >",
                                           recordId, objectId);
        return nullptr;
    }
    // The scripts built its body meanwhile, and may have filed another under its id.
    if (building->isDiscarded() || !buildings->addBuilding(building.get())) {
        kestrel::Logger::instance()->error(kSerializerTag, "map seralizer repeated building : < gd: %u, gsd: %u >",
                                           recordId, building->ID());
        // A building that could not be filed is discarded, so that no unfiled one stays behind in
        // the scene.
        building->discard();
        return nullptr;
    }
    buildings->placeBuilding(building.get(), {x, y, true}, true);
    building->attachAI(2);
    if (recordId == DataKeys::Moat) {
        if (MoatController* moats = GameController::instance().moatController()) moats->registerPiece(building.get());
    }
    return building.get();
}

void MapSeralizer::endSeralize() {
    if (!open_) return;
    open_ = false;
    GameWorld& world = GameWorld::instance();
    // The mode picks one branch at most: 3 and 13 show the light ground, 4 does so only while
    // "WarState" is active, and 0, 1 and 15 stock the ship yards. Mode 4 without that state gets
    // neither.
    const int32_t mode = GameClient::instance().getGameMode();
    const bool lightGround =
        mode == 3 || mode == 13 || (mode == 4 && GameClient::instance().isStateActive("WarState"));
    if (lightGround) {
        LightGrounndController::instance()->show(true, true);
        LightGrounndController::instance()->setColor(kAttackLightGround);
    } else if (isHomeMode(mode) && world.buildingCenter()) {
        // The yards as they are now: each air ship's body is the scripts' to build.
        std::vector<uint32_t> yards;
        if (const BuildingCenter::TypeList* list = world.buildingCenter()->buildingsOfType(DataKeys::ShipYard)) {
            // Ids are copied rather than pointers, since creating a ship can run scripts that
            // change the list or remove a yard; each id is looked up again before use.
            for (const GameObject* yard : *list) yards.push_back(yard->ID());
        }
        const IDatabaseObject* ship = nullptr;
        bool looked = false;
        for (uint32_t id : yards) {
            GameObject* yard = world.buildingById(id);
            if (!yard) continue;
            // The record is fetched once, for the race of the first yard still standing, and then
            // serves the other yards. If there is none, one warning is logged and the loop ends.
            if (!looked) {
                looked = true;
                const DataCenter* data = world.raceDateCenter(yard->getRace());
                ship = data ? data->data(DataKeys::AirShip) : nullptr;
            }
            if (!ship) {
                kestrel::Logger::instance()->warn(kSerializerTag, "no air ship for the ship yards of race %d",
                                                  yard->getRace());
                break;
            }
            world.createStoredTroop(yard, ship);
        }
    }
    // Moats are refreshed only now, when the pieces of the pass are all registered.
    if (MoatController* moats = GameController::instance().moatController()) moats->refreshAll();
    // This comes last, so that textures the new buildings and ships use are already held and
    // survive the sweep.
    if (kestrel::Kestrel::sceneMgr()) kestrel::TextureMan::instance()->removeUnusedTextures();
}

bool MapSeralizer::seralizeBuildingSolider(uint32_t buildingId, int32_t, int32_t kind, uint32_t recordId,
                                           int32_t level, int32_t count) {
    GameWorld& world = GameWorld::instance();
    GameObject* found = world.buildingById(buildingId);
    if (!found) {
        kestrel::Logger::instance()->error(kSoldierTag, "seralizeBuildingSolider failed buildingId:%u", buildingId);
        return false;
    }
    // Held for the whole call, because creating soldiers may run scripts that discard the
    // building.
    const kestrel::ref_ptr<GameObject> building(found);
    const int32_t race = world.race() == MANKIND ? ORC : MANKIND;
    const DataCenter* data = world.dateCenter();
    const IDatabaseObject* record = data ? data->data(recordId) : nullptr;
    TroopCenter* troops = world.troopCenter();
    // A missing record is not a failure to the caller: the answer is still true, with a warning
    // only if soldiers were asked for.
    if (!record || !troops) {
        if (count > 0) {
            kestrel::Logger::instance()->warn(kSoldierTag, "seralizeBuildingSolider no soldier %u", recordId);
        }
        return true;
    }
    if (count > kMaxSoldiers) count = kMaxSoldiers;
    const int32_t s = building->size();
    const Coord centre = building->position();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t d = kestrel::randomInt(0, 7);
        const int32_t rx = kestrel::randomInt(0, 1);
        const int32_t ry = kestrel::randomInt(0, 1);
        // The distance is half the footprint, one more at random from kind 9 on. For size 4 at
        // (20, 20), m is 2; with rx 1, ry 0 and direction 1 the soldier stands at (21, 22). With m
        // 2 both coordinates stay within 18 to 23.
        int32_t m = s / 2;
        if (kind >= 9) m += kestrel::randomInt(0, 1);
        const int32_t h = centre.x + rx;
        const int32_t l = centre.y + ry;
        // Direction 6 repeats 4; the corner (h + m, l - m) is never chosen.
        static constexpr int32_t kOffsets[8][2] = {{-1, 1}, {0, 1}, {1, 1}, {1, 0}, {-1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
        const Coord cell{h + kOffsets[d][0] * m, l + kOffsets[d][1] * m, true};
        const kestrel::ref_ptr<GameObject> soldier = troops->createTroop(record, race, level);
        // A soldier that fails or is discarded during creation is skipped without a retry, so
        // fewer than count may appear.
        if (!soldier || soldier->isDiscarded()) continue;
        soldier->setCoord(cell, false);
        soldier->attachAI(2);
    }
    return true;
}
