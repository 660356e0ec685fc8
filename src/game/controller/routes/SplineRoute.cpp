/*
 * Carries one air-ship route from its drawing to the ship's exit. addPoint lays the spline and its
 * dashes; startPreview opens troop input, and each boarded unit is stored with the flight time at
 * which it drops. commit closes input and splits off the guild army; update then launches the ship
 * after its delay, moves it through step_ and hands due drops to the listener. elapsed_ is the
 * time base for both boarding and dropping. A guild army boarded in the preview must go through
 * mergeGuildTroops before commit or record, or it is left out.
 */
#include "src/game/controller/routes/SplineRoute.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/SplineNode.h"
#include "Kestrel/src/scene/StreakNode.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"

namespace {

constexpr char kTag[] = "kestrel";
constexpr int32_t kGrid = 40;
constexpr int32_t kDashLayer = 6;

// Null when the race has no data, so callers have to cope with a missing record.
const IDatabaseObject* raceRecord(uint32_t race, uint32_t id) {
    const DataCenter* data = GameWorld::instance().raceDateCenter(static_cast<int32_t>(race));
    return data ? data->data(id) : nullptr;
}

int32_t classOf(const IDatabaseObject* record) {
    return record ? DataCenter::classIndexOf(record->value({DataKeys::Class, 0}).asString()) : -1;
}

bool flies(const IDatabaseObject* record) { return record::toInt(record, DataKeys::SoldierType, 0) == 1; }

// A point of the map plane (half a unit per cell) on the scene.
kestrel::Vector2F mapToScene(float x, float y) {
    kestrel::Vector2F p(x, y);
    mapToSceneMatrix().transformVector2D(p);
    return p;
}

// 0 stands for no building, also when there is no building centre at all.
uint32_t buildingAt(const Coord& cell) {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    return buildings ? buildings->cellObjectId(cell.x, cell.y) : 0;
}

TroopCenter* troopCenter() { return GameWorld::instance().troopCenter(); }

// The eight directions of a turn toward (dx, dy).
int32_t facing(float dx, float dy) {
    double a = std::atan2(double(dy), double(dx)) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    if (a <= 30) return 2;
    if (a <= 60) return 1;
    if (a <= 120) return 8;
    if (a <= 150) return 7;
    if (a <= 210) return 6;
    if (a <= 240) return 5;
    if (a <= 300) return 4;
    if (a <= 330) return 3;
    return 2;
}

// A vector of almost no length is left as it is, which avoids dividing by a length near zero.
void normalise(kestrel::Vector2F& v) {
    if (std::fabs(v.x * v.x + v.y * v.y) > 1e-7f) v.normalize();
}

}  // namespace

SplineRoute::SplineRoute(RouteController* owner, kestrel::SplineNode* spline, uint32_t serial)
    : owner_(owner), spline_(spline), serial_(serial) {}

SplineRoute::~SplineRoute() = default;

// May be called again: the node is made once, while texture, layer and region are set anew and the
// node is attached only if it is not under the root yet.
void SplineRoute::initDashes(kestrel::ITextureSurface* texture, const float region[4]) {
    std::copy(region, region + 4, region_);
    if (!dashes_) {
        kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
        kestrel::ref_ptr<kestrel::Node2D> node =
            scene ? scene->createNode2D("route_dashes_" + std::to_string(serial_), "scene2d.streaknode") : nullptr;
        dashes_ = dynamic_cast<kestrel::StreakNode*>(node.get());
        // Headless, the dashes are kept without a scene to draw them.
        if (!dashes_) dashes_ = new kestrel::StreakNode();
    }
    dashes_->setLayer(kDashLayer);
    dashes_->setTexture(texture);
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    kestrel::Node2D* root = scene ? scene->rootNode() : nullptr;
    if (root && dashes_->getParent() != root) root->addChild(dashes_.get());
}

// Sets the length limit addPoint works to. Without a driving distance for this level the limit is
// 15 * 0.35 = 5.25 scene units.
void SplineRoute::setAirShip(uint32_t race, uint32_t level) {
    race_ = race;
    shipLevel_ = level;
    float longest = 15.0f;
    const IDatabaseObject* ship = raceRecord(race, DataKeys::AirShip);
    if (ship && record::has(ship, DataKeys::DrivingDistance, static_cast<int32_t>(level))) {
        longest = static_cast<float>(record::toInt(ship, DataKeys::DrivingDistance, static_cast<int32_t>(level)));
    }
    maxLength_ = longest * 0.35f;
}

void SplineRoute::setVisible(bool visible) {
    if (spline_) spline_->setVisible(visible);
}

int32_t SplineRoute::pointCount() const { return spline_ ? spline_->vertexNum() : 0; }

// An index outside the spline gives a default vector instead of an error.
kestrel::Vector2F SplineRoute::pointAt(int32_t i) const {
    if (!spline_ || i < 0 || i >= spline_->vertexNum()) return kestrel::Vector2F();
    const kestrel::Vector2F* v = spline_->vertex(i);
    return v ? *v : kestrel::Vector2F();
}

float SplineRoute::length() const { return spline_ ? spline_->distance() : 0.0f; }

// Returns the share of the allowed length used before this point was added, so 1 or more means the
// route was already full. Points off the 40 by 40 grid, or not finite, change nothing.
float SplineRoute::addPoint(const kestrel::Vector2F& p) {
    const float measured = length();
    const float ratio = measured / maxLength_;
    if (ratio >= 1.0f || !spline_ || !std::isfinite(p.x) || !std::isfinite(p.y)) return ratio;
    const Coord cell = GameObject::cellUnder(p);
    if (cell.x < 0 || cell.x >= kGrid || cell.y < 0 || cell.y >= kGrid) return ratio;
    // A route may start only where the 3 by 3 cells around its first point hold no building. Later
    // points are not tested for buildings.
    if (pointCount() == 0) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            for (int32_t dy = -1; dy <= 1; ++dy) {
                if (buildingAt({cell.x + dx, cell.y + dy, true}) != 0) {
                    kestrel::Logger::instance()->warn(kTag, "the cell is not empty while drawing.");
                    return ratio;
                }
            }
        }
        spline_->addVertex(p);
        return ratio;
    }
    const kestrel::Vector2F last = lastPoint();
    const kestrel::Vector2F delta(p.x - last.x, p.y - last.y);
    const float d2 = delta.x * delta.x + delta.y * delta.y;
    if (d2 > 1.5f) {
        // Steps short enough that each lands in the branch below.
        kestrel::Vector2F q = last;
        // Each step covers 0.2 / distance: for a point 2 units away d2 is 4, f is 0.05 and a step
        // is 0.1 long. Every call measures from the vertex last stored, so vertices appear as q
        // moves far enough from it.
        const float f = 0.2f / d2;
        do {
            q = kestrel::Vector2F(q.x + delta.x * f, q.y + delta.y * f);
            addPoint(q);
        } while ((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) >= 0.4f);
        // The nested calls have already reported the length to the listener.
        return ratio;
    }
    if (d2 > 0.4f) {
        float estimate = measured;
        // t is a fraction of delta but is bounded by the squared distance. With d2 = 1.0, vertices
        // go at 0.4 and 0.8 of the way; p itself is not stored, and the next point is measured
        // from the last vertex. A point with d2 up to 0.4 adds nothing, which thins out dense
        // touch input.
        for (float t = 0.4f; t < d2; t += 0.4f) {
            // The estimate grows by 0.4 a vertex in place of measuring the spline again, and ends
            // the loop once the limit is reached.
            if (estimate >= maxLength_) break;
            const kestrel::Vector2F s(last.x + delta.x * t, last.y + delta.y * t);
            spline_->addVertex(s);
            addDash(s, delta);
            estimate += 0.4f;
        }
    }
    if (listener_) listener_->onRouteLength(length(), maxLength_);
    return ratio;
}

void SplineRoute::addDash(const kestrel::Vector2F& s, const kestrel::Vector2F& delta) {
    if (!dashes_) return;
    kestrel::Vector2F n = delta;
    normalise(n);
    // n turned a quarter to the left; cos 90 degrees as single precision gives it.
    const float c = -4.371139e-08f;
    const kestrel::Vector2F perp((n.x * c - n.y) * 0.2f, (n.x + n.y * c) * 0.2f);
    const kestrel::Vector2F back(s.x - delta.x * 0.16f, s.y - delta.y * 0.16f);
    const kestrel::Vector2F front(s.x + delta.x * 0.16f, s.y + delta.y * 0.16f);
    const float l = region_[0], t = region_[1], r = region_[2], b = region_[3];
    const kestrel::Vector2F points[6] = {
        {back.x - perp.x, back.y - perp.y},   {back.x + perp.x, back.y + perp.y},
        {front.x + perp.x, front.y + perp.y}, {back.x - perp.x, back.y - perp.y},
        {front.x - perp.x, front.y - perp.y}, {front.x + perp.x, front.y + perp.y},
    };
    const kestrel::Vector2F uvs[6] = {{l, t}, {l, b}, {r, b}, {l, t}, {r, t}, {r, b}};
    // Writing at the current vertex count appends to the dashes already laid.
    for (int i = 0; i < 6; ++i) dashes_->setVertex(dashes_->vertexNum(), points[i], uvs[i]);
}

// Units of one type and level share an entry. Two boarded at 1200 and 1500 ms give dropTimes
// {1200, 1500}; update relies on this rising order, because it looks only at the next time of each
// entry.
void SplineRoute::recordTime(std::vector<army_t>& list, uint32_t type, uint32_t level) {
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const army_t& a) { return a.type == type && a.level == level; });
    army_t* entry = nullptr;
    if (found != list.end()) {
        entry = &*found;
    } else {
        list.emplace_back();
        entry = &list.back();
        entry->type = type;
        entry->level = level;
    }
    entry->dropTimes.push_back(static_cast<uint32_t>(elapsed_));
}

// Works only between startPreview and commit. The time counts as recorded even when previewFigure
// shows nothing, as for a type that is not a soldier.
bool SplineRoute::setTroop(uint32_t type, uint32_t level, int32_t tag) {
    if (!troopInput_) return false;
    recordTime(troops_, type, level);
    previewFigure(type, level, tag, false);
    return true;
}

// Kept in a list of its own until mergeGuildTroops. The marker entry has to be recorded first,
// because commit takes the start time from the first guild entry and counts units from the second
// on.
bool SplineRoute::setGuildTroop(uint32_t type, uint32_t level, int32_t tag) {
    if (!troopInput_) return false;
    recordTime(guildTroops_, type, level);
    if (!isGuildMarker(type)) previewFigure(type, level, tag, true);
    return true;
}

// Moves a drop that would land on a building to its outline, a different place each time, so that
// units do not pile up on one spot. Over open ground the point comes back unchanged.
kestrel::Vector2F SplineRoute::outlinePoint(const kestrel::Vector2F& point) {
    Coord cell = GameObject::cellUnder(point);
    const uint32_t id = buildingAt(cell);
    // The outline and cursor are kept while drops stay over the same building and rebuilt when the
    // building changes.
    if (id != buildingUnderDrop_) {
        buildingUnderDrop_ = id;
        outlineCursor_ = 0;
        outline_.clear();
        const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
        GameObject* building = id && buildings ? buildings->buildingById(id) : nullptr;
        if (building) {
            int32_t x0 = 0, y0 = 0;
            building->originCell(x0, y0);
            const int32_t s = building->size();
            for (int32_t j = 0; j < s; ++j) {
                // Cells are half a unit apart, so -0.25 moves from a cell's middle to its edge.
                // Each j adds two points on each of two edges, eight in all for a building of size
                // 2.
                const kestrel::Vector2F a = mapToScene((x0 + j) * 0.5f - 0.25f, y0 * 0.5f - 0.25f);
                // The left edge at the middle of row j.
                const kestrel::Vector2F c = mapToScene(x0 * 0.5f - 0.25f, (y0 + j) * 0.5f);
                outline_.push_back(a);
                outline_.emplace_back(a.x + 0.2f, a.y);
                outline_.push_back(c);
                outline_.emplace_back(c.x, c.y + 0.2f);
            }
        }
    }
    if (id == 0 || outline_.empty()) return point;
    // The cursor may equal the size, which reads as 0. With four points it runs 0, 1, 2, 3, 4 and
    // then 1, so the places used are 0, 1, 2, 3, 0, 1.
    const kestrel::Vector2F at = outline_[outlineCursor_ < outline_.size() ? outlineCursor_ : 0];
    outlineCursor_ += 1;
    if (outlineCursor_ > outline_.size()) outlineCursor_ -= outline_.size();
    return at;
}

// Shows a boarded soldier under the ship, turned toward what it would attack. It is display only:
// the drop itself is already in the troop lists, so leaving early for lack of a ship or record
// loses nothing.
void SplineRoute::previewFigure(uint32_t type, uint32_t level, int32_t tag, bool guild) {
    const IDatabaseObject* record = raceRecord(race_, type);
    if (classOf(record) != OBJC_SOLDIER || !airShip_ || !troopCenter()) return;
    const kestrel::ref_ptr<GameObject> figure =
        troopCenter()->createTroop(record, static_cast<int32_t>(race_), static_cast<int32_t>(level));
    if (!figure) return;
    figure->setUserData(static_cast<uint32_t>(tag));
    previewFigures_.push_back(figure);
    objectview::playAnimation(figure.get(), "circle_bule");
    const kestrel::Vector2F ship = airShip_->scenePosition();
    const bool air = flies(record);
    // placeAirShip puts the ship 1.2 above its route point; these offsets bring the figure back
    // down, by different amounts for flying and guild units.
    kestrel::Vector2F drop(ship.x, ship.y - (guild ? (air ? 1.5f : 1.0f) : (air ? 1.2f : 0.7f)));
    const Coord searchCell = GameObject::cellUnder(drop);
    if (guild) {
        drop = GameObject::cellUnder(drop).toScene();
    } else {
        drop = outlinePoint(drop);
    }
    figure->setPositon(drop, true);
    const Coord dropCell = guild ? searchCell : GameObject::cellUnder(drop);
    // With no target found, the figure turns toward cell (0, 0).
    Coord target{0, 0, true};
    if (listener_) {
        AgentObject* found = AgentRegistry::instance().findTarget(record, dropCell.x, dropCell.y, -1);
        if (!found) {
            kestrel::Logger::instance()->warn(kTag, "spline route set troop do not find attack target.");
        } else {
            target = {found->cell.x, found->cell.y, true};
            const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
            const uint32_t id = buildingAt(target);
            GameObject* building = id && buildings ? buildings->buildingById(id) : nullptr;
            if (building) {
                objectview::playAnimation(building, "circle_building_red");
            } else {
                kestrel::Logger::instance()->warn(kTag, "spline route set troop do not find attack building.");
            }
        }
    }
    const int32_t direction =
        guild && !listener_ ? 2 : facing(float(target.x - dropCell.x), float(target.y - dropCell.y));
    objectview::playAction(figure.get(), objectview::Action::Idle, direction, false, 1.0f);
}

// Restarts the flight time so that boarding times count from the start of the route. With flying_
// off, update moves a launched ship but returns before the drops.
void SplineRoute::startPreview() {
    flying_ = false;
    troopInput_ = true;
    guildTotal_ = 0;
    guildDropped_ = 0;
    elapsed_ = 0;
    launchDelay_ = 0;
    step_ = &SplineRoute::moveAlongRoute;
    if (airShip_) placeAirShip(firstPoint());
}

// Puts travel and flight time back to the beginning. The facing point starts at the first route
// point, so the ship's first turn is measured from there.
void SplineRoute::start(float speed) {
    travelled_ = 0.0f;
    speed_ = speed;
    ended_ = false;
    launched_ = true;
    elapsed_ = 0;
    if (airShip_) objectview::setVisible(airShip_.get(), true);
    facingPoint_ = firstPoint();
}

// Makes a previewed or read route ready for battle. Everything from the first guild marker on
// moves out of troops_: {A, B, 250, C} becomes {A, B} and {250, C}. Guild entries that are not in
// troops_ by now are dropped.
void SplineRoute::commit() {
    for (army_t& entry : troops_) entry.next = 0;
    launched_ = false;
    flying_ = true;
    troopInput_ = false;
    guildTroops_.clear();
    const auto marker =
        std::find_if(troops_.begin(), troops_.end(), [](const army_t& a) { return isGuildMarker(a.type); });
    guildTroops_.assign(marker, troops_.end());
    troops_.erase(marker, troops_.end());
    guildDropped_ = 0;
    guildTotal_ = 0;
    guildRunning_ = false;
    // A route bound again starts its guild army's count afresh, as a new one does.
    guildTick_ = 0;
    // Entry 0 is the marker: it gives the start time but no units to the total.
    for (size_t i = 1; i < guildTroops_.size(); ++i) guildTotal_ += static_cast<int32_t>(guildTroops_[i].count());
    if (guildTotal_ != 0 && !guildTroops_[0].dropTimes.empty()) guildStart_ = guildTroops_[0].dropTimes[0];
    step_ = &SplineRoute::moveAlongRoute;
}

bool SplineRoute::shipDestroyed() const { return airShip_ && airShip_->getStatus() == STATUS_DESTROYED; }

// Keeps an existing ship if its race and level still fit, and replaces it otherwise. Without a
// troop centre there is no ship, and update tries again on its next call.
void SplineRoute::createAirShip() {
    TroopCenter* troops = troopCenter();
    if (!troops) return;
    if (airShip_ && (uint32_t(airShip_->getRace()) != race_ || uint32_t(airShip_->level()) != shipLevel_)) {
        removeAirShip();
    }
    if (!airShip_) {
        airShip_ = troops->createTroop(raceRecord(race_, DataKeys::AirShip), static_cast<int32_t>(race_),
                                       static_cast<int32_t>(shipLevel_));
        if (!airShip_) return;
        airShip_->attachAI(1);
    }
    objectview::playAction(airShip_.get(), objectview::Action::Walk, 1, true, 1.0f);
    // Parks the agent off the grid until placeAirShip gives it a cell of the route.
    if (AgentObject* agent = airShip_->agent()) agent->position = {-40.0f, -40.0f};
    objectview::setVisible(airShip_.get(), true);
    airShip_->stopAction();
}

void SplineRoute::removeAirShip() {
    if (airShip_) {
        // The local reference keeps the ship alive through die and removeTroop, while anything
        // they call back already finds this route without a ship.
        const kestrel::ref_ptr<GameObject> ship = airShip_;
        airShip_ = nullptr;
        if (AgentObject* agent = ship->agent()) {
            if (!agent->dead) agent->die();
        }
        if (TroopCenter* troops = troopCenter()) troops->removeTroop(ship.get());
    }
    buildingUnderDrop_ = 0;
    outlineCursor_ = 0;
    outline_.clear();
}

// Looked up once and kept; a negative value means not looked up yet. A stored 0 is replaced by
// 0.7. The record is that of the world's race, not of race_.
float SplineRoute::dropDamageFactor() {
    if (dropFactor_ < 0.0f) {
        const IDatabaseObject* ship = raceRecord(static_cast<uint32_t>(GameWorld::instance().race()), DataKeys::AirShip);
        const float value = record::toFloat(ship, DataKeys::AttackValue1, 0);
        dropFactor_ = value == 0.0f ? 0.7f : value;
    }
    return dropFactor_;
}

void SplineRoute::update(uint32_t clock, uint32_t ms) {
    // A clock that falls back below the delay makes the route launch again when the delay is
    // reached.
    if (clock < launchDelay_) launched_ = false;
    guildTick();
    if (!launched_) {
        if (clock < launchDelay_) return;
        start(owner_ ? owner_->speedFactor() : 1.0f);
        createAirShip();
        launched_ = true;
        flying_ = true;
        elapsed_ = 0;
    }
    // The launching tick counts in full: with a delay of 3000 and ticks of 50, the update at clock
    // 3000 ends with elapsed_ at 50.
    elapsed_ += ms;
    if (!airShip_) createAirShip();
    if (!airShip_) return;
    if (shipDestroyed()) {
        ended_ = true;
        if (airShipListener_) airShipListener_->onAirShipGone(this);
    } else if (step_ && !(this->*step_)(ms)) {
        step_ = nullptr;
    }
    if (!flying_) return;
    float damage = 0.0f;
    if (shipDestroyed()) {
        // Makes every remaining drop time due in this same call, so a destroyed ship releases its
        // whole load at once. flying_ goes off first, which keeps later updates from reaching the
        // drops again.
        elapsed_ = ~uint64_t{0};
        flying_ = false;
        damage = 1.0f;
    } else if (const AgentObject* agent = airShip_ ? airShip_->agent() : nullptr) {
        // The share of health lost: 300 of 400 left gives 0.25, and with a factor of 0.7 the
        // listener gets 0.175.
        damage = agent->maxHp > 0 ? 1.0f - agent->hp / float(agent->maxHp) : 0.0f;
    }
    const float factor = dropDamageFactor();
    if (guildStart_ <= elapsed_ && guildDropped_ < guildTotal_ && !guildRunning_) {
        guildRunning_ = true;
        // The guild army's damage is fixed when its drops begin; later hits on the ship do not
        // change it. clear sets both values back to 0 for the next use.
        if (guildDamageFactor_ == 0.0f && guildDamageFraction_ == 0.0f) {
            guildDamageFactor_ = factor;
            guildDamageFraction_ = damage;
        }
    }
    // The listener may clear this route's lists: each drop reads them afresh.
    for (size_t e = 0; e < troops_.size(); ++e) {
        // The size is tested again after each drop, since the listener may have emptied the list.
        while (e < troops_.size() && troops_[e].next < troops_[e].count() &&
               troops_[e].dropTimes[troops_[e].next] <= static_cast<uint32_t>(elapsed_)) {
            // Counted before the listener is called, so a nested call cannot drop the same unit
            // twice. Without a listener the unit is simply used up.
            troops_[e].next += 1;
            if (!listener_) continue;
            // A copy, because a reference would dangle if the listener cleared the list.
            const army_t entry = troops_[e];
            const kestrel::Vector2F point = outlinePoint(position_);
            listener_->onDropTroop(damage * factor, point, race_, entry.type, entry.level, 11);
        }
    }
    const bool allDropped = std::all_of(troops_.begin(), troops_.end(),
                                        [](const army_t& a) { return a.next >= a.count(); });
    // The ship leaves only when the route is flown and both the troops and the guild army are out.
    if (allDropped && ended_ && guildDropped_ >= guildTotal_) {
        flying_ = false;
        finished_ = true;
        computeExitPoint();
        step_ = &SplineRoute::flyOut;
    }
}

// Drops one guild unit at a time, paced by updates and not by milliseconds. The counter goes from
// 0 to 5 in five calls, the sixth drops and leaves it at 1, and from then on every fifth call
// drops.
void SplineRoute::guildTick() {
    if (!guildRunning_) return;
    if (guildTick_ > 4) {
        if (listener_) {
            for (size_t i = 1; i < guildTroops_.size(); ++i) {
                if (guildTroops_[i].dropTimes.empty()) continue;
                const army_t entry = guildTroops_[i];
                // Units leave the list from the back and their stored times are not used; only the
                // marker's time matters. The first entry after the marker that still has units
                // goes first.
                guildTroops_[i].dropTimes.pop_back();
                guildDropped_ += 1;
                // The running flag is settled before the listener is called, so the last unit
                // cannot be followed by another.
                if (guildDropped_ >= guildTotal_) guildRunning_ = false;
                listener_->onDropTroop(guildDamageFraction_ * guildDamageFactor_, position_, race_, entry.type,
                                       entry.level, 12);
                break;
            }
        }
        guildTick_ = 0;
    }
    guildTick_ += 1;
}

// Advances by distance: 50 ms at speed 1 adds 0.05 units. Past the end of the spline the ship
// stops at the last point and onRouteEnd fires once, guarded by ended_. Position listeners hear
// only of calls that leave the route unfinished.
bool SplineRoute::moveAlongRoute(uint32_t ms) {
    const bool wasEnded = ended_;
    if (!ended_) {
        travelled_ += float(ms) * speed_ * 0.001f;
        kestrel::Vector2F at;
        if (spline_ && spline_->vertexFromDis(travelled_, at)) {
            position_ = at;
        } else {
            position_ = lastPoint();
            ended_ = true;
            if (listener_) listener_->onRouteEnd(this);
        }
    }
    if (!wasEnded && !ended_) {
        if (positionListener_) positionListener_->onRoutePosition(position_, static_cast<uint32_t>(elapsed_));
        if (airShipListener_) airShipListener_->onAirShipPosition(this, position_);
        placeAirShip(position_);
        return true;
    }
    placeAirShip(position_);
    return false;
}

// The ship is drawn 1.2 above p, while its agent stands at p itself, so range and cell checks use
// the ground point. A destroyed ship keeps its agent where it was.
void SplineRoute::placeAirShip(const kestrel::Vector2F& p) {
    if (!airShip_) return;
    airShip_->setPositon(kestrel::Vector2F(p.x, p.y + 1.2f), true);
    if (shipDestroyed()) return;
    if (AgentObject* agent = airShip_->agent()) {
        agent->position = sceneToCell(p.x, p.y);
        agent->updateCell();
    }
    const float dx = p.x - facingPoint_.x;
    const float dy = p.y - facingPoint_.y;
    // Turns only after about 0.32 units of movement, so tiny steps do not make the ship flicker
    // between directions.
    if (dx * dx + dy * dy > 0.1f) {
        const double g = kestrel::Vector2F(dx, dy).getAngleTrig();
        // Gives one of sixteen directions. For g = 90, 381 % 360 is 21, which lies below 22.5 and
        // gives 1; for g = 0 the remainder 111 gives 5.
        const int32_t a = static_cast<int32_t>(471.0 - g);
        const int32_t w = a % 360;
        const int32_t direction = static_cast<int32_t>(float(w) / 22.5f) + 1;
        objectview::playAction(airShip_.get(), objectview::Action::Walk, direction, true, 1.0f);
        facingPoint_ = p;
    }
}

// Leaves along the axis on which the ship is farther from the middle cell 20. From cell (30, 22)
// the offsets are 10 and 2, so the target is (44, 22). Equal offsets go along y: (25, 25) leaves
// at (25, 44).
void SplineRoute::computeExitPoint() {
    const Coord cell = GameObject::cellUnder(position_);
    const int32_t ax = std::abs(cell.x - 20);
    const int32_t ay = std::abs(cell.y - 20);
    const int32_t ex = cell.x >= 21 ? 44 : -4;
    const int32_t ey = cell.y >= 21 ? 44 : -4;
    const Coord target = ay < ax ? Coord{ex, cell.y, true} : Coord{cell.x, ey, true};
    exitPoint_ = mapToScene(float(target.x) * 0.5f, float(target.y) * 0.5f);
}

bool SplineRoute::flyOut(uint32_t ms) {
    kestrel::Vector2F d(exitPoint_.x - position_.x, exitPoint_.y - position_.y);
    // Within 0.1 units of the exit the agent dies, and false ends the step.
    if (d.x * d.x + d.y * d.y < 0.01f) {
        if (airShip_ && airShip_->agent() && !airShip_->agent()->dead) airShip_->agent()->die();
        return false;
    }
    normalise(d);
    const float f = float(ms) * speed_ * 0.001f;
    position_ = kestrel::Vector2F(position_.x + d.x * f, position_.y + d.y * f);
    placeAirShip(position_);
    return true;
}

// Jumps to the end of the route. With length 5, 2 travelled and speed 1.5, 2000 ms are added.
// Nothing drops here; units whose time was skipped come due in the next update that handles drops.
// The camera is moved on by the same time.
void SplineRoute::fastForward() {
    if (ended_ || speed_ <= 0.0f) return;
    const uint32_t remaining = static_cast<uint32_t>(std::max(0.0f, (length() - travelled_) * 1000.0f / speed_));
    elapsed_ += remaining;
    moveAlongRoute(remaining);
    if (CameraController* camera = GameController::instance().cameraController()) camera->onTimer(remaining);
}

// Empties the route for new drawing but keeps its ship; recycle removes that as well.
void SplineRoute::clear() {
    if (spline_) spline_->cleanVertex();
    if (dashes_) dashes_->cleanVertex();
    guildDamageFraction_ = 0.0f;
    guildDamageFactor_ = 0.0f;
    if (listener_) {
        // The troops are handed back before the lists are emptied, as a copy that stays valid if
        // the listener changes this route. Two or more guild entries mean a marker with units
        // behind it.
        const std::vector<army_t> given = troops_;
        if (guildTroops_.size() >= 2) {
            listener_->onReturnTroopsWithGuild(given);
        } else {
            listener_->onReturnTroops(given);
        }
    }
    troops_.clear();
    guildTroops_.clear();
    launchDelay_ = 0;
    ended_ = false;
    // Moved out first, so that whatever die sets off finds no figures left in the route.
    const std::vector<kestrel::ref_ptr<GameObject>> figures = std::move(previewFigures_);
    previewFigures_.clear();
    for (const kestrel::ref_ptr<GameObject>& figure : figures) {
        if (AgentObject* agent = figure->agent()) {
            if (!agent->dead) agent->die();
        } else if (TroopCenter* troops = troopCenter()) {
            troops->removeTroop(figure.get());
        }
    }
    buildingUnderDrop_ = 0;
    outlineCursor_ = 0;
}

// Takes the figures away without letting their agents die, unlike clear. Those the troop centre
// does not hold are discarded directly.
void SplineRoute::removePreviewFigures() {
    const std::vector<kestrel::ref_ptr<GameObject>> figures = std::move(previewFigures_);
    previewFigures_.clear();
    TroopCenter* troops = troopCenter();
    for (const kestrel::ref_ptr<GameObject>& figure : figures) {
        if (troops && troops->contains(figure.get())) {
            troops->removeTroop(figure.get());
        } else {
            figure->discard();
        }
    }
}

void SplineRoute::recycle() {
    removeAirShip();
    clear();
}

// Unlike finished_, which update sets, this is worked out from the lists on every call. An ended
// route with units still to drop is not done.
bool SplineRoute::isDone() const {
    if (!ended_) return false;
    for (const army_t& entry : troops_) {
        if (entry.next < entry.count()) return false;
    }
    return guildDropped_ >= guildTotal_;
}

// Looks at troops_ alone, so it is true for a merged or freshly read route and false once commit
// has moved the marker out.
bool SplineRoute::hasGuildArmy() const {
    return std::any_of(troops_.begin(), troops_.end(), [](const army_t& a) { return isGuildMarker(a.type); });
}

// The opposite of the split in commit; a marker with no units behind it is not carried over.
// guildTroops_ keeps its entries, so a second call would append them again.
void SplineRoute::mergeGuildTroops() {
    if (guildTroops_.size() > 1) troops_.insert(troops_.end(), guildTroops_.begin(), guildTroops_.end());
}

// Guild entries are written only if they are in troops_ at this moment.
RouteRecord SplineRoute::record() const {
    RouteRecord r;
    r.serial = static_cast<uint16_t>(serial_);
    r.shipLevel = static_cast<uint16_t>(shipLevel_);
    r.launchDelay = launchDelay_;
    r.speed = speed_;
    for (int32_t i = 0; i < pointCount(); ++i) r.points.push_back(pointAt(i));
    r.troops = troops_;
    return r;
}

// Leaves the serial and ship level to the caller, and the dashes as they are. Guild entries stay
// in troops_ until commit splits them off.
void SplineRoute::readRecord(const RouteRecord& r) {
    if (spline_) {
        spline_->cleanVertex();
        for (const kestrel::Vector2F& p : r.points) spline_->addVertex(p);
    }
    troops_ = r.troops;
    for (army_t& entry : troops_) entry.next = 0;
    launchDelay_ = r.launchDelay;
    speed_ = r.speed;
}
