#include "src/game/controller/BuildingMap.h"

#include <algorithm>

namespace {

// The first column (or row) of a footprint of `size` cells at `at`.
int64_t footprintStart(int32_t at, int32_t size) {
    return int64_t(at) - size / 2;
}

}  // namespace

int32_t& BuildingMap::searchDirection() {
    static int32_t direction = 1;
    return direction;
}

void BuildingMap::resize(int32_t width, int32_t height) {
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    cells_.resize(size_t(width_) * size_t(height_) + 1);
}

void BuildingMap::clearAll() {
    for (MapCell& c : cells_) c = MapCell();
}

template <typename Pick>
void BuildingMap::fill(const Coord& cell, int32_t w, int32_t h, const MapCell& value, Pick pick) {
    // Only the footprint's part on the grid is walked, however large the size given.
    const int64_t x0 = footprintStart(cell.x, w);
    const int64_t y0 = footprintStart(cell.y, h);
    const int64_t xEnd = std::min<int64_t>(x0 + w, width_);
    const int64_t yEnd = std::min<int64_t>(y0 + h, height_);
    for (int64_t x = std::max<int64_t>(x0, 0); x < xEnd; ++x) {
        for (int64_t y = std::max<int64_t>(y0, 0); y < yEnd; ++y) {
            MapCell& c = cells_[size_t(x) + size_t(y) * size_t(width_)];
            if (pick(c)) c = value;
        }
    }
}

bool BuildingMap::occupy(const Coord& cell, uint32_t objectId, uint32_t recordId, int32_t w, int32_t h) {
    if (!inMapRange(cell.x) || !inMapRange(cell.y)) return false;
    fill(cell, w, h, {objectId, recordId}, [](const MapCell&) { return true; });
    return true;
}

void BuildingMap::release(const Coord& cell, int32_t w, int32_t h) {
    if (!inMapRange(cell.x) || !inMapRange(cell.y)) return;
    fill(cell, w, h, MapCell(), [](const MapCell&) { return true; });
}

void BuildingMap::releaseOwned(const Coord& cell, uint32_t objectId, int32_t w, int32_t h) {
    if (!inMapRange(cell.x) || !inMapRange(cell.y) || objectId == 0) return;
    fill(cell, w, h, MapCell(), [objectId](const MapCell& c) { return c.objectId == objectId; });
}

bool BuildingMap::canPlace(const Coord& cell, uint32_t key, int32_t w, int32_t h) const {
    const int64_t x0 = footprintStart(cell.x, w);
    const int64_t y0 = footprintStart(cell.y, h);
    // The map is square: both axes are bounded by its width.
    if (x0 < 0 || x0 + w > width_ || y0 < 0 || y0 + h > width_) return false;
    if (w <= 0) return true;
    for (int64_t x = x0; x < x0 + w; ++x) {
        for (int64_t y = y0; y < y0 + h; ++y) {
            if (x >= width_ || y >= height_) continue;
            const uint32_t id = cells_[size_t(x) + size_t(y) * size_t(width_)].objectId;
            if (id != 0 && id != key) return false;
        }
    }
    return true;
}

bool BuildingMap::findFreePlace(Coord& cell, int32_t w, int32_t h) {
    if (canPlace(cell, 0, w, h)) return true;
    int32_t& stored = searchDirection();
    int32_t direction = stored;
    Coord probe = cell;
    for (int32_t k = 0; k < 20; ++k) {
        if (!inMapRange(probe.x) || !inMapRange(probe.y)) {
            direction = direction % 4 + 1;
            stored = direction;
            // Back to the start for the new direction: a probe left off the map would
            // only turn for the rest of the search, never testing the free cells
            // beside the start.
            probe = cell;
            continue;
        }
        int32_t changed = 0;
        switch (direction) {
        case 1: changed = probe.x = cell.x + k; break;
        case 2: changed = probe.y = cell.y + k; break;
        case 3: changed = probe.x = cell.x - k; break;
        default: changed = probe.y = cell.y - k; break;
        }
        if (inMapRange(changed) && canPlace(probe, 0, w, h)) {
            cell.x = probe.x;
            cell.y = probe.y;
            return true;
        }
    }
    return false;
}

bool BuildingMap::hasOccupiedNeighbour(int32_t column, int32_t row) const {
    if (objectAt(column, row) != 0) return false;
    static constexpr int32_t kAround[8][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& step : kAround) {
        if (objectAt(int64_t(column) + step[0], int64_t(row) + step[1]) != 0) return true;
    }
    return false;
}

uint32_t BuildingMap::objectAt(int64_t column, int64_t row) const {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) return 0;
    return cells_[size_t(column) + size_t(row) * size_t(width_)].objectId;
}
