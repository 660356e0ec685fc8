#pragma once

#include <cstdint>
#include <unordered_map>

#include "wren/base/Ref.h"
#include "wren/base/RefArray.h"

namespace wren {

class Action;
class Node;

// Runs the actions of every node. The director registers its `update` as the
// first per-frame update of each scheduler tick. Actions may add and remove
// actions (their own included) and remove nodes from inside their step.
class ActionManager : public Ref {
public:
    // One node's running actions, in the order they were added.
    struct TargetEntry {
        RefArray* actions = nullptr;
        Node* target = nullptr;  // retained while the entry exists
        int32_t actionIndex = 0;
        Action* currentAction = nullptr;
        // The action being stepped was removed during its own step; the removal
        // took one extra reference that the pass drops after the step.
        bool currentActionSalvaged = false;
        bool paused = false;
        // Insertion order of the table; the pass walks these links.
        TargetEntry* prev = nullptr;
        TargetEntry* next = nullptr;
    };

    ActionManager() = default;
    ~ActionManager() override;

    // Runs `action` on `target`; `paused` applies only when the node has no entry yet.
    void addAction(Action* action, Node* target, bool paused);
    // Drops every action of the node without stopping them.
    void removeAllActionsFromTarget(Node* target);
    // Drops one action from the entry of its original target, without stopping it.
    void removeAction(Action* action);
    // Drops the first action of the node with that tag.
    void removeActionByTag(int32_t tag, Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every running action by `dt` seconds.
    void update(float dt);

    // Read-only views, for diagnostics and tests.
    // The number of actions held for the node (0 when it has no entry).
    int64_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // The first action of the node with that tag, or null.
    Action* getActionByTag(int32_t tag, const Node* target) const;
    // The node's action at `index` in the order they were added, or null past the last.
    Action* getRunningActionAt(int64_t index, const Node* target) const;
    bool hasEntryFor(const Node* target) const { return targets_.count(target) != 0; }
    bool isTargetPaused(const Node* target) const;

private:
    TargetEntry* findEntry(const Node* target) const;
    void removeActionAtIndex(int64_t index, TargetEntry* entry);
    void deleteHashElement(TargetEntry* entry);
    void actionAllocWithHashElement(TargetEntry* entry);

    std::unordered_map<const Node*, TargetEntry*> targets_;
    TargetEntry* first_ = nullptr;
    TargetEntry* last_ = nullptr;
    TargetEntry* currentTarget_ = nullptr;
    bool currentTargetSalvaged_ = false;
};

}  // namespace wren
