#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/world/objects/GameObjectWatcher.h"

namespace kestrel {
class Node2D;
class StaticTextNode;
}  // namespace kestrel

class GameObject;

// The selected building bounces once (it grows by a fifth and back in 300 ms, its
// floor staying put) and shows its name, and its level when it has more than one,
// above it while it stays selected; its head marks hide meanwhile. The labels are
// lent by the scene creator's text pools 0 (name) and 1 (level). An object that goes
// while selected is let go. Main thread only.
class BuildingClickEffector final : public kestrel::ITimerCallBack, public GameObjectWatcher {
public:
    static constexpr uint32_t kDurationMs = 300;
    static constexpr uint64_t kTickMs = 40;
    static constexpr int32_t kLevelLabelZ = 10000;
    static constexpr int32_t kNameLabelZ = 10001;

    BuildingClickEffector();
    ~BuildingClickEffector();
    BuildingClickEffector(const BuildingClickEffector&) = delete;
    BuildingClickEffector& operator=(const BuildingClickEffector&) = delete;

    // Selects the building (nothing when it is selected and bouncing already, or
    // destroyed): the previous one is let go, the bounce and the labels start.
    void start(GameObject* target);
    bool onTimer(uint64_t milliseconds) override;
    // Lets the building go: its bounce undone, the labels back to their pools, its
    // head marks shown again; `removeTimer` also ends the bounce's timer.
    void disableEffector(bool removeTimer);
    // Hangs the name and level labels over the building again.
    void updateText();
    // Hides the building's head mark again (the scripts rebuilt it).
    void updateHeadState();
    void onGameObjectGone(GameObject* object) override;

    GameObject* target() const { return target_; }
    bool running() const { return running_; }
    const kestrel::Vector2F& bounceScale() const { return scale_; }
    const kestrel::Vector2F& bounceOffset() const { return offset_; }
    kestrel::StaticTextNode* nameLabel() const { return nameLabel_.get(); }
    kestrel::StaticTextNode* levelLabel() const { return levelLabel_.get(); }

private:
    // The target node's visible direct child of that name, hidden; null when none.
    kestrel::Node2D* hideMark(const char* name) const;

    bool running_ = false;
    uint32_t elapsed_ = 0;
    uint32_t duration_ = kDurationMs;
    kestrel::Vector2F offset_;
    kestrel::Vector2F scale_{1.0f, 1.0f};
    GameObject* target_ = nullptr;
    // Held: the scripts rebuild a building's marks.
    kestrel::ref_ptr<kestrel::Node2D> floor_;
    kestrel::ref_ptr<kestrel::Node2D> headMark_;
    kestrel::ref_ptr<kestrel::Node2D> controlMark_;
    kestrel::ref_ptr<kestrel::StaticTextNode> nameLabel_;
    kestrel::ref_ptr<kestrel::StaticTextNode> levelLabel_;
};
