#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Kestrel/src/common/IBase.h"

class MoveBodyBase;

// The move bodies of one kind, run once per fight tick in the order they joined.
// Bodies may join or leave while the group is being run (a body's update may make or
// drop another body): a body that joins is run in the same walk, one that leaves is
// not run again.
class GroupBase {
public:
    GroupBase() = default;
    virtual ~GroupBase();
    GroupBase(const GroupBase&) = delete;
    GroupBase& operator=(const GroupBase&) = delete;

    // Updates every body whose agent lives; a body whose agent is dead leaves the
    // group instead.
    virtual void runAI(int32_t state, float dt);
    virtual void clear();
    virtual void addBody(MoveBodyBase* body);
    // The first entry of that body leaves; nothing when there is none.
    virtual void removeBody(MoveBodyBase* body);

    size_t size() const;
    bool contains(const MoveBodyBase* body) const;

private:
    void compact();

    // Entries that leave during a walk are emptied and swept out after it.
    std::vector<kestrel::ref_ptr<MoveBodyBase>> bodies_;
    int32_t walking_ = 0;
};
