#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {
class ITransformUnit;
class ImageNode;
class Node2D;
class ProgressNode;
class StaticTextNode;
}  // namespace kestrel

class GameObject;

// The progress of a building, upgrade or training task over a building of the home
// scene: a bar lent by the scene creator's pool of building bars, the time left as a
// label of its text pool 2 on the bar, and, when the task scripts ask for one, a
// header at the bar's left end (the icon "headerbg" with the task's icon on it). The
// build-task bridge lends displayers to the task scripts, which fill them.
class TaskProgressDisplayer : public virtual kestrel::IBase {
public:
    // The kind of the text pool the time label comes from.
    static constexpr int32_t kTimeTextPool = 2;
    // A bar stands at least this far above its building's node.
    static constexpr float kLowestBar = 0.4f;
    // The header: a square this wide, left of the bar's end by this much.
    static constexpr float kHeaderSide = 0.3f;
    static constexpr float kHeaderGap = 0.2f;
    static constexpr const char* kHeaderIcon = "headerbg";

    TaskProgressDisplayer();
    // Lets its nodes go; leaves the scene as it is.
    ~TaskProgressDisplayer() override;

    // The bar over the object's box (nothing for an object without a scene node).
    void attachToObject(GameObject* object);
    // The bar under `parent` at `offset`, the time label on it; nothing more when the
    // pool has no bar left.
    void attachToNode(kestrel::Node2D* parent, const kestrel::Vector2F& offset);
    // Fills the bar to `fraction` (held to 0 to 1, with a warning when outside) and
    // shows the time left.
    void notifyTaskRunning(uint32_t seconds, float fraction);
    // The header with the icon of that id of the race's atlas (none for an id the
    // atlas lacks); nothing for 0 or while detached. The header's nodes are made once
    // and kept for every later header.
    void newHeader(uint32_t iconId);
    // Out of the scene: the bar and the label back to their pools, the header kept.
    void detach();

    kestrel::ProgressNode* bar() const { return bar_.get(); }
    kestrel::StaticTextNode* timeText() const { return timeText_.get(); }
    kestrel::ImageNode* icon() const { return icon_.get(); }
    kestrel::ImageNode* headerBg() const { return headerBg_.get(); }
    kestrel::ITransformUnit* headerUnit() const { return headerUnit_.get(); }
    kestrel::Node2D* parent() const { return parent_.get(); }

private:
    void placeHeader(kestrel::Node2D* parent, const kestrel::Vector2F& position, uint32_t iconId);

    kestrel::ref_ptr<kestrel::ProgressNode> bar_;
    kestrel::ref_ptr<kestrel::StaticTextNode> timeText_;
    kestrel::ref_ptr<kestrel::ImageNode> icon_;
    kestrel::ref_ptr<kestrel::ImageNode> headerBg_;
    kestrel::ref_ptr<kestrel::ITransformUnit> headerUnit_;
    kestrel::ref_ptr<kestrel::Node2D> parent_;
};
