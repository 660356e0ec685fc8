#pragma once

#include <cstdint>
#include <fstream>
#include <memory>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/grid/XPoint.h"
#include "wren/math/Vec2.h"
#include "wren/nodes/Scene.h"

namespace wren {
class DrawNode;
}

class BulletBase;
class DataCenter;
class ScriptedBattle;

// The sample battle run headless: the mixed base of datafiles/battle/ (towers of each
// kind, traps, a moat) attacked by walkers, a flyer, the healer and archers and four
// spells dropped at set times, with a tap on a walker and the moats set burning, one
// fight tick (60 ms of the battle) a frame, drawn as marks on the isometric grid: the
// ground, each building's footprint in the colour of its kind (dark once destroyed),
// each unit and each shot in flight. After every tick the battle's digest is written as
// a line of the file kDigestFile in the writable folder, so that runs can be compared.
//
// In fixed-step mode every frame is one tick; otherwise a tick follows every 60 ms.
class BattleScene : public wren::Scene {
public:
    static constexpr const char* kTables = "datafiles/battle/tables.xml";
    static constexpr const char* kDigestFile = "battle-digests.txt";

    struct Rgb {
        uint8_t r, g, b;
    };
    static constexpr Rgb kGround{70, 110, 60};
    static constexpr Rgb kTownHall{60, 90, 200};
    static constexpr Rgb kDefence{200, 60, 50};
    static constexpr Rgb kStore{210, 180, 60};
    static constexpr Rgb kOther{150, 150, 150};
    static constexpr Rgb kMoat{40, 110, 170};
    static constexpr Rgb kDestroyed{35, 30, 30};
    static constexpr Rgb kAttacker{250, 150, 40};
    static constexpr Rgb kHealer{120, 240, 140};
    static constexpr Rgb kTrap{150, 90, 200};
    static constexpr Rgb kBullet{255, 255, 255};
    // Half the side of a shot's mark, in cells.
    static constexpr float kBulletHalf = 0.3f;

    // Null when the sample's tables cannot be read.
    static BattleScene* create(bool fixedStep);

    // The sample's tables from the bundle into `data`; false when they do not load.
    static bool loadTables(DataCenter& data);
    // The sample battle over the records of `data` (which must outlive it).
    static std::unique_ptr<ScriptedBattle> makeBattle(const DataCenter& data);
    // Where a point of the battle grid (cell coordinates) is drawn, in pixels of a frame
    // of that size (y up).
    static wren::Vec2 pixelOf(float cellX, float cellY, float frameWidth, float frameHeight);
    // The pixels a scene unit spans in a frame of that size.
    static float pixelsPerUnit(float frameWidth, float frameHeight);
    // Where a shot's mark is drawn (cell coordinates): its point.
    static XPoint<float> bulletMark(const BulletBase& bullet);

    ~BattleScene() override;
    void onExit() override;
    void update(float dt) override;

protected:
    BattleScene();
    bool initBattle(bool fixedStep);

private:
    void step();
    void drawMarks();
    void stop();

    bool fixedStep_ = false;
    float pendingMs_ = 0.0f;
    wren::DrawNode* marks_ = nullptr;
    kestrel::ref_ptr<DataCenter> data_;
    std::unique_ptr<ScriptedBattle> battle_;
    std::ofstream digests_;
    uint64_t lastDigest_ = 0;
    size_t ticks_ = 0;
    bool endTold_ = false;
};
