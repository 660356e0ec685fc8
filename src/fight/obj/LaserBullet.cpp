#include "src/fight/obj/LaserBullet.h"

#include <cmath>

#include "src/fight/AgentRegistry.h"
#include "src/fight/MapGrid.h"
#include "src/fight/obj/AgentObject.h"

LaserBullet::LaserBullet(AgentObject* shooter, AgentObject* target, const BulletData& record)
    : BulletBase(shooter, target, record), length(value2 * MapGrid::instance().cellSize()) {}

void LaserBullet::update(float dt) {
    const XPoint<float> step{velocity.x * dt, velocity.y * dt};
    length -= std::sqrt(step.x * step.x + step.y * step.y);
    const XPoint<float> old = point;
    point = {point.x + step.x, point.y + step.y};
    const float reachSq = reach * reach;
    enemies().forEach([&](AgentObject* agent) {
        const XPoint<float>& p = agent->position;
        const bool passedOld = (p.x - old.x) * velocity.x + (p.y - old.y) * velocity.y >= 0.0f;
        const bool beforeNew = (p.x - point.x) * velocity.x + (p.y - point.y) * velocity.y <= 0.0f;
        const float dx = point.x - p.x;
        const float dy = point.y - p.y;
        if (passedOld && beforeNew && dx * dx + dy * dy <= reachSq) agent->takeDamage(nullptr, damage);
    });
    // A sweep that does not move (a trajectory without a velocity) would never end on
    // its own: without an effect to end it, it ends by its flight time.
    const bool still = !(step.x != 0.0f || step.y != 0.0f);
    if (!effectBound()) flightTime -= dt;
    if (!(length > 0.0f) || (still && !effectBound() && flightTime <= 0.0f)) finish();
}
