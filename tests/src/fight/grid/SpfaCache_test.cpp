#include "src/fight/grid/SpfaCache.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <string>
#include <vector>

#include "src/fight/grid/MapGrid.h"
#include "src/fight/grid/SPFA.h"
#include "tests/src/fight/BattleGround.h"

namespace {

using fighttest::BattleGroundTest;
using fighttest::moat;
using fighttest::place;

std::string cellsOf(const Path& path) {
    std::string out;
    for (const XPoint<int>& c : path.cells) {
        out += (out.empty() ? "" : " ") + std::string("(") + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    }
    return out;
}

// A wall piece: a one-cell footprint without a walkable border.
void wall(int x, int y) {
    place(0, x, y, 1, 0.0f);
}

// Costs and paths compared exactly: the golden answers of the search.
TEST_F(BattleGroundTest, SearchGoldenTable) {
    struct Case {
        const char* name;
        void (*layout)();
        XPoint<int> from, to;
        bool air;
        float cost;
        const char* path;
        const char* shortened;
    } cases[] = {
        {"open grid: the tie goes to the first relaxation", [] {}, {5, 5}, {7, 6}, false, 1.0f + 1.4142135f,
         "(5,5) (6,5) (7,6)", "(5,5) (7,6)"},
        {"open grid, straight run", [] {}, {2, 3}, {8, 3}, false, 6.0f, "(2,3) (3,3) (4,3) (5,3) (6,3) (7,3) (8,3)",
         "(2,3) (8,3)"},
        {"no corner cut past a blocked cell", [] { wall(6, 5); }, {5, 5}, {6, 6}, false, 2.0f, "(5,5) (5,6) (6,6)",
         "(5,5) (6,6)"},  // the line of sight looks beside the line, not at the corner
        {"round a blocked cell", [] { wall(6, 5); }, {5, 5}, {7, 5}, false, 4.0f, "(5,5) (5,4) (6,4) (7,4) (7,5)",
         "(5,5) (6,4) (7,4) (7,5)"},
        {"across a moat column",
         [] {
             for (int y = 0; y < 40; ++y) moat(20, y);
         },
         {18, 5}, {22, 5}, false, 13.0f, "(18,5) (19,5) (20,5) (21,5) (22,5)", "(18,5) (19,5) (20,5) (21,5) (22,5)"},
        {"across a moat column by air",
         [] {
             for (int y = 0; y < 40; ++y) moat(20, y);
         },
         {18, 5}, {22, 5}, true, 4.0f, "(18,5) (19,5) (20,5) (21,5) (22,5)", "(18,5) (19,5) (20,5) (21,5) (22,5)"},
        {"the source itself", [] {}, {9, 9}, {9, 9}, false, 0.0f, "", ""},
        {"two cells stay two", [] {}, {9, 9}, {10, 10}, false, 1.4142135f, "(9,9) (10,10)", "(9,9) (10,10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.layout();
        SpfaCache& cache = SpfaCache::instance();
        SPFA* search = c.air ? cache.getAir(c.from) : cache.getGround(c.from);
        float cost = -1.0f;
        ASSERT_TRUE(search->getCost(c.to, cost));
        EXPECT_EQ(cost, c.cost);
        PathPtr path;
        ASSERT_TRUE(search->getPathFromSource(c.to, &path));
        EXPECT_EQ(path->made, 1);
        EXPECT_EQ(path->totalCost, c.cost);
        EXPECT_EQ(cellsOf(*path), c.path);
        PathPtr back;
        ASSERT_TRUE(search->getPathToSource(c.to, &back));
        std::vector<XPoint<int>> reversed(back->cells.rbegin(), back->cells.rend());
        EXPECT_TRUE(std::equal(reversed.begin(), reversed.end(), path->cells.begin(), path->cells.end()));
        cache.shortenPath(*path);
        EXPECT_EQ(cellsOf(*path), c.shortened);
    }
}

TEST_F(BattleGroundTest, SearchReachesOnlyWhatIsReachable) {
    // A ring of walls round a 3 x 3 room.
    for (int i = 9; i <= 13; ++i) {
        wall(i, 9);
        wall(i, 13);
        if (i > 9 && i < 13) {
            wall(9, i);
            wall(13, i);
        }
    }
    SPFA* inside = SpfaCache::instance().getGround({11, 11});
    int reached = 0;
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 40; ++y) {
            float cost = 0;
            reached += inside->getCost({x, y}, cost);
        }
    }
    EXPECT_EQ(reached, 9);

    // Unreached and off-grid cells read out nothing, whatever an earlier search left
    // in their records.
    SPFA* outside = SpfaCache::instance().getGround({0, 0});
    PathPtr path;
    float cost = 0;
    EXPECT_FALSE(outside->getCost({11, 11}, cost));
    EXPECT_EQ(cost, FLT_MAX);
    EXPECT_FALSE(outside->getPathFromSource({11, 11}, &path));
    EXPECT_FALSE(outside->getPathToSource({11, 11}, &path));
    EXPECT_EQ(path, nullptr);
    for (XPoint<int> off : {XPoint<int>{-1, 0}, XPoint<int>{0, 40}, XPoint<int>{40, 3}}) {
        cost = 1;
        EXPECT_FALSE(outside->getCost(off, cost));
        EXPECT_EQ(cost, 0.0f);
        EXPECT_FALSE(outside->getPathFromSource(off, &path));
    }
    EXPECT_TRUE(outside->getPathFromSource({5, 5}, nullptr));

    // A search that never ran, and one whose source is off the grid, answer nothing.
    SPFA fresh;
    EXPECT_FALSE(fresh.getCost({0, 0}, cost));
    EXPECT_FALSE(fresh.search({40, 40}, {-1, 3}, [](int, int) { return true; }, 8,
                              [](int, int, int, int) { return 1.0f; }));
    EXPECT_FALSE(fresh.search({0, 40}, {0, 0}, [](int, int) { return true; }, 8,
                              [](int, int, int, int) { return 1.0f; }));
    EXPECT_FALSE(fresh.isValid());
}

TEST_F(BattleGroundTest, CacheKeepsOneSearchPerSourceUntilCleared) {
    SpfaCache& cache = SpfaCache::instance();
    cache.clear();
    SPFA* a = cache.getGround({1, 1});
    SPFA* b = cache.getGround({2, 0});
    SPFA* c = cache.getAir({0, 5});
    SPFA* d = cache.getGround({0, 9});
    EXPECT_EQ(cache.getGround({1, 1}), a);
    EXPECT_EQ(cache.getAir({0, 5}), c);
    SPFA* e = cache.getAir({1, 1});
    EXPECT_NE(e, a);  // air and ground searches are apart

    // Cleared: ground searches in key order, then air ones; the last pooled is reused first.
    const size_t pooled = cache.pooledCount();
    cache.clear();
    EXPECT_EQ(cache.pooledCount(), pooled + 5);
    EXPECT_EQ(cache.getGround({30, 30}), e);  // air (0,5) went in before air (1,1)
    EXPECT_EQ(cache.getGround({31, 30}), c);
    EXPECT_EQ(cache.getGround({32, 30}), b);
    EXPECT_EQ(cache.getGround({33, 30}), a);
    EXPECT_EQ(cache.getGround({34, 30}), d);
    float cost = 0;
    ASSERT_TRUE(cache.getGround({33, 30})->getCost({30, 30}, cost));
    EXPECT_EQ(cost, 3.0f);  // a fresh search from its new source

    // A source off the grid does not leave the reused object answering for its last
    // source.
    cache.clear();
    SPFA* offGrid = cache.getGround({999, 999});
    EXPECT_FALSE(offGrid->isValid());
    EXPECT_FALSE(offGrid->getCost({34, 30}, cost));
    EXPECT_EQ(cache.getGround({999, 999}), offGrid);
}

// Searches and read-outs depend on nothing but the grid: the same queries answer bit
// for bit alike in any order, from cached, pooled or fresh objects.
TEST_F(BattleGroundTest, SearchesAreReproducible) {
    fighttest::buildLayout();
    struct Query {
        XPoint<int> from, to;
    };
    std::vector<Query> queries;
    uint32_t state = 12345;
    const auto cell = [&state] {
        state = state * 1664525u + 1013904223u;
        return int((state >> 16) % 40u);
    };
    while (queries.size() < 200) queries.push_back({{cell(), cell()}, {cell(), cell()}});

    const auto answer = [](SPFA& ground, SPFA& air, const XPoint<int>& to) {
        std::string bytes;
        for (SPFA* s : {&ground, &air}) {
            float cost = 0;
            const bool reachable = s->getCost(to, cost);
            bytes.append(reinterpret_cast<const char*>(&cost), sizeof cost);
            bytes += reachable ? 'r' : 'u';
            PathPtr path;
            if (!s->getPathFromSource(to, &path)) continue;
            for (int pass = 0; pass < 2; ++pass) {
                bytes.append(reinterpret_cast<const char*>(&path->totalCost), sizeof(float));
                for (const XPoint<int>& c : path->cells) bytes.append(reinterpret_cast<const char*>(&c), sizeof c);
                bytes += '|';
                SpfaCache::instance().shortenPath(*path);
            }
        }
        return bytes;
    };
    SpfaCache& cache = SpfaCache::instance();
    const auto run = [&](bool reverse) {
        std::vector<std::string> answers(queries.size());
        for (size_t n = 0; n < queries.size(); ++n) {
            const size_t i = reverse ? queries.size() - 1 - n : n;
            answers[i] = answer(*cache.getGround(queries[i].from), *cache.getAir(queries[i].from), queries[i].to);
        }
        return answers;
    };

    const std::vector<std::string> first = run(false);
    EXPECT_EQ(run(false), first) << "cached";
    cache.clear();
    EXPECT_EQ(run(false), first) << "after clear";
    cache.clear();
    EXPECT_EQ(run(true), first) << "filled in reverse order";
    const MapGrid& grid = MapGrid::instance();
    for (size_t i = 0; i < queries.size(); ++i) {
        SPFA ground;
        SPFA air;
        const auto passable = [&grid](int x, int y) { return grid.isPassable(x, y); };
        ground.search({40, 40}, queries[i].from, passable, 8,
                      [&grid](int a, int b, int c, int d) { return grid.groundStepCost(a, b, c, d); });
        air.search({40, 40}, queries[i].from, passable, 8, &MapGrid::airStepCost);
        ASSERT_EQ(answer(ground, air, queries[i].to), first[i]) << "fresh objects, query " << i;
    }
    // The layout is not trivial: some queries are out of reach, and moats make ground
    // and air costs differ.
    int unreachable = 0;
    int differing = 0;
    for (const Query& q : queries) {
        float ground = 0;
        float air = 0;
        unreachable += !cache.getGround(q.from)->getCost(q.to, ground);
        cache.getAir(q.from)->getCost(q.to, air);
        differing += ground != air;
    }
    EXPECT_GT(unreachable, 0);
    EXPECT_GT(differing, 0);
}

// The answers of the search on the battle layout, digested: the cost of every cell
// and the path to it from 40 sources, by ground and by air. Recorded battles replay
// on these answers, so any change to how the search runs must leave them bit for bit
// as they are; the digest was taken from the search as first written.
TEST_F(BattleGroundTest, SearchesMatchTheirGoldenDigest) {
    fighttest::buildLayout();
    uint64_t digest = 1469598103934665603ull;
    const auto add = [&digest](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            digest ^= static_cast<const uint8_t*>(data)[i];
            digest *= 1099511628211ull;
        }
    };
    SpfaCache& cache = SpfaCache::instance();
    int reachable = 0;
    for (int s = 0; s < 40; ++s) {
        const XPoint<int> source{s, (s * 17 + 3) % 40};
        for (SPFA* search : {cache.getGround(source), cache.getAir(source)}) {
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 40; ++x) {
                    float cost = 0;
                    const bool reached = search->getCost({x, y}, cost);
                    add(&reached, 1);
                    add(&cost, sizeof cost);
                    PathPtr path;
                    if (!reached || !search->getPathFromSource({x, y}, &path)) continue;
                    ++reachable;
                    for (const XPoint<int>& c : path->cells) add(&c, sizeof c);
                }
            }
        }
    }
    EXPECT_GT(reachable, 40 * 2 * 1000);
    EXPECT_EQ(digest, 17753895376556969762ull);
}

}  // namespace
