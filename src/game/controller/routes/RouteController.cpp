/*
 * Manages the routes airships fly: drawing and previewing them, flying them in battle, dropping
 * their troops and turning them to and from text for videos. owned_ keeps the numbered routes
 * alive, while routes_ (bound), free_ (waiting for reuse) and current_ only point to them. For a
 * battle startState(4) commits and orders the routes, then translateShips starts them and joins
 * the fight loop, whose ticks reach them through onTimer. The routes report drops, lengths,
 * positions and ends back here, and these go on to the world, the route listener, the camera and
 * the arrows.
 */
#include "src/game/controller/routes/RouteController.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/SplineNode.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/FightModel.h"
#include "src/fight/ScriptCalls.h"
#include "src/fight/SpellEffectMgr.h"
#include "src/fight/VideoMgr.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/MoveRand.h"
#include "src/fight/obj/ObjectView.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/agents/TargetingSystem.h"
#include "src/game/controller/CameraController.h"
#include "src/game/controller/GameController.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/SceneCreator.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "src/world/objects/TroopCenter.h"

namespace {

constexpr char kMarkerFile[] = "datafiles/scene/nodes/common/roadTarget.x";
constexpr int32_t kMarkerZ = 10000;
constexpr int32_t kMarkerLayer = 6;
constexpr int32_t kSplineZ = 20000;

// Every route ever bound is numbered, for the process.
uint32_t& routeSerial() {
    // destroyRoutes does not set this back, so routes made after a teardown go on counting.
    static uint32_t serial = 0;
    return serial;
}

bool guideRunning() {
    FirstGuide* guide = FirstGuide::instance();
    return guide && guide->isRunning();
}

}  // namespace

RouteController::RouteController() = default;

// The fight loop may be gone by then (both live to the end of the process).
RouteController::~RouteController() = default;

void RouteController::joinTicks() {
    // Taken off first, so that joining again does not list the controller twice.
    FightModel::instance().removeTickListener(this);
    FightModel::instance().addTickListener(this);
}

void RouteController::leaveTicks() { FightModel::instance().removeTickListener(this); }

// Turns pixel rectangles of the dash picture into fractions of its size: with size "256, 128" the
// value "64, 0, 128, 32" becomes 0.25, 0, 0.5, 0.25. Without settings the old regions stay.
void RouteController::loadRouteLine(const pugi::xml_node& settings) {
    if (!settings) return;
    regions_.clear();
    float w = 0.0f, h = 0.0f;
    // Written as !(w > 0) so that a NaN is caught too. With a size of 1 by 1 the values are used
    // as they stand.
    if (std::sscanf(settings.attribute("size").as_string(), "%f, %f", &w, &h) != 2 || !(w > 0.0f) || !(h > 0.0f)) {
        w = h = 1.0f;
    }
    if (const char* file = settings.attribute("file").as_string(); file[0]) {
        if (kestrel::TextureMan* textures = kestrel::TextureMan::instance()) texture_ = textures->getTexture(file);
    }
    for (const pugi::xml_node child : settings.children()) {
        int32_t l = 0, t = 0, r = 0, b = 0;
        // A child without four integers is skipped, which moves the regions after it down by one
        // index.
        if (std::sscanf(child.attribute("value").as_string(), "%d, %d, %d, %d", &l, &t, &r, &b) != 4) continue;
        regions_.push_back({float(l) / w, float(t) / h, float(r) / w, float(b) / h});
    }
}

std::unique_ptr<SplineRoute> RouteController::makeRoute(uint32_t serial, size_t region) {
    // The settings are read when the first route needs them, and again after destroyRoutes has
    // emptied the regions.
    if (regions_.empty()) {
        SceneCreator* creator = GameWorld::instance().sceneCreator();
        if (creator) loadRouteLine(creator->routeLineSettings());
    }
    SceneCreator* creator = GameWorld::instance().sceneCreator();
    kestrel::ref_ptr<kestrel::SplineNode> spline =
        creator ? dynamic_cast<kestrel::SplineNode*>(creator->createSplineNode(kestrel::ColorI(), kSplinePoints))
                : nullptr;
    // Headless there is no scene to draw in: the points are kept all the same.
    if (!spline) spline = new kestrel::SplineNode();
    spline->setLayer(-1);
    spline->setZ(kSplineZ);
    auto route = std::make_unique<SplineRoute>(this, spline.get(), serial);
    const std::array<float, 4> none{0, 0, 1, 1};
    // A region index past the end falls back to the first region, and without any regions the
    // whole picture is used.
    const std::array<float, 4>& r = region < regions_.size() ? regions_[region] : (regions_.empty() ? none : regions_[0]);
    route->initDashes(texture_.get(), r.data());
    return route;
}

// The pointer stays good while owned_ grows, since the vector moves only the unique_ptrs;
// destroyRoutes ends it.
SplineRoute* RouteController::newRoute(uint32_t serial, size_t region) {
    owned_.push_back(makeRoute(serial, region));
    return owned_.back().get();
}

// The caller owns this route. It is in none of the lists here, so ticks, sorting and clean-up pass
// it by, and it takes no number from the counter.
std::unique_ptr<SplineRoute> RouteController::newGuideRoute() {
    std::unique_ptr<SplineRoute> route = makeRoute(0xFFFFFFFFu, 1);
    route->setVisible(false);
    route->setLaunched(false);
    route->setAirShip(static_cast<uint32_t>(GameWorld::instance().race()), 0);
    return route;
}

// The returned index holds only until a route is unbound or the list is sorted; keep the pointer
// or use indexOf after that.
int32_t RouteController::bindRoute(uint32_t race, uint32_t level) {
    SplineRoute* route = nullptr;
    if (!free_.empty()) {
        route = free_.back();
        free_.pop_back();
    } else {
        const uint32_t serial = routeSerial()++;
        // The serial also picks the dash region: with four regions, serials 0 to 3 get one each
        // and later ones share the first.
        route = newRoute(serial, serial);
    }
    route->setVisible(false);
    route->setLaunched(false);
    route->setAirShip(race, level);
    routes_.push_back(route);
    return static_cast<int32_t>(routes_.size()) - 1;
}

// -1 unbinds all routes, and any other index out of range only clears the selection. Unbound
// routes stay alive in free_ for bindRoute.
void RouteController::unBindRoute(int32_t index) {
    if (index == -1) {
        free_.insert(free_.end(), routes_.begin(), routes_.end());
        routes_.clear();
        current_ = nullptr;
        return;
    }
    if (index < 0 || size_t(index) >= routes_.size()) {
        current_ = nullptr;
        return;
    }
    free_.push_back(routes_[size_t(index)]);
    // Later routes move down: after unbinding 1 of three, the old 2 is the new 1. current_ is not
    // touched here, so a caller unbinding the selected route must choose another itself.
    routes_.erase(routes_.begin() + index);
}

int32_t RouteController::indexOf(const SplineRoute* route) const {
    const auto found = std::find(routes_.begin(), routes_.end(), route);
    return found == routes_.end() ? -1 : static_cast<int32_t>(found - routes_.begin());
}

void RouteController::selectRoute(int32_t index) {
    // The marker stands at the end of the route selected before, so it goes first.
    if (current_ && marker_) marker_->setVisible(false);
    if (routes_.empty()) return;
    // An index out of range selects the first route.
    current_ = index >= 0 && size_t(index) < routes_.size() ? routes_[size_t(index)] : routes_[0];
    current_->setVisible(true);
}

// States 1 to 3 act on the current route, 4 on all bound ones. Any other value is only stored,
// with the clock set back; translateShips and onTimer treat 5 like 4.
void RouteController::startState(int32_t state) {
    state_ = state;
    switch (state) {
    case 1:
        if (current_) {
            current_->setFlying(false);
            current_->setTroopInput(false);
            current_->setListener(this);
            current_->setPositionListener(nullptr);
        }
        break;
    case 2:
        if (current_) {
            current_->startPreview();
            current_->setListener(this);
            // Lets the camera follow the preview through onRoutePosition.
            current_->setPositionListener(this);
            current_->setFlying(false);
            current_->setTroopInput(true);
        }
        break;
    case 3:
        if (current_) {
            current_->commit();
            current_->setListener(nullptr);
        }
        break;
    case 4:
        // A route never drawn is left behind: it carries nothing and its video keeps
        // none of it, so its ship stays out of the battle as in a replay.
        for (size_t i = routes_.size(); i-- > 0;) {
            // Walking backwards keeps the indices right, because unBindRoute shifts only routes
            // already visited.
            SplineRoute* route = routes_[i];
            if (route->pointCount() != 0) continue;
            route->removeAirShip();
            route->removePreviewFigures();
            unBindRoute(static_cast<int32_t>(i));
            // unBindRoute left current_ pointing at a route now waiting in free_.
            if (current_ == route) current_ = routes_.empty() ? nullptr : routes_.front();
        }
        if (!VideoMgr::instance().playing) {
            // The battle's video keeps the routes it flies (a replay keeps the text it
            // read). Written before the commit parts the guild army from the troops.
            int32_t size = 0;
            VideoMgr::instance().routeText = serialize(0, size);
        }
        // Sorting comes after the text is written. bindRecords also sorts after binding in text
        // order, so routes of equal delay end up in the same order in both.
        sortByAirShipAppear();
        for (SplineRoute* route : routes_) {
            route->commit();
            // The preview's ship and figures and their agents stay out of the battle:
            // ships are made at launch and troops at their drops, as in a replay.
            route->removeAirShip();
            route->removePreviewFigures();
            route->setListener(this);
            // The camera does not follow in battle unless asked to later; ship positions go to the
            // arrows through the separate listener below.
            route->setPositionListener(nullptr);
            route->setAirShipPositionListener(this);
        }
        break;
    default:
        break;
    }
    // Each change of state starts the clock from 0, so translateShips must come after startState
    // to set another battle clock.
    clock_ = 0;
}

// In states 4 and 5 all routes start and count is ignored. Otherwise -2 starts all, -1 the current
// one with the camera on its first point, and an index that one route; clock is then unused. The
// ticks are joined even if no route started.
void RouteController::translateShips(float speed, int32_t count, uint32_t clock) {
    leaveTicks();
    speedFactor_ = speed;
    if (state_ == 4 || state_ == 5) {
        for (SplineRoute* route : routes_) route->start(speed);
        clock_ = clock;
        joinTicks();
        // The defender's inputs (live) or the recorded ones (replay) follow the routes'
        // drops in every tick, in the same order in both.
        FightModel::instance().removeTickListener(&VideoMgr::instance());
        FightModel::instance().addTickListener(&VideoMgr::instance());
        // The battle's own start, live as in a replay: the random cursor and the agents'
        // numbers begin here, whatever the preparation made and let go before.
        MoveRand::getSingleton() = 0;
        AgentRegistry::instance().renumber();
        return;
    }
    if (count == -2) {
        for (SplineRoute* route : routes_) route->start(speed);
    } else if (count == -1) {
        if (current_) {
            current_->start(speed);
            const kestrel::Vector2F first = current_->firstPoint();
            if (CameraController* camera = GameController::instance().cameraController()) {
                camera->lookAt(false, first.x, first.y, 0.0f);
            }
        }
    } else if (count >= 0 && size_t(count) < routes_.size()) {
        routes_[size_t(count)]->start(speed);
    }
    joinTicks();
}

bool RouteController::onTimer(uint64_t milliseconds) {
    const uint32_t ms = static_cast<uint32_t>(milliseconds);
    if (state_ == 4 || state_ == 5) {
        // The speed is applied per tick and rounded to whole milliseconds: 33 ms at 1.5 gives 49.5
        // and adds 50. The routes get this scaled clock along with the unscaled step.
        clock_ += static_cast<uint32_t>(float(milliseconds) * speedFactor_ + 0.5f);
        // A drop's listener may unbind routes: the tick walks the list it began with.
        const std::vector<SplineRoute*> routes = routes_;
        // The copied pointers stay good when a listener unbinds, since unbinding only moves a
        // route to free_. Destroying the routes from inside a tick would break this loop.
        for (SplineRoute* route : routes) route->update(clock_, ms);
    } else if (state_ == 2 && current_) {
        // In the preview only the current route moves.
        clock_ += static_cast<uint32_t>(float(milliseconds) * speedFactor_ + 0.5f);
        current_->update(clock_, ms);
    }
    return true;
}

void RouteController::nudge(uint64_t milliseconds) {
    // In battle only the fight loop may move the clock; an extra step would put the routes ahead
    // of its ticks.
    if (state_ == 4 || state_ == 5) return;
    onTimer(milliseconds);
}

// Replaces the target marker. The old one is taken out of its parent first, or the scene would go
// on holding it. If there is no scene or the node can't be created, marker_ stays null, which its
// users check.
void RouteController::bindRouteAperture(float, const char*) {
    if (marker_) {
        if (kestrel::Node2D* parent = marker_->getParent()) parent->removeChild(marker_.get());
        marker_ = nullptr;
        markerUnit_ = nullptr;
    }
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    if (!scene) return;
    marker_ = scene->createNode2D(kMarkerFile);
    if (!marker_) return;
    marker_->setVisible(false);
    marker_->setZ(kMarkerZ);
    marker_->setLayer(kMarkerLayer);
    markerUnit_ = marker_->addTransformUnit(kestrel::TU_TRANSLATE);
    if (kestrel::Node2D* root = scene->rootNode()) root->addChild(marker_.get());
}

void RouteController::beginDraw() {
    if (routeListener_ && current_) routeListener_->onBeginDraw();
    // current_ is tested again because the listener has just run and may have changed the
    // selection.
    if (current_) current_->setFlying(false);
}

void RouteController::addDrawPoint(const kestrel::Vector2F& point) {
    if (current_) current_->addPoint(point);
}

// Puts the marker on the last point the route kept, which need not be where the finger was lifted.
void RouteController::showTargetMarker() {
    if (!marker_ || !current_ || current_->pointCount() == 0) return;
    const kestrel::Vector2F last = current_->lastPoint();
    if (markerUnit_) {
        markerUnit_->setValueFloat(0, last.x);
        markerUnit_->setValueFloat(1, last.y);
    }
    marker_->setVisible(true);
}

void RouteController::endDraw(const kestrel::Vector2F& point) {
    if (!routeListener_ || !current_ || current_->pointCount() == 0) return;
    const bool guided = guideRunning();
    // A refused route has already been reset, so neither the marker nor the listener may see it.
    if (guided && refuseGuidedRoute()) return;
    // The marker appears only if the drawing ended within one scene unit of the last kept point.
    if (isNearLastPoint(point)) showTargetMarker();
    routeListener_->onEndDraw(current_->lastPoint());
    // Read again: the listener may have let the tutorial go.
    if (guided && guideJudge_) guideJudge_->notifyRouteAccepted();
}

// Needs a current route, which endDraw has checked. The route must reach 40% of its greatest
// length: with 50 that is 20, and 19 is refused. A greatest length of 0 counts as too short, which
// also avoids the division. The judge is asked only about routes long enough.
bool RouteController::refuseGuidedRoute() {
    const float maxLength = current_->maxLength();
    const char* refusal = nullptr;
    if (!(maxLength > 0.0f) || current_->length() / maxLength < 0.4f) {
        refusal = "TID_LINE_TOO_SHORT";
    } else if (guideJudge_ && !guideJudge_->checkDrawnRoute(*current_)) {
        refusal = "TID_GUIDE_WORRY";
    }
    if (!refusal) return false;
    resetCurrentRoute();
    GameController::instance().enableDrawRoute(0);
    Tips::instance()->addTips(kestrel::Kestrel::text(kestrel::HashString(refusal)).c_str(), true);
    return true;
}

bool RouteController::isCellInDrawArea(const Coord& cell) {
    // Both limits belong to the area.
    return cell.x >= kDrawMin && cell.x <= kDrawMax && cell.y >= kDrawMin && cell.y <= kDrawMax;
}

bool RouteController::isNearLastPoint(const kestrel::Vector2F& point) const {
    if (!current_ || current_->pointCount() == 0) return true;
    const kestrel::Vector2F last = current_->lastPoint();
    const float dx = point.x - last.x, dy = point.y - last.y;
    // Squared distances spare the root: an offset of (0.6, 0.7) gives 0.85 and is near, while (1,
    // 0) gives 1 and is not.
    return dx * dx + dy * dy < 1.0f;
}

bool RouteController::setTroop(uint32_t type, uint32_t level, int32_t tag) {
    return current_ && current_->setTroop(type, level, tag);
}

bool RouteController::setGuildTroop(uint32_t type, uint32_t level, int32_t tag) {
    return current_ && current_->setGuildTroop(type, level, tag);
}

// The delay alone does not reorder the routes; that happens in startState(4) and after reading a
// text.
void RouteController::setLaunchDelay(int32_t index, uint32_t ms) {
    if (index >= 0 && size_t(index) < routes_.size()) routes_[size_t(index)]->setLaunchDelay(ms);
}

void RouteController::resetCurrentRoute() {
    if (!current_) return;
    current_->clear();
    if (GameObject* ship = current_->airShip()) objectview::setVisible(ship, false);
    if (marker_) marker_->setVisible(false);
    // Set directly rather than through startState, so the route's listeners and the clock stay as
    // they are.
    state_ = 1;
}

// Applies to the routes bound now; one bound later needs its own call.
void RouteController::setFollowAirShips(bool on) {
    for (SplineRoute* route : routes_) route->setPositionListener(on ? this : nullptr);
}

void RouteController::hideRoutes() {
    for (SplineRoute* route : routes_) route->recycle();
    if (marker_) marker_->setVisible(false);
}

// Ends a flight but keeps the routes for reuse. Unlike destroyRoutes, it leaves their listeners
// set while they are recycled.
void RouteController::cleanUp() {
    leaveTicks();
    // state_ must still hold the battle's value here, as it tells whether translateShips may have
    // added the video listener.
    if (state_ == 4 || state_ == 5) FightModel::instance().removeTickListener(&VideoMgr::instance());
    for (SplineRoute* route : routes_) route->recycle();
    free_.insert(free_.end(), routes_.begin(), routes_.end());
    routes_.clear();
    // The selected route may have been unbound earlier and so missed by the loop. If it was still
    // bound this is its second recycle, which recycle must bear.
    if (current_) current_->recycle();
    state_ = 0;
}

void RouteController::destroyRoutes() {
    leaveTicks();
    clock_ = 0;
    if (marker_) {
        if (kestrel::Node2D* parent = marker_->getParent()) parent->removeChild(marker_.get());
        marker_ = nullptr;
        markerUnit_ = nullptr;
    }
    // The bound routes join the free ones, so the one loop below reaches both.
    free_.insert(free_.end(), routes_.begin(), routes_.end());
    routes_.clear();
    // Torn down: nobody is told of the troops the routes held.
    for (SplineRoute* route : free_) {
        route->setListener(nullptr);
        route->recycle();
    }
    free_.clear();
    // This deletes the routes, so no list nor current_ may keep a pointer to them past this
    // method.
    owned_.clear();
    current_ = nullptr;
    // The dash picture went with the layer: the next route reads the settings again.
    texture_ = nullptr;
    regions_.clear();
}

void RouteController::setCameraFollow(bool on) {
    if (routes_.empty()) return;
    // After a sort the first route is the one with the smallest launch delay.
    routes_[0]->setPositionListener(on ? this : nullptr);
}

// No selected route counts as ended.
bool RouteController::isCurrentRouteEnded() const { return !current_ || current_->ended(); }

bool RouteController::isAllRoutesDone() const {
    // With no routes bound all_of is true, so othersDone_ alone decides.
    return othersDone_ && std::all_of(routes_.begin(), routes_.end(), [](SplineRoute* r) { return r->isDone(); });
}

bool RouteController::isHaveGuildArmyInRouteController() const {
    return std::any_of(routes_.begin(), routes_.end(), [](SplineRoute* r) { return r->hasGuildArmy(); });
}

// Adds up the troops of all bound routes by type and level and calls the script function once per
// pair, in the order first met. Routes holding 3 and 2 of the same type and level give one call
// with 5.
void RouteController::costTroop(const char* function) {
    if (!function) return;
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, uint32_t>> counts;
    for (SplineRoute* route : routes_) {
        for (const army_t& entry : route->troops()) {
            const std::pair<uint32_t, uint32_t> key{entry.type, entry.level};
            const auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == key; });
            if (found == counts.end()) {
                counts.emplace_back(key, entry.count());
            } else {
                found->second += entry.count();
            }
        }
    }
    for (const auto& counted : counts) {
        // Plain names, not a structured binding: clang 14 cannot capture those.
        const auto& key = counted.first;
        const auto count = counted.second;
        fightscript::call(function, 3, [&](kestrel::ScriptSystem& s) {
            s.pushUInt(key.first);
            s.pushInt(static_cast<int32_t>(key.second));
            s.pushUInt(count);
        });
    }
    // Merged only after the counting, so the merge cannot change the numbers given to the scripts.
    for (SplineRoute* route : routes_) route->mergeGuildTroops();
}

// Routes without points are left out, and the one race written is that of the last route with
// points. With no route bound the text is empty and size is n; otherwise size is the byte count of
// the text.
std::string RouteController::serialize(int32_t n, int32_t& size) {
    if (routes_.empty()) {
        size = n;
        return std::string();
    }
    std::vector<RouteRecord> records;
    records.reserve(routes_.size());
    uint32_t race = 1;
    for (SplineRoute* route : routes_) {
        if (route->pointCount() == 0) continue;
        records.push_back(route->record());
        race = route->race();
    }
    // The pointers are taken once records is complete, because a growing vector could move its
    // elements.
    std::vector<const RouteRecord*> written;
    for (const RouteRecord& r : records) written.push_back(&r);
    size_t bytes = 0;
    std::string text = routetext::write(race, written, &bytes);
    size = static_cast<int32_t>(bytes);
    return text;
}

// On failure neither the routes nor the kept text change. On success the records are bound in
// addition to the routes already there.
bool RouteController::deSerialize(const std::string& text) {
    if (text.empty()) return false;
    uint32_t race = 0;
    std::vector<RouteRecord> records;
    if (!routetext::read(text, race, records)) return false;
    // Only a text that reads: the next saved video carries it.
    VideoMgr::instance().routeText = text;
    bindRecords(race, records);
    return true;
}

void RouteController::bindRecords(uint32_t race, const std::vector<RouteRecord>& records) {
    for (const RouteRecord& record : records) {
        // The index is used at once, before another change to the list can make it stale.
        SplineRoute* route = routes_[size_t(bindRoute(race, record.shipLevel))];
        route->readRecord(record);
    }
    sortByAirShipAppear();
}

// Delays of 500, 0 and 500 for routes bound as A, B, C give B, A, C. Indices handed out earlier no
// longer fit afterwards.
void RouteController::sortByAirShipAppear() {
    // One order for the live battle and its replays: by delay, then as bound (the
    // order the text keeps).
    std::stable_sort(routes_.begin(), routes_.end(),
                     [](const SplineRoute* a, const SplineRoute* b) { return a->launchDelay() < b->launchDelay(); });
}

// A spell takes effect at once on the cell under the point; a soldier is created and given its
// agent. Records of other classes, and types without a record, drop nothing. The scale is the
// share of full health a soldier loses on landing.
void RouteController::onDropTroop(float scale, const kestrel::Vector2F& point, uint32_t race, uint32_t type,
                                  uint32_t level, int32_t tag) {
    const DataCenter* data = GameWorld::instance().raceDateCenter(static_cast<int32_t>(race));
    const IDatabaseObject* record = data ? data->data(type) : nullptr;
    if (!record) return;
    kestrel::Vector2F p = point;
    // Soldiers whose type is not 1, or is missing, land half a unit further along y. Spells use
    // the point unshifted.
    if (record::toInt(record, DataKeys::SoldierType, 0) != 1) p.y += 0.5f;
    const int32_t kind = DataCenter::classIndexOf(record->value({DataKeys::Class, 0}).asString());
    if (kind == OBJC_SPELL) {
        const XPoint<float> c = sceneToCell(point.x, point.y);
        SpellEffectMgr::instance().useSpell(type, record, static_cast<int32_t>(level), 1, static_cast<int32_t>(race),
                                            c.x, c.y);
        fightscript::call("EffectControl.usingSpell", 2, [type](kestrel::ScriptSystem& s) {
            s.pushInt(0);
            s.pushUInt(type);
        });
        return;
    }
    if (kind != OBJC_SOLDIER) return;
    TroopCenter* troops = GameWorld::instance().troopCenter();
    const kestrel::ref_ptr<GameObject> troop =
        troops ? troops->createTroop(record, static_cast<int32_t>(race), static_cast<int32_t>(level)) : nullptr;
    if (!troop) return;
    lastDropped_ = troop;
    troop->setUserData(static_cast<uint32_t>(tag));
    troop->setPositon(p, true);
    // The soldier ends on the scene point of the cell under p, before attachAI, so its agent
    // starts from there and not from the raw drop point.
    troop->setPositon(GameObject::cellUnder(p).toScene(), true);
    troop->attachAI(1);
    if (guideRunning()) {
        FirstGuide* guide = FirstGuide::instance();
        AgentObject* agent = troop->agent();
        TargetingSystem* targeting = agent ? agent->getTargetingSystem() : nullptr;
        // A negative type means the guide sets no preference, and the agent keeps its own.
        if (targeting && guide->getLoveAttackType() >= 0) targeting->preferredKind = guide->getLoveAttackType();
        // The scripts may end the battle from inside; the troop is held above.
        guide->fireAirShipIfGuided();
    } else {
        AgentObject* agent = troop->agent();
        // With a scale of 0.2 an agent of 500 health takes 100. Drops in the tutorial skip this
        // damage.
        if (agent && scale > 0.0f) agent->takeDamage(nullptr, float(agent->maxHp) * scale);
    }
    objectview::playAnimation(troop.get(), "circle_bule");
}

void RouteController::onRouteEnd(SplineRoute*) {
    // The state goes along, so the listener can tell a preview's end from one in battle.
    if (routeListener_) routeListener_->onRouteFlown(state_);
}

void RouteController::onReturnTroops(const std::vector<army_t>& troops) {
    if (routeListener_) routeListener_->onReturnTroops(troops);
}

void RouteController::onReturnTroopsWithGuild(const std::vector<army_t>& troops) {
    if (routeListener_) routeListener_->onReturnTroopsWithGuild(troops);
}

void RouteController::onRouteLength(float length, float maxLength) {
    if (routeListener_) routeListener_->onRouteLength(length, maxLength);
    // A new length means the route's end has changed, so the marker no longer stands on it.
    if (marker_ && marker_->getVisible()) marker_->setVisible(false);
}

// Reached only from routes whose position listener is this controller; setting that listener is
// what turns the camera's following on and off.
void RouteController::onRoutePosition(const kestrel::Vector2F& point, uint32_t) {
    FirstGuide::instance()->onAirShipMoved(point);
    if (CameraController* camera = GameController::instance().cameraController()) {
        camera->lookAt(false, point.x, point.y, 0.0f);
    }
}

void RouteController::onAirShipPosition(SplineRoute* route, const kestrel::Vector2F& point) {
    if (!arrows_) return;
    // Looked up on each call, since sorting and unbinding change a route's index; an unbound route
    // gives -1 and is not reported.
    const int32_t index = indexOf(route);
    if (index >= 0) arrows_->onAirShipPosition(index, point);
}

void RouteController::onAirShipGone(SplineRoute* route) {
    if (!arrows_) return;
    const int32_t index = indexOf(route);
    // The arrows know a ship only by its route's index, so the route must still be bound when its
    // ship goes for them to hear of it.
    if (index >= 0) arrows_->onAirShipGone(index);
}
