#pragma once

#include <cstdint>
#include <memory>

class GroupBase;
class MoveBodyBase;

// The groups of move bodies, one per kind, run each fight tick: healers first, then
// ground troops, flying troops and the home scene's walkers. Bodies join their group
// when made and leave it when destroyed.
class MoveBodyGroups {
public:
    enum class Kind { Army, Air, Nanny, Home };

    static MoveBodyGroups& instance();
    ~MoveBodyGroups();

    void add(Kind kind, MoveBodyBase* body);
    // Nothing once the groups are gone (at exit).
    static void remove(Kind kind, MoveBodyBase* body);

    void runAll(int32_t state, float dt);
    void clearAll();

    GroupBase& group(Kind kind);

private:
    MoveBodyGroups();
    GroupBase* find(Kind kind) const;

    std::unique_ptr<GroupBase> army_;
    std::unique_ptr<GroupBase> air_;
    std::unique_ptr<GroupBase> nanny_;
    std::unique_ptr<GroupBase> home_;
};
