#pragma once

#include <cstdint>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/game/controller/routes/RouteText.h"
#include "src/script/visitors/TroopVisitor.h"

namespace kestrel {
class SplineNode;
class StreakNode;
class ITextureSurface;
}  // namespace kestrel
class GameObject;
class RouteController;

// One air-ship route: the line the player drew (sampled into a spline node and shown as
// dashes of a streak node), the ship that flies it, the troops it carries with the
// flight time at which each drops, and the guild army it releases. The route controller
// feeds it touches, switches its phases and updates it on every fight tick.
class SplineRoute : public TroopVisitor {
public:
    class Listener {
    public:
        // `scale`: the damage the unit takes on landing, a fraction of its maximum hit
        // points; tag 11 for a regular unit, 12 for a guild unit.
        virtual void onDropTroop(float scale, const kestrel::Vector2F& point, uint32_t race, uint32_t type,
                                 uint32_t level, int32_t tag) = 0;
        virtual void onRouteEnd(SplineRoute* route) = 0;
        virtual void onReturnTroops(const std::vector<army_t>& troops) = 0;
        virtual void onReturnTroopsWithGuild(const std::vector<army_t>& troops) = 0;
        virtual void onRouteLength(float length, float maxLength) = 0;
        virtual void onSpare() = 0;

    protected:
        ~Listener() = default;
    };
    class PositionListener {
    public:
        virtual void onRoutePosition(const kestrel::Vector2F& point, uint32_t elapsedMs) = 0;

    protected:
        ~PositionListener() = default;
    };
    class AirShipPositionListener {
    public:
        virtual void onAirShipPosition(SplineRoute* route, const kestrel::Vector2F& point) = 0;
        virtual void onAirShipGone(SplineRoute* route) = 0;

    protected:
        ~AirShipPositionListener() = default;
    };

    // The guild army's marker types.
    static bool isGuildMarker(uint32_t type) { return type >= 250 && type <= 252; }

    SplineRoute(RouteController* owner, kestrel::SplineNode* spline, uint32_t serial);
    virtual ~SplineRoute();
    SplineRoute(const SplineRoute&) = delete;
    SplineRoute& operator=(const SplineRoute&) = delete;

    // The dashes: a streak node of the route texture under the scene root.
    void initDashes(kestrel::ITextureSurface* texture, const float region[4]);
    // Race and level of the ship; the longest route it may fly ("DrivingDistance" of
    // the race's "AirShip" record at that level, 15 without, times 0.35).
    void setAirShip(uint32_t race, uint32_t level);
    void setVisible(bool visible);
    void setLaunched(bool on) { launched_ = on; }
    void setFlying(bool on) { flying_ = on; }
    void setTroopInput(bool on) { troopInput_ = on; }
    void setSpeed(float speed) { speed_ = speed; }
    void setLaunchDelay(uint32_t ms) { launchDelay_ = ms; }
    uint32_t launchDelay() const { return launchDelay_; }
    void setListener(Listener* listener) { listener_ = listener; }
    void setPositionListener(PositionListener* listener) { positionListener_ = listener; }
    PositionListener* positionListener() const { return positionListener_; }
    void setAirShipPositionListener(AirShipPositionListener* listener) { airShipListener_ = listener; }

    GameObject* airShip() const { return airShip_.get(); }
    const std::vector<army_t>& troops() const { return troops_; }
    const std::vector<army_t>& guildTroops() const { return guildTroops_; }
    int32_t pointCount() const;
    kestrel::Vector2F firstPoint() const { return pointAt(0); }
    kestrel::Vector2F pointAt(int32_t i) const;
    kestrel::Vector2F lastPoint() const { return pointAt(pointCount() - 1); }
    float length() const;
    float maxLength() const { return maxLength_; }
    kestrel::SplineNode* splineNode() const { return spline_.get(); }
    kestrel::StreakNode* dashes() const { return dashes_.get(); }
    uint32_t serial() const { return serial_; }
    uint32_t race() const { return race_; }
    uint32_t shipLevel() const { return shipLevel_; }
    float speed() const { return speed_; }
    uint64_t elapsed() const { return elapsed_; }
    const kestrel::Vector2F& position() const { return position_; }
    bool ended() const { return ended_; }
    bool launched() const { return launched_; }
    bool finished() const { return finished_; }
    size_t previewFigureCount() const { return previewFigures_.size(); }

    // A drawn scene point; the drawn length over the longest as it was before the call
    // (1 or more: the route is full).
    float addPoint(const kestrel::Vector2F& point);
    // One unit recorded at the current flight time; false only while troop input is off.
    bool setTroop(uint32_t type, uint32_t level, int32_t tag);
    bool setGuildTroop(uint32_t type, uint32_t level, int32_t tag);

    void startPreview();
    void start(float speed);
    void commit();
    // One fight tick: `clock` the controller's battle clock, `ms` the tick's length.
    void update(uint32_t clock, uint32_t ms);
    void fastForward();
    void clear();
    // The ship removed, then cleared.
    void recycle();
    // The ship removed (its agent dies), the building under the drops forgotten.
    void removeAirShip();
    // The figures the preview showed under the ship taken off the scene, their agents
    // out of the battle without falling in it (nothing counts them).
    void removePreviewFigures();
    bool isDone() const;
    bool hasGuildArmy() const;
    void mergeGuildTroops();

    // The route as its text carries it.
    RouteRecord record() const;
    // Points, troops (cursors 0), launch delay and speed from a record.
    void readRecord(const RouteRecord& record);

private:
    using Step = bool (SplineRoute::*)(uint32_t);

    void addDash(const kestrel::Vector2F& at, const kestrel::Vector2F& delta);
    void recordTime(std::vector<army_t>& list, uint32_t type, uint32_t level);
    // The drop point over the building under `point`: the next point of its outline.
    kestrel::Vector2F outlinePoint(const kestrel::Vector2F& point);
    void previewFigure(uint32_t type, uint32_t level, int32_t tag, bool guild);
    void createAirShip();
    void placeAirShip(const kestrel::Vector2F& point);
    bool shipDestroyed() const;
    void guildTick();
    bool moveAlongRoute(uint32_t ms);
    bool flyOut(uint32_t ms);
    void computeExitPoint();
    float dropDamageFactor();

    Step step_ = nullptr;
    RouteController* owner_ = nullptr;
    kestrel::ref_ptr<kestrel::SplineNode> spline_;
    kestrel::ref_ptr<kestrel::StreakNode> dashes_;
    float region_[4] = {0, 0, 1, 1};
    kestrel::ref_ptr<GameObject> airShip_;
    float speed_ = 1.0f;
    float travelled_ = 0.0f;
    float maxLength_ = 15.0f * 0.35f;
    kestrel::Vector2F position_;
    kestrel::Vector2F facingPoint_;
    kestrel::Vector2F exitPoint_;
    std::vector<army_t> troops_;
    std::vector<army_t> guildTroops_;
    std::vector<kestrel::ref_ptr<GameObject>> previewFigures_;
    uint32_t launchDelay_ = 0;
    uint32_t serial_ = 0;
    uint32_t race_ = 1;
    uint32_t shipLevel_ = 0;
    uint64_t elapsed_ = 0;
    uint32_t buildingUnderDrop_ = 0;
    uint64_t outlineCursor_ = 0;
    std::vector<kestrel::Vector2F> outline_;
    uint64_t guildStart_ = ~uint64_t{0};
    int32_t guildTick_ = 0;
    int32_t guildDropped_ = 0;
    int32_t guildTotal_ = 0;
    float guildDamageFraction_ = 0.0f;
    float guildDamageFactor_ = 0.0f;
    bool guildRunning_ = false;
    bool ended_ = false;
    bool launched_ = false;
    bool flying_ = false;
    bool troopInput_ = false;
    bool finished_ = false;
    float dropFactor_ = -1.0f;
    Listener* listener_ = nullptr;
    PositionListener* positionListener_ = nullptr;
    AirShipPositionListener* airShipListener_ = nullptr;
};
