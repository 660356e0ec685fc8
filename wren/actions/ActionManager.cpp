/*
 * Keeps a list of running actions per node and steps them all once per update. A hash map finds
 * the entry of a node, and a linked list through the same entries gives the pass its order. Since
 * a step may call back into the add and remove methods, removal during a pass is split in two: the
 * action being stepped gets an extra reference until its step returns, and the entry being walked
 * is deleted only when the pass leaves it. currentTarget_ and the two salvaged flags carry that
 * state.
 */
#include "wren/actions/ActionManager.h"

#include "wren/actions/Action.h"
#include "wren/nodes/Node.h"

namespace wren {

ActionManager::~ActionManager() {
    for (TargetEntry* entry = first_; entry;) {
        // Read before the removal, which deletes the entry.
        TargetEntry* next = entry->next;
        removeAllActionsFromTarget(entry->target);
        entry = next;
    }
}

ActionManager::TargetEntry* ActionManager::findEntry(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : it->second;
}

// Makes room for one more action; addAction calls it before each append.
void ActionManager::actionAllocWithHashElement(TargetEntry* entry) {
    if (!entry->actions) {
        entry->actions = refArrayNew(4);
    } else if (entry->actions->count == entry->actions->capacity) {
        refArrayDoubleCapacity(entry->actions);
    }
}

// Takes the entry out of both the map and the list. During a pass, the entry being walked must not
// come here until update has read its next link.
void ActionManager::deleteHashElement(TargetEntry* entry) {
    refArrayFree(entry->actions);
    targets_.erase(entry->target);
    if (entry->prev) entry->prev->next = entry->next; else first_ = entry->next;
    if (entry->next) entry->next->prev = entry->prev; else last_ = entry->prev;
    Node* target = entry->target;
    delete entry;
    // Last: releasing may destroy the node, whose destructor may reach back here.
    target->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    TargetEntry* entry = findEntry(target);
    if (!entry) {
        entry = new TargetEntry();
        entry->paused = paused;
        // Balanced by the release at the end of deleteHashElement.
        target->retain();
        entry->target = target;
        targets_.emplace(target, entry);
        // New entries join at the tail, so one that is added during a pass is still reached by
        // that pass.
        entry->prev = last_;
        if (last_) last_->next = entry; else first_ = entry;
        last_ = entry;
    }
    actionAllocWithHashElement(entry);
    refArrayAppend(entry->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    TargetEntry* entry = findEntry(target);
    if (!entry) return;
    // Clearing the array may drop the last reference to an action whose step is still on the call
    // stack, hence the retain first. The flag keeps a second removal in the same step from
    // retaining again.
    if (entry->actions && refArrayContains(entry->actions, entry->currentAction) && !entry->currentActionSalvaged) {
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }
    if (entry->actions) refArrayRemoveAll(entry->actions);
    // The pass still reads this entry, so it is just marked; update deletes it afterwards if it is
    // still empty.
    if (currentTarget_ == entry) {
        currentTargetSalvaged_ = true;
    } else {
        deleteHashElement(entry);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // The original target is the key, so an action that was never started on a node in the table
    // is left alone.
    TargetEntry* entry = findEntry(action->getOriginalTarget());
    if (!entry || !entry->actions) return;
    const int64_t index = refArrayIndexOf(entry->actions, action);
    if (index < 0) return;
    removeActionAtIndex(index, entry);
}

void ActionManager::removeActionByTag(int32_t tag, Node* target) {
    TargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions) return;
    for (int64_t i = 0; i < entry->actions->count; ++i) {
        auto* action = static_cast<Action*>(entry->actions->items[i]);
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(i, entry);
            return;
        }
    }
}

// Shared by removal by pointer and by tag. Example for the index: while C of A, B, C, D is stepped
// at index 2, removing B moves C to 1 and actionIndex follows; the loop's increment then leads to
// D.
void ActionManager::removeActionAtIndex(int64_t index, TargetEntry* entry) {
    Ref* action = entry->actions->items[index];
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        action->retain();
        entry->currentActionSalvaged = true;
    }
    refArrayRemoveAt(entry->actions, index, true);
    // The pass in progress continues with the action that moved into the gap.
    if (entry->actionIndex >= index) --entry->actionIndex;
    if (entry->actions->count == 0) {
        if (currentTarget_ == entry) {
            currentTargetSalvaged_ = true;
        } else {
            deleteHashElement(entry);
        }
    }
}

void ActionManager::pauseTarget(Node* target) {
    // A node without entry has nothing to pause, and the call is not remembered for later. When
    // made from a step, it takes effect in the next update, as the flag is read once before the
    // node's actions are walked.
    if (TargetEntry* entry = findEntry(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* entry = findEntry(target)) entry->paused = false;
}

void ActionManager::update(float dt) {
    for (TargetEntry* entry = first_; entry;) {
        currentTarget_ = entry;
        currentTargetSalvaged_ = false;

        if (!entry->paused) {
            // The count is re-read each time: steps may add or remove actions.
            for (entry->actionIndex = 0; entry->actions && entry->actionIndex < entry->actions->count;
                 ++entry->actionIndex) {
                entry->currentAction = static_cast<Action*>(entry->actions->items[entry->actionIndex]);
                if (!entry->currentAction) continue;

                entry->currentActionSalvaged = false;
                entry->currentAction->step(dt);

                if (entry->currentActionSalvaged) {
                    // Removed during its own step: drop the reference the removal kept.
                    entry->currentAction->release();
                } else if (entry->currentAction->isDone()) {
                    entry->currentAction->stop();
                    Action* action = entry->currentAction;
                    // Cleared first so that the removal takes no extra reference.
                    entry->currentAction = nullptr;
                    // Finds the entry through getOriginalTarget, which therefore has to survive
                    // the stop call above. The removal lowers actionIndex, so the next action is
                    // not skipped.
                    removeAction(action);
                }
                entry->currentAction = nullptr;
            }
        }

        // Read only now: the pass may have deleted other entries (never this one).
        TargetEntry* next = entry->next;
        // The count is checked again because a step may clear the node and then add a new action,
        // which reuses this entry.
        if (currentTargetSalvaged_ && (!entry->actions || entry->actions->count == 0)) deleteHashElement(entry);
        entry = next;
    }
    currentTarget_ = nullptr;
}

int64_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetEntry* entry = findEntry(target);
    return entry && entry->actions ? entry->actions->count : 0;
}

// The returned action is not retained for the caller.
Action* ActionManager::getActionByTag(int32_t tag, const Node* target) const {
    TargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions) return nullptr;
    for (int64_t i = 0; i < entry->actions->count; ++i) {
        auto* action = static_cast<Action*>(entry->actions->items[i]);
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

Action* ActionManager::getRunningActionAt(int64_t index, const Node* target) const {
    TargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions || index < 0 || index >= entry->actions->count) return nullptr;
    return static_cast<Action*>(entry->actions->items[index]);
}

bool ActionManager::isTargetPaused(const Node* target) const {
    TargetEntry* entry = findEntry(target);
    return entry && entry->paused;
}

}  // namespace wren
