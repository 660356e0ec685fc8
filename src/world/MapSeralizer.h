#pragma once

#include <cstdint>
#include <string>

class GameObject;

// Rebuilds a base map from the scripts' description of a layout that the server
// sent: a pass for a race, each building at its cell, soldiers scattered round
// buildings, then the pass closed (the script global "cppmapSeralizer"). One for the
// process.
class MapSeralizer {
public:
    static MapSeralizer& instance();
    virtual ~MapSeralizer() = default;

    // The race's folder name: "mankind" for 1, "orc" for 2, else empty.
    static const std::string& raceFolder(int32_t race);

    // Opens a pass (nothing while one is open): the race's scene is shown.
    void beginSeralize(int32_t race);
    // A building filed, placed on its cell and given a defender's agent; null (logged)
    // for an unknown record or an object id already standing.
    GameObject* newBuilding(int32_t race, uint32_t recordId, uint32_t objectId, int32_t level, int32_t x, int32_t y,
                            bool createdByDefenseFacility);
    // Closes the pass (nothing without one): home scenes give their ship yards their
    // air ships, and textures only the cache holds are dropped.
    void endSeralize();
    // `count` soldiers of the other race round the building; false (logged) for an
    // unknown building.
    bool seralizeBuildingSolider(uint32_t buildingId, int32_t unused, int32_t kind, uint32_t recordId, int32_t level,
                                 int32_t count);

    bool isOpen() const { return open_; }

private:
    MapSeralizer() = default;

    bool open_ = false;
};
