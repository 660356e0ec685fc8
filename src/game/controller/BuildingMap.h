#pragma once

#include <cstdint>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/grid/Coord.h"

// Which building stands on each cell of the home base (40 x 40 once the world has
// loaded). An object of footprint w x h at cell (x, y) covers the columns x - w/2 to
// x - w/2 + w - 1 and the rows likewise (halves truncated), so odd footprints centre
// on their cell and even ones reach one cell further down than up.
class BuildingMap : public virtual kestrel::IBase {
public:
    struct MapCell {
        uint32_t objectId = 0;  // 0: free
        uint32_t recordId = 0;
    };

    BuildingMap() = default;
    ~BuildingMap() override = default;

    // Keeps the cells already there; new ones are free.
    void resize(int32_t width, int32_t height);
    void clearAll();

    // False, writing nothing, when the cell lies off the grid; otherwise writes both
    // ids into every footprint cell on the grid.
    bool occupy(const Coord& cell, uint32_t objectId, uint32_t recordId, int32_t w, int32_t h);
    void release(const Coord& cell, int32_t w, int32_t h);
    // Frees only the footprint's cells that hold `objectId`: an object that never
    // occupied its cells (or lost them to another) leaves the others' cells alone.
    void releaseOwned(const Coord& cell, uint32_t objectId, int32_t w, int32_t h);
    // Whether the footprint fits the map and every cell is free or held by `key` (the
    // building being moved; 0 lets no occupied cell pass).
    bool canPlace(const Coord& cell, uint32_t key, int32_t w, int32_t h) const;
    // Looks for a free place near the cell, walking one way along an axis and turning
    // at the map's edge, for at most 20 steps; the direction it last turned to is
    // where the next search starts. On success the cell becomes the place found.
    bool findFreePlace(Coord& cell, int32_t w, int32_t h);
    // Whether a free cell touches an occupied one (the floor is laid on such cells).
    bool hasOccupiedNeighbour(int32_t column, int32_t row) const;

    // The object on the cell; 0 off the grid.
    uint32_t objectAt(int64_t column, int64_t row) const;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // The search direction shared by every map: 1 +x, 2 +y, 3 -x, 4 -y.
    static int32_t& searchDirection();

private:
    // The cells given to occupy, release and findFreePlace are tested against the
    // map's fixed size, whatever the map has been resized to.
    static bool inMapRange(int32_t v) { return v >= 0 && v < kMapSize.x; }
    // Writes `value` into the footprint's cells on the grid for which `pick` holds.
    template <typename Pick>
    void fill(const Coord& cell, int32_t w, int32_t h, const MapCell& value, Pick pick);

    int32_t width_ = 0;
    int32_t height_ = 0;
    // Row-major, with one spare cell after the last row.
    std::vector<MapCell> cells_;
};
