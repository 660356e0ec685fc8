#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/world/visuals/Bloodbar.h"

namespace kestrel {
class Node2D;
}

// Lends hit-point bars to the objects that take damage in a battle and takes each
// back three seconds after it last changed. Bars come in blocks of 64 that are kept
// until `clear`, and their nodes are lent by the scene creator's pools ("0" for the
// player's race, "1" for the other), so a battle allocates nothing per hit once warm.
// Its users add and remove its timer (40 ms in a battle, 100 ms on the live-defence
// screen). Main thread only.
class BloodbarController : public kestrel::ITimerCallBack {
public:
    static constexpr size_t kBlockBars = 64;
    // A bar unchanged for longer than this goes back.
    static constexpr int32_t kShowMs = 3000;

    static BloodbarController* instance();

    // A bar under the parent at the offset: kind 0 own, 1 enemy (any other: null),
    // sized by bar size `sizeIndex` (0 or 1).
    Bloodbar* acquire(kestrel::Node2D* parent, int32_t kind, int32_t sizeIndex, const kestrel::Vector2F& offset);
    // Takes an active bar back at once (its object is going); nothing for another.
    void release(Bloodbar* bar);
    // Every active bar back, as the timer would.
    void releaseAll();
    // Every active bar back (its object told), then every bar and block let go.
    void clear();
    void setBarSize(int32_t index, const kestrel::Vector2F& size);
    const kestrel::Vector2F& barSize(int32_t index) const { return sizes_[index == 0 ? 0 : 1]; }

    bool onTimer(uint64_t milliseconds) override;

    size_t barCount() const { return all_.size(); }
    size_t activeCount() const { return active_.size(); }
    size_t freeCount() const { return free_.size(); }
    const std::list<Bloodbar*>& activeBars() const { return active_; }

private:
    BloodbarController() = default;
    ~BloodbarController() = default;

    // Out of the scene, its node back to the pool, the bar to the end of the free list.
    void takeBack(std::list<Bloodbar*>::iterator entry);

    std::vector<std::unique_ptr<Bloodbar[]>> blocks_;
    std::vector<Bloodbar*> all_;
    std::list<Bloodbar*> free_;
    std::list<Bloodbar*> active_;
    kestrel::Vector2F sizes_[2];
};
