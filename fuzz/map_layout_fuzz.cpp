// A base's layout comes from the server (another player's base, a replayed battle's
// map) and is rebuilt by the scripts through the map builder, "cppmapSeralizer": any
// order of passes, buildings of any record, level, object id and cell, and soldiers
// round them, in any scene mode, leaves a world whose every occupied cell belongs to a
// building it holds.
#include <cstdint>
#include <iterator>
#include <string>

#include "Kestrel/src/script/ScriptSystem.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/LiveWorld.h"
#include "fuzz/ScratchFiles.h"
#include "src/fight/FightModel.h"
#include "src/game/controller/GameController.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "src/fight/grid/Coord.h"

namespace {

// The sample home world's tables of both races, without its scene.
constexpr const char* kWorldFile = "datafiles/fuzz/world.cfg";
const char* const kWorld = R"(<World><Datacenter><RaceData>
<mankind><t file="datafiles/data/mankind/buildings.csv" flag="1"/><t file="datafiles/data/mankind/units.csv"/>
<t file="datafiles/data/mankind/production.csv"/></mankind>
<orc><t file="datafiles/data/orc/buildings.csv" flag="1"/><t file="datafiles/data/orc/units.csv"/></orc>
</RaceData><ShareData><t file="datafiles/data/mankind/buildings.csv" flag="1"/>
<t file="datafiles/data/share/townhall.csv" flag="2"/></ShareData></Datacenter></World>)";

// The layout as the scripts walk it: after a byte choosing the scene mode, twelve bytes
// an operation: what it is (a pass begun for a race, a building, the pass closed,
// soldiers round a building made before), the race, the record, the object id, the
// level, the cell, the soldiers' kind and count, the defence facility's flag.
const char* const kScript = R"(
local map = cppmapSeralizer
local function key(name) return kestrel.HashString(name):u_id() end
local names = { "TownHall", "Tower", "Cannon", "Mine", "ShipYard", "WorkerHut", "Wall", "Moat", "Infantry",
                "AirShip", "Villager", "Worker", "Nothing" }
Layout = {}
function Layout.build(bytes)
    local made = {}
    local function s8(v) return v >= 128 and v - 256 or v end
    for at = 2, #bytes - 11, 12 do
        local b = { bytes:byte(at, at + 11) }
        local op, race, record = b[1] % 4, b[2] % 4, key(names[b[3] % #names + 1])
        if op == 0 then
            map:beginSeralize(race)
        elseif op == 1 then
            local building = map:newBuilding(race, record, b[4], s8(b[5]), s8(b[6]), s8(b[7]), b[10] % 2 == 1)
            if building then made[#made + 1] = building:ID() end
        elseif op == 2 then
            map:endSeralize()
        else
            local target = #made > 0 and made[b[4] % #made + 1] or b[4]
            map:seralizeBuildingSolider(target, 0, s8(b[8]), record, s8(b[5]), b[9])
        end
    end
end
)";

constexpr int32_t kModes[] = {0, 1, 3, 4, 6, 7, 13, 15};

bool worldUp() {
    static const bool up = [] {
        skyfort::fuzz::ScratchFiles::write(std::string("writable/") + kWorldFile,
                                           reinterpret_cast<const uint8_t*>(kWorld), std::char_traits<char>::length(kWorld));
        return skyfort::fuzz::LiveWorld::start(kWorldFile, kScript);
    }();
    return up;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!worldUp()) __builtin_trap();
    GameController::instance().setGameMode(size > 0 ? kModes[data[0] % std::size(kModes)] : 0);
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (scripts.getFunction("Layout.build")) {
        scripts.pushLString(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
        scripts.call(1, 0);
        scripts.endCall();
    }
    MapSeralizer::instance().endSeralize();
    GameWorld& world = GameWorld::instance();
    const BuildingCenter* buildings = world.buildingCenter();
    for (int32_t x = 0; x < kMapSize.x; ++x) {
        for (int32_t y = 0; y < kMapSize.y; ++y) {
            const uint32_t id = buildings->cellObjectId(x, y);
            if (id != 0 && !world.buildingById(id)) __builtin_trap();
        }
    }
    world.clearScene();
    FightModel::instance().reset();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    // One operation: what, race, record, object id, level, x, y, kind, count, flags, spare.
    const auto op = [](uint8_t what, uint8_t race, uint8_t record, uint8_t id, int8_t level, int8_t x, int8_t y,
                       int8_t kind = 0, uint8_t count = 0, uint8_t flags = 0) {
        return std::string{char(what), char(race), char(record), char(id),    char(level), char(x),
                           char(y),    char(kind), char(count),  char(flags), 0,           0};
    };
    // A home base: town hall, towers, a ship yard, walls; soldiers round the town hall.
    std::string home(1, 0);
    home += op(0, 1, 0, 0, 0, 0, 0);
    home += op(1, 1, 0, 0, 2, 20, 20);
    home += op(1, 1, 1, 0, 1, 14, 23);
    home += op(1, 1, 1, 0, 0, 26, 16);
    home += op(1, 1, 4, 0, 0, 27, 26);
    for (int8_t x = 16; x <= 24; ++x) home += op(1, 1, 6, uint8_t(40 + x), 2, x, 17);
    home += op(3, 1, 8, 0, 0, 0, 0, 9, 12);
    home += op(2, 1, 0, 0, 0, 0, 0);
    seeds.add("home base", home);
    // An attack's view of an orc base, with repeated ids, cells off the map and records
    // that are no buildings.
    std::string attack(1, 2);
    attack += op(0, 2, 0, 0, 0, 0, 0);
    attack += op(1, 2, 0, 7, 0, 20, 20);
    attack += op(1, 2, 1, 7, 0, 10, 10);
    attack += op(1, 2, 1, 8, 99, -3, 41, 0, 0, 1);
    attack += op(1, 2, 8, 0, 0, 5, 5);
    attack += op(1, 2, 12, 0, -1, 30, 30);
    attack += op(3, 2, 8, 200, -5, 0, 0, -1, 255);
    attack += op(2, 2, 0, 0, 0, 0, 0);
    attack += op(1, 3, 2, 0, 0, 12, 12);
    seeds.add("attack view", attack);
}
