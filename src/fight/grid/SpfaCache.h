#pragma once

#include <map>
#include <memory>
#include <vector>

#include "src/fight/grid/Path.h"
#include "src/fight/grid/SPFA.h"
#include "src/fight/grid/XPoint.h"

// The path searches of the battle grid, one per source cell and kind of walker, kept
// until passability changes, so that all units starting from (or heading for) one
// cell share one search. Cleared searches wait in a pool for reuse and are freed only
// at exit.
//
// Returned searches belong to the cache: read them at once and keep no pointer
// across a clear.
class SpfaCache {
public:
    static SpfaCache& instance();
    ~SpfaCache();

    // The search from the cell over the grid's ground costs (moats cost more), made on
    // first request.
    SPFA* getGround(const XPoint<int>& cell);
    // The same with the air costs, for units that fly.
    SPFA* getAir(const XPoint<int>& cell);
    // Forgets every search: ground ones in key order, then air ones, go to the pool.
    void clear();
    // Drops the cells of a path that a straight line of sight makes unnecessary. The
    // first and last cells stay; paths of fewer than three cells stay as they are.
    void shortenPath(Path& path) const;

    size_t pooledCount() const { return pool_.size(); }

private:
    using SearchMap = std::map<XPoint<int>, std::unique_ptr<SPFA>>;

    SpfaCache() = default;
    SPFA* get(SearchMap& searches, const XPoint<int>& cell, bool air);

    // Used as a stack: the last search released is the first reused.
    std::vector<std::unique_ptr<SPFA>> pool_;
    SearchMap ground_;
    SearchMap air_;
};
