#include "src/fight/obj/bullets/LaserBullet.h"

#include <cmath>
#include <vector>

#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/agents/AgentObject.h"

LaserBullet::LaserBullet(AgentObject* shooter, AgentObject* target, const BulletData& record)
    : BulletBase(shooter, target, record), length(value2 * MapGrid::instance().cellSize()) {}

void LaserBullet::update(float dt) {
    const XPoint<float> step{velocity.x * dt, velocity.y * dt};
    length -= std::sqrt(step.x * step.x + step.y * step.y);
    const XPoint<float> old = point;
    point = {point.x + step.x, point.y + step.y};
    const float reachSq = reach * reach;
    // Hit when the sweep passed it this tick and it is within reach of the new point;
    // the tests in order of how many enemies each turns away. The few hit are gathered
    // first and struck in list order, each held for its call: a death may reach the
    // scripts, which may change the list.
    std::vector<kestrel::ref_ptr<AgentObject>> hit;
    for (const auto& agent : enemies()) {
        if (!agent) continue;
        const XPoint<float>& p = agent->position;
        if (!((p.x - old.x) * velocity.x + (p.y - old.y) * velocity.y >= 0.0f)) continue;
        if (!((p.x - point.x) * velocity.x + (p.y - point.y) * velocity.y <= 0.0f)) continue;
        const float dx = point.x - p.x;
        const float dy = point.y - p.y;
        if (dx * dx + dy * dy <= reachSq) hit.push_back(agent);
    }
    for (const auto& agent : hit) agent->takeDamage(nullptr, damage);
    // A sweep that does not move (a trajectory without a velocity) would never end on
    // its own: without an effect to end it, it ends by its flight time.
    const bool still = !(step.x != 0.0f || step.y != 0.0f);
    if (!effectBound()) flightTime -= dt;
    if (!(length > 0.0f) || (still && !effectBound() && flightTime <= 0.0f)) finish();
}
