// Battle videos are downloaded and played into the running game: over a battle in
// progress, a video is either refused whole, leaving that battle as it was (its
// routes, its recording, its fight), or it takes the battle's place, its base rebuilt
// by the scripts from the video's map, and is replayed tick by tick to its recorded
// end (a bounded number of ticks), its drops, taps, defender spells, moat spells and
// routes fed into the live world.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "fuzz/LiveWorld.h"
#include "src/fight/BattleVideoFile.h"
#include "src/fight/FightDigest.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/routes/RouteText.h"
#include "src/game/controller/routes/SplineRoute.h"
#include "src/scenes/battle/RouteBattle.h"

namespace {

constexpr const char* kWorldFile = "datafiles/battle/world.cfg";
constexpr const char* kVideo = "1.video";
// A replay of 24 s of battle at most: the recorded length is the file's to say.
constexpr int32_t kMostTicks = 400;

// The scripts' side of a replay: the base rebuilt from the video's map (a JSON list of
// buildings, each [name or record id, level, x, y, object id, built by the defence
// facility]; the sample base when the map gives none) through the map builder, as the
// game's scripts rebuild a base the server describes. The numbers of a layout reach the
// builder as the integers it takes. A saved battle's map is the sample base.
const char* const kScript = R"(
local cjson = require "cjson"
local map = cppmapSeralizer
local function key(name) return kestrel.HashString(name):u_id() end
local function int(v)
    if type(v) ~= "number" or v ~= v then return 0 end
    return math.max(-2147483648, math.min(2147483647, math.floor(v)))
end
local function uint(v)
    if type(v) ~= "number" or v ~= v then return 0 end
    return math.max(0, math.min(4294967295, math.floor(v)))
end
local sample = {
    { "TownHall", 0, 20, 20 }, { "Tower", 0, 13, 14 }, { "Cannon", 0, 27, 14 }, { "ArrowTower", 0, 25, 21 },
    { "CrystalStorage", 0, 12, 25 }, { "Moat", 2, 16, 31 }, { "Moat", 2, 17, 31 }, { "OilTrap", 0, 22, 27 },
}
LuaEntry = {}
function LuaEntry.mapJson(fresh) return cjson.encode({ buildings = sample }) end
function LuaEntry.mapLoadWithReliveHost(text)
    local ok, layout = pcall(cjson.decode, text)
    local buildings = sample
    if ok and type(layout) == "table" and type(layout.buildings) == "table" then buildings = layout.buildings end
    map:beginSeralize(1)
    for _, b in ipairs(buildings) do
        if type(b) == "table" then
            local record = type(b[1]) == "string" and key(b[1]) or uint(b[1])
            map:newBuilding(1, record, uint(b[5]), int(b[2]), int(b[3]), int(b[4]), b[6] == true)
        end
    end
    map:endSeralize()
end
Replay = {}
function Replay.initExtraData() end
function Replay.receiveExtraData(text) end
MoatSpell = {}
function MoatSpell.burnStart() end
function MoatSpell.freezeStart() end
function MoatSpell.burnEnd() end
function MoatSpell.freezeEnd() end
)";

army_t units(const char* name, std::vector<uint32_t> times) {
    army_t a;
    a.type = kestrel::HashString(name).id();
    a.dropTimes = std::move(times);
    return a;
}

// The battle a video arrives in: two routes, a defender's tap, spell, moat fire and
// unit, over a base like the script's.
RouteBattle* smallBattle() {
    std::vector<RouteBattle::Placement> base = {
        {"TownHall", 18, 18}, {"Tower", 12, 13},       {"Cannon", 26, 13},  {"ArrowTower", 24, 20},
        {"CrystalStorage", 11, 24}, {"OilTrap", 22, 27, 0}, {"Moat", 16, 31, 2}, {"Moat", 17, 31, 2},
    };
    std::vector<RouteBattle::Route> routes = {
        {2.0f, 20.0f, 34.0f, 22.0f, 0, 1.0f, {units("Infantry", {100, 160, 220, 280}), units("HealingSpell", {900})}},
        {20.0f, 38.0f, 20.0f, 2.0f, 600, 1.0f,
         {units("Archers", {200, 400}), army_t{250, 0, 0, {0}}, units("Infantry", {0, 0})}},
    };
    std::vector<RouteBattle::Order> orders = {
        {300, RouteBattle::Order::kTap, "", 14.0f, 20.5f},
        {300, RouteBattle::Order::kSpell, "FireBallSpell", 20.0f, 24.0f},
        {480, RouteBattle::Order::kBurnMoats, "", 0.0f, 0.0f},
        {600, RouteBattle::Order::kGuildDrop, "Infantry", 14.0f, 28.0f},
    };
    return new RouteBattle(std::move(base), std::move(routes), std::move(orders), 150);
}

bool worldUp() {
    static const bool up = skyfort::fuzz::LiveWorld::start(kWorldFile, kScript);
    return up;
}

// What a refused video must leave as it was.
struct Snapshot {
    uint64_t digest = 0;
    std::string routes;
    int32_t routeState = 0;
    std::string recording;
    int32_t clock = 0;
    int32_t dropCounter = 0;
    uint8_t playing = 0;
    size_t tickListeners = 0;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
    RouteController& controller = GameController::instance().routeController();
    std::vector<RouteRecord> records;
    for (const SplineRoute* route : controller.routes()) records.push_back(route->record());
    std::vector<const RouteRecord*> written;
    for (const RouteRecord& r : records) written.push_back(&r);
    const VideoMgr& video = VideoMgr::instance();
    Snapshot s;
    s.digest = fightDigest();
    s.routes = routetext::write(1, written) + "/" + std::to_string(controller.clock());
    s.routeState = controller.state();
    s.recording = BattleVideoFile::write(video, nullptr);
    s.clock = video.clock;
    s.dropCounter = video.dropCounter;
    s.playing = video.playing;
    s.tickListeners = FightModel::instance().tickListenerCount();
    return s;
}

// The reader's trace goes to standard output, where the fuzzer reports: it is dropped
// while an input plays.
class QuietOutput {
public:
    QuietOutput() {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    }
    ~QuietOutput() {
        std::fflush(stdout);
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int saved_ = -1;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!worldUp()) __builtin_trap();
    const QuietOutput quiet;
    VideoMgr& video = VideoMgr::instance();
    const std::string folder = skyfort::fuzz::LiveWorld::writable();
    {
        std::ofstream file(folder + kVideo, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A battle in progress, its recording growing. Let go with the input: nothing of a
    // battle outlives it.
    GameController::instance().setGameMode(0);
    const std::unique_ptr<RouteBattle> live(smallBattle());
    live->startLive();
    for (int i = 0; i < 12; ++i) live->tick();
    video.scanVideos(folder);
    const Snapshot before = snapshot();
    if (!video.playVideo(kVideo)) {
        if (!(snapshot() == before)) __builtin_trap();
        return 0;
    }
    if (!video.playing || FightModel::instance().getState() != FightModel::kStateRunning) __builtin_trap();
    const int32_t length = video.fightTimes.empty() ? 0 : video.fightTimes[0];
    for (int32_t tick = 0; tick < kMostTicks && FightModel::instance().getState() == FightModel::kStateRunning; ++tick) {
        FightModel::instance().onTimer(60);
    }
    if (length > 0 && length <= 60 * kMostTicks && FightModel::instance().getState() == FightModel::kStateRunning) {
        // The replay ends on the tick its clock reaches the recorded length.
        __builtin_trap();
    }
    video.stopPlayVideo();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    if (!worldUp()) return;
    const QuietOutput quiet;
    VideoMgr& video = VideoMgr::instance();
    const std::string folder = skyfort::fuzz::LiveWorld::writable();
    video.scanVideos(folder);
    const std::unique_ptr<RouteBattle> live(smallBattle());
    live->startLive();
    while (live->tick()) {
    }
    // Saved beside the input's file, read back and let go.
    struct Saved : VideoShootingListener {
        void onVideoShootingFinish(const char* path, const char*) override { this->path = path; }
        std::string path;
    } saved;
    if (!video.saveVideo(900, &saved)) return;
    const std::string whole = fileText(saved.path);
    std::remove(saved.path.c_str());
    seeds.add("battle", whole);
    seeds.add("cut", whole.substr(0, whole.size() / 2));

    VideoTables tables;
    std::string extra;
    bool hasExtra = false;
    if (!BattleVideoFile::read(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(), tables, extra, hasExtra)) {
        return;
    }
    const std::string note = "{\"stars\":1}";
    seeds.add("battle with extra data", BattleVideoFile::write(tables, &note));
    VideoTables hostile = tables;
    hostile.mapJson = R"({"buildings":[["TownHall",0,20,20,7],["Tower",99,-3,41],["Tower",0,20,20,7],)"
                      R"([4294967295,1,5,5],["Moat",-1,10,10,0,true],["Cannon",2e9,1e300,-1e300],"x",[]]})";
    hostile.fightTimes = {60 * kMostTicks * 4};
    seeds.add("a hostile map, a long battle", BattleVideoFile::write(hostile, nullptr));
    VideoTables bare = tables;
    bare.routeText.clear();
    bare.mapJson = "not json";
    seeds.add("no routes, no map", BattleVideoFile::write(bare, nullptr));
    VideoTables cutRoutes = tables;
    cutRoutes.routeText = tables.routeText.substr(0, tables.routeText.size() / 2);
    seeds.add("routes cut short", BattleVideoFile::write(cutRoutes, nullptr));
}
