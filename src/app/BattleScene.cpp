/*
 * Plays a fixed sample battle and draws it as flat coloured shapes on one draw node, writing a
 * digest of the fight to a file at each tick's end. create builds the scene through initBattle,
 * which loads the tables, makes the battle, hooks the digest writer in and starts the fight. From
 * then on update turns frames into battle ticks, and step advances the battle and redraws
 * everything from its objects. The hook sits in the shared FightModel and points back at this
 * scene, so stop has to take it out before the scene goes.
 */
#include "src/app/BattleScene.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/XmlFile.h"
#include "src/app/ScriptedBattle.h"
#include "src/data/DataCenter.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightDigest.h"
#include "src/fight/FightModel.h"
#include "src/fight/MapTransforms.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/obj/AgentObject.h"
#include "src/game/controller/GameController.h"
#include "src/world/GameObject.h"
#include "wren/base/Director.h"
#include "wren/nodes/DrawNode.h"
#include "wren/platform/FileUtils.h"

namespace {

// Battle time per tick in milliseconds. step casts it to a whole number for the battle while
// update subtracts it as a float, so a fraction here would make the two clocks drift apart.
constexpr float kTickMs = 60.0f;
// The longest the sample battle runs: three minutes of battle.
constexpr size_t kLongestTicks = 3000;

// The sample base: the town hall in the middle, its defences, stores and camp round it,
// a moat before the south wall and a trap.
const std::vector<ScriptedBattle::Placement>& sampleBase() {
    static const std::vector<ScriptedBattle::Placement> base = {
        {"TownHall", 18, 18},    {"Tower", 11, 12},       {"Cannon", 26, 13},  {"CrystalStorage", 11, 24},
        {"WorkerHut", 27, 25},   {"MilitaryCamp", 17, 7}, {"Moat", 16, 30, 1}, {"Moat", 17, 30, 1},
        {"Moat", 18, 30, 1},     {"Moat", 19, 30, 1},     {"Moat", 20, 30, 1}, {"Moat", 21, 30, 1},
        {"Wall", 16, 32},        {"Wall", 17, 32},        {"Wall", 20, 32},    {"Wall", 21, 32},
        {"OilTrap", 30, 20},
    };
    return base;
}

// Walkers from both sides first, then the flyer, the healer behind the first walkers and
// the archers.
const std::vector<ScriptedBattle::Drop>& sampleDrops() {
    static const std::vector<ScriptedBattle::Drop> drops = {
        {60, "Infantry", 3, 20},  {120, "Infantry", 3, 22}, {180, "Infantry", 36, 18}, {240, "Griffin", 20, 37},
        {300, "Oracle", 2, 21},   {420, "Infantry", 36, 20}, {600, "Archers", 20, 2},  {660, "Archers", 22, 2},
    };
    return drops;
}

// Scales channels of 0 to 255 down to 0 to 1, so 255 becomes 1.0; the result is opaque.
wren::Color4F colourOf(const BattleScene::Rgb& c) {
    return wren::Color4F(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 1.0f);
}

// Death is tested before the kind, so a ruin looks the same whatever stood there. Kind 6 covers
// more than moats, which is why the class key decides there.
BattleScene::Rgb buildingColour(const AgentObject& agent) {
    if (agent.dead) return BattleScene::kDestroyed;
    switch (agent.kind) {
    case 4: return BattleScene::kTownHall;
    case 2: return BattleScene::kDefence;
    case 3: return BattleScene::kStore;
    case 6: return agent.classKey() == kestrel::HashString("Moat").id() ? BattleScene::kMoat : BattleScene::kOther;
    default: return BattleScene::kOther;
    }
}

}  // namespace

BattleScene::BattleScene() = default;

// Covers a scene destroyed without onExit; after an earlier stop, or an initBattle that failed
// before making the battle, the call does nothing.
BattleScene::~BattleScene() { stop(); }

// Only a fully set up scene reaches the autorelease pool. A failed one is still owned here alone
// and is deleted directly.
BattleScene* BattleScene::create(bool fixedStep) {
    auto* scene = new BattleScene();
    if (!scene->initBattle(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// A file that parses but yields no records counts as a failure too, since the battle looks up its
// objects there.
bool BattleScene::loadTables(DataCenter& data) {
    kestrel::XmlFile tables;
    if (!tables.load(kTables)) return false;
    data.loadSources(tables.document().document_element());
    return data.recordCount() > 0;
}

std::unique_ptr<ScriptedBattle> BattleScene::makeBattle(const DataCenter& data) {
    // The moat spells read their table from the sample's moat record.
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    // The moat spells and their state live in shared instances, so they are loaded and reset for
    // each battle; otherwise a second battle in the same process would begin with what the first
    // one left. The record lookup below keeps a bare pointer to the data, which must outlive the
    // battle's use of it.
    moats.load(data.data(kestrel::HashString("Moat").id()));
    moats.resetTimers();
    GameController::instance().setMoatSpellState(0);
    const DataCenter* records = &data;
    return std::make_unique<ScriptedBattle>(
        [records](const std::string& name) { return records->data(kestrel::HashString(name).id()); }, sampleBase(),
        sampleDrops(), kLongestTicks);
}

// Takes the smaller of the two scales so that the whole diamond fits: a frame of 1136 by 640
// allows 43.7 pixels a unit across but 33.7 down, and 33.7 is used. The scene's origin lands in
// the middle of the frame.
wren::Vec2 BattleScene::pixelOf(float cellX, float cellY, float frameWidth, float frameHeight) {
    // The grid's diamond is 24 scene units wide and 17 high: a margin of a unit round it.
    const float unit = std::min(frameWidth / 26.0f, frameHeight / 19.0f);
    // Callers count from the grid's edge, so the ground's corners 0 and 40 go into the conversion
    // as -0.5 and 39.5.
    const kestrel::Vector2F scene = cellToScene(cellX - 0.5f, cellY - 0.5f);
    return wren::Vec2(frameWidth / 2.0f + scene.x * unit, frameHeight / 2.0f + scene.y * unit);
}

bool BattleScene::initBattle(bool fixedStep) {
    if (!Scene::init()) return false;
    fixedStep_ = fixedStep;
    data_ = new DataCenter();
    if (!loadTables(*data_)) return false;
    marks_ = wren::DrawNode::create();
    if (!marks_) return false;
    addChild(marks_);

    const std::string path = wren::FileUtils::getInstance()->getWritablePath() + kDigestFile;
    // Each run starts the file afresh. If it cannot be opened the battle still runs and the digest
    // writes have no effect.
    digests_.open(path, std::ios::out | std::ios::trunc);
    battle_ = makeBattle(*data_);
    // Set before start so that no tick's end can be missed. The buffer holds 16 hex digits, the
    // line break and the closing zero, 18 of its 24 bytes.
    FightModel::instance().setTickEndHook([this] {
        char line[24];
        std::snprintf(line, sizeof line, "%016" PRIx64 "\n", fightDigest());
        // Flushed line by line, so the digests of finished ticks are in the file even if the
        // program ends abruptly.
        digests_ << line << std::flush;
    });
    battle_->start();
    drawMarks();
    scheduleUpdate();
    return true;
}

void BattleScene::update(float dt) {
    if (!battle_) return;
    // One tick per frame whatever time has passed, which makes the state after a given number of
    // frames independent of the machine's speed.
    if (fixedStep_) {
        step();
        return;
    }
    pendingMs_ += dt * 1000.0f;
    // The remainder carries over: a frame of 100 ms runs one tick and keeps 40, and a second such
    // frame makes 140, runs two and keeps 20.
    while (pendingMs_ >= kTickMs) {
        pendingMs_ -= kTickMs;
        step();
    }
}

// Once the battle is over it is no longer ticked, but its last state goes on being drawn.
void BattleScene::step() {
    if (!battle_->over()) battle_->tick(static_cast<uint64_t>(kTickMs));
    drawMarks();
}

void BattleScene::drawMarks() {
    marks_->clear();
    const wren::Size win = wren::Director::getInstance()->getWinSize();
    const auto at = [&win](float x, float y) { return pixelOf(x, y, win.width, win.height); };
    // The corners are converted one by one because a rectangle of cells becomes a slanted shape on
    // screen.
    const auto quad = [&](float x0, float y0, float x1, float y1, const Rgb& colour) {
        const wren::Vec2 corners[4] = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
        marks_->drawPolygon(corners, 4, colourOf(colour), 0.0f, wren::Color4F(0, 0, 0, 0));
    };
    quad(0.0f, 0.0f, 40.0f, 40.0f, kGround);
    if (!battle_) return;
    // Buildings first, then units over them; an object that left the battle is not drawn.
    const auto building = [&](int32_t x, int32_t y, int32_t width, int32_t height, const Rgb& colour) {
        // The inset of 0.1 on each side leaves a gap of 0.2 cells between neighbours, so a row of
        // walls shows as separate pieces.
        quad(float(x) + 0.1f, float(y) + 0.1f, float(x + width) - 0.1f, float(y + height) - 0.1f, colour);
    };
    for (const auto& object : battle_->objects()) {
        const AgentObject* agent = object->agent();
        if (!agent) {
            // A destroyed building let its agent go; its ruin stays on its cells.
            if (object->getStatus() != STATUS_DESTROYED || object->getClassType() == OBJC_SOLDIER) continue;
            int32_t x = 0;
            int32_t y = 0;
            object->originCell(x, y);
            building(x, y, object->size(), object->size(), kDestroyed);
            continue;
        }
        if (agent->kind == 1) continue;
        building(agent->cell.x, agent->cell.y, agent->footprint.width, agent->footprint.height, buildingColour(*agent));
    }
    for (const auto& object : battle_->objects()) {
        const AgentObject* agent = object->agent();
        if (!agent || agent->kind != 1 || agent->dead) continue;
        const XPoint<float>& p = agent->position;
        const bool healer = agent->classKey() == kestrel::HashString("Oracle").id();
        // Position is the middle of the unit's mark, 0.7 cells wide, unlike a building's cell,
        // which is its corner.
        quad(p.x - 0.35f, p.y - 0.35f, p.x + 0.35f, p.y + 0.35f, healer ? kHealer : kAttacker);
    }
}

void BattleScene::onExit() {
    Scene::onExit();
    stop();
}

// The battle pointer doubles as the running flag, so further calls return at once. The hook goes
// first because it writes to the digest file closed below.
void BattleScene::stop() {
    if (!battle_) return;
    FightModel::instance().setTickEndHook(nullptr);
    battle_.reset();
    digests_.close();
}
