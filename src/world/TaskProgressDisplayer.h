#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"

namespace kestrel {
class Node2D;
class ProgressNode;
}  // namespace kestrel

class GameObject;

// The progress of a building, upgrade or training task over a building: a progress bar
// lent by the scene creator's pool of building bars, filled by the task scripts.
class TaskProgressDisplayer : public virtual kestrel::IBase {
public:
    TaskProgressDisplayer() = default;
    ~TaskProgressDisplayer() override = default;

    // Hangs a bar over the object's scene node (nothing without one); none when the
    // pool is empty.
    void attach(GameObject* object);
    // Gives the bar back.
    void detach();
    // Shows the fraction done (held to 0 to 1, logged when outside).
    void notifyTaskRunning(uint32_t seconds, float fraction);
    // The header icon of the task; not shown yet.
    void newHeader(uint32_t iconId);

    kestrel::ProgressNode* bar() const { return bar_.get(); }
    kestrel::Node2D* parent() const { return parent_.get(); }

private:
    kestrel::ref_ptr<kestrel::ProgressNode> bar_;
    kestrel::ref_ptr<kestrel::Node2D> parent_;
};
