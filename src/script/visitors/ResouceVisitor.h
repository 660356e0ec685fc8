#pragma once

#include <cstdint>

// How the scripts report the player's resources to a screen: the screen hands itself
// to "ResouceMgr", typed "ResouceVisitor", and the scripts call onUpdateResource with
// the resource's type (the hashed data key: "crystal", "magicspring", "Diamond",
// "EXP", "RING") whenever an amount changes. They keep the visitor until the screen
// takes it back (setVisitor with false); a visitor that goes away is forgotten by the
// scripts, so that a late call on it is a script error rather than a call into freed
// memory.
class ResouceVisitor {
public:
    virtual void onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) = 0;

    // "ResouceMgr.setVisitor" with the visitor, or with nil when `on` is false.
    static void setVisitor(ResouceVisitor* visitor, bool on);
    // "ResouceMgr.visitResouce" with the visitor and the flag.
    static void visitResouce(ResouceVisitor* visitor, bool flag);

protected:
    ResouceVisitor() = default;
    ResouceVisitor(const ResouceVisitor&) = default;
    ResouceVisitor& operator=(const ResouceVisitor&) = default;
    ~ResouceVisitor();
};
