#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/XPoint.h"
#include "src/fight/obj/MemoryNodeMgr.h"

// The logic agent of an object on the battle grid: a unit, villager, worker, tower,
// building, trap or moat piece. Agents come from the agents' block pool; make them
// with create().
//
// For now the agent carries only what the grid and the move bodies read. `classKey`
// stands in for the class key of the agent's scene object (the hashed id of its
// record's class name, such as "Moat") until agents wrap scene objects.
class AgentObject : public virtual kestrel::IBase {
public:
    struct Footprint {
        int32_t width = 1;
        int32_t height = 1;
    };

    template <typename T = AgentObject, typename... Args>
        requires FitsPoolBlock<T, MemoryNodeMgr::kAgentBlockBytes>
    static T* create(Args&&... args) {
        return new T(std::forward<Args>(args)...);
    }

    explicit AgentObject(uint32_t classKey = 0) : classKey(classKey) {}
    ~AgentObject() override = default;

    static void operator delete(void* block);

    // The walkable strip along the footprint's edge, in cells.
    float margin = 0.2f;
    // 0 other buildings, 1 units, 2 towers, 3 resource buildings, 4 town hall and army
    // buildings, 6 traps and moat pieces, 9 farmers, 10 workers, 13 villagers.
    int32_t kind = 0;
    // 1 attacker, 2 defender, 3 none.
    int32_t side = 3;
    // Cell coordinates; the footprint's centre for objects that occupy cells.
    XPoint<float> position;
    // The footprint's lowest cell for objects that occupy cells, else the cell under
    // the position.
    XPoint<int> cell;
    Footprint footprint;
    uint32_t classKey = 0;
    uint8_t dead = 0;

protected:
    // Only create() makes agents, so every agent class is checked against its block.
    static void* operator new(size_t size);
};
