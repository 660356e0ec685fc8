#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Variant.h"
#include "src/data/DataKeys.h"
#include "src/data/VariantDatabase.h"
#include "src/fight/grid/MapGrid.h"
#include "src/fight/obj/agents/AgentObject.h"
#include "src/world/objects/GameObject.h"

// Battle layouts for the path tests and benchmarks.
namespace fighttest {

// The scene object every moat piece of the layouts stands for: a one-cell defence of
// the "Moat" record, without nodes, kept for the process.
inline GameObject* moatObject() {
    static const kestrel::ref_ptr<GameObject> object = [] {
        kestrel::ref_ptr<VariantDatabase> record = new VariantDatabase();
        record->setId(DataKeys::Moat);
        kestrel::Variant name;
        name.fromString(kestrel::Variant::TYPE_STRING, "Moat");
        record->insertValue({DataKeys::Name, 0}, name);
        kestrel::Variant kind;
        kind.fromString(kestrel::Variant::TYPE_STRING, "Defenses");
        record->insertValue({DataKeys::Class, 0}, kind);
        static const kestrel::ref_ptr<VariantDatabase> kept = record;
        kestrel::ref_ptr<GameObject> made = new GameObject();
        made->init(kept.get(), 1, 0, 1, false);
        return made;
    }();
    return object.get();
}

// An agent standing as a placed building does: its cell is the footprint's lowest
// cell, its position the footprint's centre, and (for the kinds that do) it occupies
// its cells on the grid.
inline kestrel::ref_ptr<AgentObject> place(int32_t kind, int32_t x, int32_t y, int32_t size, float margin,
                                           GameObject* object = nullptr) {
    kestrel::ref_ptr<AgentObject> agent = AgentObject::create(object);
    agent->kind = kind;
    agent->cell = {x, y};
    agent->footprint = {size, size};
    agent->margin = margin;
    agent->position = {static_cast<float>(x) + static_cast<float>(size) * 0.5f,
                       static_cast<float>(y) + static_cast<float>(size) * 0.5f};
    MapGrid::instance().occupy(agent.get());
    return agent;
}

inline kestrel::ref_ptr<AgentObject> moat(int32_t x, int32_t y) {
    return place(6, x, y, 1, 0.2f, moatObject());
}

// A battle layout with footprints of 2 to 5 cells, margins 0 and 0.2 and a line of
// moat pieces, for the path tests and benchmarks.
inline void buildLayout() {
    struct Building {
        int32_t kind, x, y, size;
        float margin;
    } buildings[] = {
        {4, 5, 5, 3, 0.2f},   {2, 12, 6, 4, 0.2f},  {3, 20, 9, 2, 0.0f},  {4, 8, 18, 5, 0.2f},
        {0, 26, 25, 3, 0.0f}, {2, 31, 8, 2, 0.2f},  {3, 14, 29, 4, 0.0f}, {4, 29, 31, 5, 0.0f},
        {2, 3, 33, 2, 0.2f},  {0, 34, 16, 3, 0.2f}, {3, 17, 15, 2, 0.0f}, {2, 27, 3, 4, 0.2f},
    };
    for (const Building& b : buildings) place(b.kind, b.x, b.y, b.size, b.margin);
    for (int32_t y = 12; y <= 27; ++y) moat(23, y);
    for (int32_t x = 24; x <= 30; ++x) moat(x, 20);
}

}  // namespace fighttest
