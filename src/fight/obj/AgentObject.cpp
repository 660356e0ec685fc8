/*
 * Keeps an agent's position, cell and hold on the battle grid in step, from placement to death.
 * Kinds that occupy cells are centred on their footprint and registered with the grid; for the
 * others the cell follows from the position.
 */
#include "src/fight/obj/AgentObject.h"

#include "src/fight/MapGrid.h"
#include "src/fight/SpfaCache.h"
#include "src/world/GameObject.h"
#include "src/world/WorldConstants.h"

namespace {

// Gives an index from 0 to size - 1: with size 40, -0.3 gives 0 and 40.0 gives 39. The negated
// test also sends NaN to 0.
int32_t clampToRange(float v, int32_t size) {
    // Compared as floats first: a far-off position must not overflow the conversion.
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(size)) return size - 1;
    return static_cast<int32_t>(v);
}

}  // namespace

void* AgentObject::operator new(size_t size) {
    return MemoryNodeMgr::agentPool().getDataFor(size);
}

void AgentObject::operator delete(void* block) {
    MemoryNodeMgr::agentPool().release(block);
}

void AgentObject::placeAt(int32_t cellX, int32_t cellY, float x, float y, float facing) {
    position = {x, y};
    angle = facing;
    updateCell();
    if (!occupiesCells()) return;
    MapGrid& grid = MapGrid::instance();
    const float size = grid.cellSize();
    cell = {cellX, cellY};
    // Lowest cell 10 with width 3 and cell size 1 gives a centre of 11.5.
    position = {static_cast<float>(cellX) * size + static_cast<float>(footprint.width) * size * 0.5f,
                static_cast<float>(cellY) * size + static_cast<float>(footprint.height) * size * 0.5f};
    grid.occupy(this);
}

void AgentObject::updateCell() {
    const MapGrid& grid = MapGrid::instance();
    cell = {clampToRange(position.x / grid.cellSize(), grid.width()),
            clampToRange(position.y / grid.cellSize(), grid.height())};
}

void AgentObject::die() {
    if (dead) return;
    dead = 1;
    if (gameObject) {
        const uint32_t mark = gameObject->userData();
        // Marked objects count as dead from here on, but keep their cells.
        if (mark == kCampTroopMark || mark == kStoredTroopMark) return;
    }
    if (kind <= 4 && kind != 1) {
        MapGrid::instance().release(this);
        // Cached routes were computed with these cells occupied, so they are dropped for later
        // requests to search again.
        SpfaCache::instance().clear();
    }
}
