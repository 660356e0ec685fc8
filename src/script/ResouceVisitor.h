#pragma once

#include <cstdint>

// How the scripts report resource stores to a screen: the screen registers itself
// with "ResouceMgr.setVisitor" (typed "ResouceVisitor") and asks with
// "ResouceMgr.visitResouce"; the scripts call onUpdateResource per store.
//
// A visitor that goes away is forgotten by the scripts (see TroopVisitor).
class ResouceVisitor {
public:
    virtual void onUpdateResource(uint32_t /*type*/, uint32_t /*amount*/, uint32_t /*capacity*/) {}

    // "ResouceMgr.setVisitor" with the visitor (true) or nil (false).
    static void setVisitor(ResouceVisitor* visitor, bool set);
    // "ResouceMgr.visitResouce" with the visitor and the flag.
    static void visitResouce(ResouceVisitor* visitor, bool flag);

protected:
    ResouceVisitor() = default;
    ResouceVisitor(const ResouceVisitor&) = default;
    ResouceVisitor& operator=(const ResouceVisitor&) = default;
    ~ResouceVisitor();
};
