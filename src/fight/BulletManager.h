#pragma once

#include <cstddef>
#include <list>

#include "Kestrel/src/common/IBase.h"

class BulletBase;

// The shots in flight, advanced once per fight tick after the agents.
class BulletManager {
public:
    BulletManager();
    ~BulletManager();
    BulletManager(const BulletManager&) = delete;
    BulletManager& operator=(const BulletManager&) = delete;

    void add(BulletBase* bullet);
    // Finished bullets leave; every other bullet is advanced. A bullet that finishes
    // during its own update leaves on the next walk.
    void update(float dt);
    // Every bullet let go (between scenes).
    void clear();

    size_t size() const { return bullets_.size(); }

private:
    std::list<kestrel::ref_ptr<BulletBase>> bullets_;
    // Grows with every clear, so that a walk knows its place is gone.
    unsigned epoch_ = 0;
};
