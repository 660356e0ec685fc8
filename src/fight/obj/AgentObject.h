#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Kestrel/src/common/IBase.h"
#include "src/fight/XPoint.h"
#include "src/fight/obj/MemoryNodeMgr.h"

class GameObject;

// The logic agent of an object on the battle grid: a unit, villager, worker, tower,
// building, trap or moat piece. Agents come from the agents' block pool; make them
// with create().
//
// For now the agent carries what the grid, the move bodies and the world read.
// `classKey` is the class key of the agent's scene object: the id of its record
// (the hashed record name, such as "Moat").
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

    // Stands at (x, y) in cell coordinates facing `angle`; buildings, towers and traps
    // (kinds 0, 2, 3, 4, 6) stand on the footprint whose lowest cell is (cellX, cellY)
    // instead, centred on it, and occupy its cells on the grid.
    void placeAt(int32_t cellX, int32_t cellY, float x, float y, float angle);
    // The cell under the position, clamped to the grid.
    void updateCell();
    // Buildings, towers and traps (kinds 0, 2, 3, 4, 6) stand on their footprint's cells.
    bool occupiesCells() const { return kind == 0 || kind == 2 || kind == 3 || kind == 4 || kind == 6; }
    // Once: the agent is dead, and a building, tower or resource building gives its
    // cells back to the grid (marked objects keep theirs).
    virtual void die();
    // A walking unit of the home scene heads for the cell; the home movers override
    // it, the base stands still.
    virtual void walkTo(int32_t, int32_t, int32_t) {}

    // The walkable strip along the footprint's edge, in cells.
    float margin = 0.2f;
    // Degrees.
    float angle = 0.0f;
    // 0 other buildings, 1 units, 2 towers, 3 resource buildings, 4 town hall and army
    // buildings, 6 traps and moat pieces, 9 farmers, 10 workers, 13 villagers.
    int32_t kind = 0;
    // 1 attacker, 2 defender, 3 none.
    int32_t side = 3;
    // 1 for a unit that walks about the home scene (GameObject::moveTo acts on it).
    int32_t moveKind = 0;
    // Cell coordinates; the footprint's centre for objects that occupy cells.
    XPoint<float> position;
    // The footprint's lowest cell for objects that occupy cells, else the cell under
    // the position.
    XPoint<int> cell;
    Footprint footprint;
    uint32_t classKey = 0;
    // The scene object the agent acts for; it clears this when it lets the agent go.
    GameObject* gameObject = nullptr;
    // Set by the factory once the agent is made; "setAble" writes it.
    uint8_t hold = 0;
    // Hidden agents are not targeted.
    uint8_t visible = 1;
    uint8_t dead = 0;

protected:
    // Only create() makes agents, so every agent class is checked against its block.
    static void* operator new(size_t size);
};
