#include "src/fight/obj/MemoryNodeMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/fight/obj/movement/MoveBodyBase.h"
#include "src/fight/obj/movement/MoveBodyGroups.h"

namespace {

struct SmallBody : MoveBodyBase {
    explicit SmallBody(AgentObject* agent) : MoveBodyBase(agent, MoveBodyGroups::Kind::Army) {}
};
struct LargeBody : MoveBodyBase {
    explicit LargeBody(AgentObject* agent) : MoveBodyBase(agent, MoveBodyGroups::Kind::Army) {}
    char payload[MemoryNodeMgr::kMoveBodyBlockBytes] = {};
};
struct LargeAgent : AgentObject {
    char payload[MemoryNodeMgr::kAgentBlockBytes] = {};
};

template <typename T>
concept BodyCanBeMade = requires(AgentObject* agent) { MoveBodyBase::create<T>(agent); };
template <typename T>
concept AgentCanBeMade = requires { AgentObject::create<T>(); };
template <typename T>
concept BypassesThePool = requires(AgentObject* agent) { new T(agent); };

// A class that outgrows its pool's blocks does not compile, nor can the pool be
// bypassed with a plain new.
static_assert(BodyCanBeMade<SmallBody>);
static_assert(!BodyCanBeMade<LargeBody>);
static_assert(AgentCanBeMade<AgentObject>);
static_assert(!AgentCanBeMade<LargeAgent>);
static_assert(!BypassesThePool<SmallBody>);

TEST(MemoryNodeMgr, ReleasedBlocksComeBackFirst) {
    MemoryNodeMgr pool(40);
    void* a = pool.getData();
    void* b = pool.getData();
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.blockCount(), 2u);
    pool.release(a);
    pool.release(b);
    EXPECT_EQ(pool.getData(), b);
    EXPECT_EQ(pool.getData(), a);
    EXPECT_EQ(pool.blockCount(), 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.getData()) % MemoryNodeMgr::kAlignment, 0u);

    // Agents go through the agents' pool.
    MemoryNodeMgr& agents = MemoryNodeMgr::agentPool();
    AgentObject* first = nullptr;
    {
        kestrel::ref_ptr<AgentObject> agent = AgentObject::create();
        first = agent.get();
    }
    kestrel::ref_ptr<AgentObject> again = AgentObject::create();
    EXPECT_EQ(static_cast<void*>(again.get()), static_cast<void*>(first));
    EXPECT_GE(agents.blockCount(), 1u);
}

TEST(MemoryNodeMgr, ReleasedBlocksArePoisonedUnderAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
    MemoryNodeMgr pool(64);
    auto* block = static_cast<char*>(pool.getData());
    EXPECT_FALSE(__asan_region_is_poisoned(block, 64));
    pool.release(block);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 63));
    EXPECT_EQ(pool.getData(), block);
    EXPECT_EQ(__asan_region_is_poisoned(block, 64), nullptr);
#else
    GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

// The holders of pooled objects are made before the pools are first used; what they
// still hold at exit goes back to pools that must still be there.
void exitHoldingPooledObjects() {
    MoveBodyGroups::instance();
    MapGrid& grid = MapGrid::instance();
    kestrel::ref_ptr<AgentObject> tower = AgentObject::create();
    tower->kind = 2;
    tower->footprint = {2, 2};
    grid.occupy(tower.get());
    kestrel::ref_ptr<AgentObject> unit = AgentObject::create();
    MoveBodyBase::create<SmallBody>(unit.get());
    std::exit(0);
}

// At exit the pools are destroyed after the process-wide holders of pooled objects,
// whichever was used first. Run in a fresh process, where nothing was made before.
TEST(MemoryNodeMgrDeathTest, PoolsOutliveTheirUsersAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitHoldingPooledObjects(), testing::ExitedWithCode(0), "");
}

}  // namespace
