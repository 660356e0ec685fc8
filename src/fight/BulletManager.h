#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <set>

#include "Kestrel/src/common/IBase.h"

class AgentObject;
class BulletBase;

// The shots in flight, advanced once per fight tick after the agents, in the order they
// were fired.
class BulletManager {
public:
    BulletManager();
    ~BulletManager();
    BulletManager(const BulletManager&) = delete;
    BulletManager& operator=(const BulletManager&) = delete;

    // The bullet of the shooter's targeting system's bullet id at `target`, appended
    // to the list: a single (type 1), bomb (2), chain (3) or laser (4) bullet. The
    // fight configuration can be replaced by download: an id without a record, or a
    // record of another type, makes no bullet (logged once per id and scene).
    kestrel::ref_ptr<BulletBase> create(AgentObject* shooter, AgentObject* target);
    void add(BulletBase* bullet);
    // Finished bullets leave; every other bullet is advanced. A bullet that finishes
    // during its own update leaves on the next walk.
    void update(float dt);
    // Every bullet let go (between scenes).
    void clear();

    size_t size() const { return bullets_.size(); }
    const std::list<kestrel::ref_ptr<BulletBase>>& bullets() const { return bullets_; }

private:
    std::list<kestrel::ref_ptr<BulletBase>> bullets_;
    // Grows with every clear, so that a walk knows its place is gone.
    unsigned epoch_ = 0;
    // The ids already reported as making no bullet.
    std::set<int32_t> refused_;
};
