#include "src/scenes/battle/BattleScene.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/XmlFile.h"
#include "src/app/Program.h"
#include "src/data/DataCenter.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightConfig.h"
#include "src/fight/FightDigest.h"
#include "src/fight/FightModel.h"
#include "src/fight/MoatSpellConfig.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/bullets/BulletBase.h"
#include "src/game/controller/GameController.h"
#include "src/scenes/battle/ScriptedBattle.h"
#include "src/world/objects/GameObject.h"
#include "wren/base/Director.h"
#include "wren/nodes/DrawNode.h"
#include "wren/platform/FileUtils.h"

namespace {

constexpr float kTickMs = 60.0f;
// The longest the sample battle runs: three minutes of battle.
constexpr size_t kLongestTicks = 3000;

// The sample base: the town hall in the middle, the defences round it (two hitting
// directly, one of each bullet kind), stores and camp, a long moat row before the south
// and a trap of each kind where the attackers come.
const std::vector<ScriptedBattle::Placement>& sampleBase() {
    static const std::vector<ScriptedBattle::Placement> base = [] {
        std::vector<ScriptedBattle::Placement> placed = {
            {"TownHall", 18, 18},     {"Tower", 11, 12},          {"Cannon", 26, 13},      {"ArrowTower", 24, 20},
            {"Mortar", 8, 17},        {"ChainTower", 24, 8},      {"LaserTower", 30, 27},  {"CrystalStorage", 11, 24},
            {"WorkerHut", 27, 25},    {"MilitaryCamp", 17, 7},    {"ExplosiveElf", 6, 20}, {"OilTrap", 30, 19},
            {"TransferMatrix", 33, 19}, {"LightPillar", 20, 33}, {"MagicMissile", 21, 34},
        };
        for (int32_t x = 12; x <= 27; ++x) placed.push_back({"Moat", x, 30, 2});
        return placed;
    }();
    return base;
}

// Walkers from three sides, two of them over the moat, then the flyer with its chain
// shots over the sky traps, the healer behind the first walkers and the archers; a fire
// ball on the town hall, the defender's strengthen round the tower, and a heal and a
// berserk cast together (they end on the same tick).
const std::vector<ScriptedBattle::Drop>& sampleDrops() {
    static const std::vector<ScriptedBattle::Drop> drops = {
        {60, "Infantry", 3, 20},          {120, "Infantry", 3, 22},       {180, "Infantry", 36, 18},
        {240, "Griffin", 20, 37},         {300, "Oracle", 2, 21},          {420, "Infantry", 36, 20},
        {480, "Infantry", 19, 36},        {540, "Infantry", 20, 36},       {600, "Archers", 20, 2},
        {660, "Archers", 22, 2},          {900, "FireBallSpell", 20, 20},  {1200, "StrengthenSpell", 12, 13, 0, 2},
        {1500, "HealingSpell", 5, 20},    {1500, "BerserkSpell", 5, 21},
    };
    return drops;
}

// The defender taps the first walker as it lands, in reach of the mortar, and sets
// the moats burning as the southern walkers reach them.
const std::vector<ScriptedBattle::Order>& sampleOrders() {
    static const std::vector<ScriptedBattle::Order> orders = {
        {180, ScriptedBattle::Order::kTap, 3.5f, 20.5f},
        {1800, ScriptedBattle::Order::kBurnMoats},
    };
    return orders;
}

wren::Color4F colourOf(const BattleScene::Rgb& c) {
    return wren::Color4F(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 1.0f);
}

BattleScene::Rgb buildingColour(const AgentObject& agent) {
    if (agent.dead) return BattleScene::kDestroyed;
    switch (agent.kind) {
    case 4: return BattleScene::kTownHall;
    case 2: return BattleScene::kDefence;
    case 3: return BattleScene::kStore;
    case 6: return agent.classKey() == kestrel::HashString("Moat").id() ? BattleScene::kMoat : BattleScene::kTrap;
    default: return BattleScene::kOther;
    }
}

}  // namespace

BattleScene::BattleScene() = default;

BattleScene::~BattleScene() { stop(); }

BattleScene* BattleScene::create(bool fixedStep) {
    auto* scene = new BattleScene();
    if (!scene->initBattle(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool BattleScene::loadTables(DataCenter& data) {
    kestrel::XmlFile tables;
    if (!tables.load(kTables)) return false;
    data.loadSources(tables.document().document_element());
    return data.recordCount() > 0;
}

std::unique_ptr<ScriptedBattle> BattleScene::makeBattle(const DataCenter& data) {
    // The moat spells read their table from the sample's moat record.
    MoatSpellConfig& moats = MoatSpellConfig::instance();
    moats.load(data.data(kestrel::HashString("Moat").id()));
    moats.resetTimers();
    GameController::instance().setMoatSpellState(0);
    const DataCenter* records = &data;
    return std::make_unique<ScriptedBattle>(
        [records](const std::string& name) { return records->data(kestrel::HashString(name).id()); }, sampleBase(),
        sampleDrops(), kLongestTicks, sampleOrders());
}

float BattleScene::pixelsPerUnit(float frameWidth, float frameHeight) {
    // The grid's diamond is 24 scene units wide and 17 high: a margin of a unit round it.
    return std::min(frameWidth / 26.0f, frameHeight / 19.0f);
}

wren::Vec2 BattleScene::pixelOf(float cellX, float cellY, float frameWidth, float frameHeight) {
    const float unit = pixelsPerUnit(frameWidth, frameHeight);
    const kestrel::Vector2F scene = cellToScene(cellX - 0.5f, cellY - 0.5f);
    return wren::Vec2(frameWidth / 2.0f + scene.x * unit, frameHeight / 2.0f + scene.y * unit);
}

bool BattleScene::initBattle(bool fixedStep) {
    if (!Scene::init()) return false;
    fixedStep_ = fixedStep;
    data_ = new DataCenter();
    if (!loadTables(*data_)) return false;
    // The shots' table is the process's, read at its first use: read it from this
    // scene's data too, so that the battle does not take whatever an earlier user of
    // the process left there.
    if (!FightConfig::instance().load(FightConfig::kFile)) return false;
    marks_ = wren::DrawNode::create();
    if (!marks_) return false;
    addChild(marks_);

    const std::string path = wren::FileUtils::getInstance()->getWritablePath() + kDigestFile;
    digests_.open(path, std::ios::out | std::ios::trunc);
    battle_ = makeBattle(*data_);
    FightModel::instance().setTickEndHook([this] {
        lastDigest_ = fightDigest();
        ++ticks_;
        char line[24];
        std::snprintf(line, sizeof line, "%016" PRIx64 "\n", lastDigest_);
        digests_ << line << std::flush;
    });
    battle_->start();
    drawMarks();
    scheduleUpdate();
    return true;
}

void BattleScene::update(float dt) {
    if (!battle_) return;
    if (fixedStep_) {
        step();
        return;
    }
    pendingMs_ += dt * 1000.0f;
    while (pendingMs_ >= kTickMs) {
        pendingMs_ -= kTickMs;
        step();
    }
}

void BattleScene::step() {
    if (!battle_->over()) battle_->tick(static_cast<uint64_t>(kTickMs));
    // The end once on standard output, so that builds and machines can be compared, and
    // the program ends with the battle: a headless run needs no frame count to stop.
    if (battle_->over() && !endTold_) {
        endTold_ = true;
        std::printf("battle over after %zu ticks, final digest %016" PRIx64 "\n", ticks_, lastDigest_);
        std::fflush(stdout);
        Program::requestStop();
    }
    drawMarks();
}

void BattleScene::drawMarks() {
    marks_->clear();
    const wren::Size win = wren::Director::getInstance()->getWinSize();
    const auto at = [&win](float x, float y) { return pixelOf(x, y, win.width, win.height); };
    const auto quad = [&](float x0, float y0, float x1, float y1, const Rgb& colour) {
        const wren::Vec2 corners[4] = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
        marks_->drawPolygon(corners, 4, colourOf(colour), 0.0f, wren::Color4F(0, 0, 0, 0));
    };
    quad(0.0f, 0.0f, 40.0f, 40.0f, kGround);
    if (!battle_) return;
    // Buildings first, then units over them; an object that left the battle is not drawn.
    const auto building = [&](int32_t x, int32_t y, int32_t width, int32_t height, const Rgb& colour) {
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
        quad(p.x - 0.35f, p.y - 0.35f, p.x + 0.35f, p.y + 0.35f, healer ? kHealer : kAttacker);
    }
    // The shots in flight last, at their points.
    for (const auto& bullet : FightModel::instance().bullets().bullets()) {
        if (!bullet || bullet->finished) continue;
        const XPoint<float> p = bulletMark(*bullet);
        quad(p.x - kBulletHalf, p.y - kBulletHalf, p.x + kBulletHalf, p.y + kBulletHalf, kBullet);
    }
}

XPoint<float> BattleScene::bulletMark(const BulletBase& bullet) { return bullet.point; }

void BattleScene::onExit() {
    Scene::onExit();
    stop();
}

void BattleScene::stop() {
    if (!battle_) return;
    FightModel::instance().setTickEndHook(nullptr);
    battle_.reset();
    digests_.close();
}
