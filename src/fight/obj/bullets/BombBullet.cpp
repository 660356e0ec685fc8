/*
 * Bursts at the bullet's point, dealing the full damage to each agent it may hit within the blast
 * radius, however far from the centre, and then finishes the bullet.
 */
#include "src/fight/obj/bullets/BombBullet.h"

#include "src/data/DataKeys.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/SoldierBase.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"

BombBullet::BombBullet(AgentObject* shooter, AgentObject* target, const BulletData& record)
    : BulletBase(shooter, target, record), blastRadius(value1 * MapGrid::instance().cellSize()) {}

void BombBullet::hit() {
    const float reachSq = blastRadius * blastRadius;
    const bool everyone = shooterClass == DataKeys::ForGod;
    enemies().forEach([&](AgentObject* agent) {
        // Squares are compared, and an agent exactly at the edge is hit.
        if (agent->dead || footprintDistanceSq(point, *agent) > reachSq) return;
        if (!everyone) {
            if (agent->side == side) return;
            // Type 3 hits every kind; any other type hits only units of that soldier type, so
            // buildings are spared.
            if (attackTargetType != 3 && (agent->kind != 1 || soldierTypeOf(agent) != attackTargetType)) return;
        }
        agent->takeDamage(nullptr, damage);
    });
    if (shooterClass == DataKeys::Catapult) {
        if (CameraController* camera = GameController::instance().cameraController()) camera->onShakeStart();
    }
    finish();
}
