#include "src/fight/grid/SpfaCache.h"

#include <cstddef>
#include <deque>

#include "src/fight/grid/MapGrid.h"

SpfaCache& SpfaCache::instance() {
    static SpfaCache cache;
    return cache;
}

SpfaCache::~SpfaCache() = default;

SPFA* SpfaCache::getGround(const XPoint<int>& cell) {
    return get(ground_, cell, false);
}

SPFA* SpfaCache::getAir(const XPoint<int>& cell) {
    return get(air_, cell, true);
}

SPFA* SpfaCache::get(SearchMap& searches, const XPoint<int>& cell, bool air) {
    const auto found = searches.find(cell);
    if (found != searches.end()) return found->second.get();
    std::unique_ptr<SPFA> search;
    if (pool_.empty()) {
        search = std::make_unique<SPFA>();
    } else {
        search = std::move(pool_.back());
        pool_.pop_back();
    }
    const MapGrid& grid = MapGrid::instance();
    const auto passable = [&grid](int x, int y) { return grid.isPassable(x, y); };
    // A source off the grid leaves the search answering nothing; it is kept all the
    // same, so that asking again costs no second search.
    if (air) {
        search->search({grid.width(), grid.height()}, cell, passable, 8, MapGrid::AirStepCosts());
    } else {
        search->search({grid.width(), grid.height()}, cell, passable, 8, grid.groundStepCosts());
    }
    SPFA* result = search.get();
    searches.emplace(cell, std::move(search));
    return result;
}

void SpfaCache::clear() {
    for (SearchMap* searches : {&ground_, &air_}) {
        for (auto& entry : *searches) pool_.push_back(std::move(entry.second));
        searches->clear();
    }
}

void SpfaCache::shortenPath(Path& path) const {
    const MapGrid& grid = MapGrid::instance();
    std::deque<XPoint<int>>& cells = path.cells;
    // Greedy: from the last cell kept, a cell is dropped when the one after it can be
    // seen directly.
    size_t anchor = 0;
    size_t middle = 1;
    while (middle + 1 < cells.size()) {
        const XPoint<int>& from = cells[anchor];
        const XPoint<int>& next = cells[middle + 1];
        if (grid.hasLineOfSight(from.x, from.y, next.x, next.y)) {
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(middle));
        } else {
            anchor = middle;
            ++middle;
        }
    }
}
