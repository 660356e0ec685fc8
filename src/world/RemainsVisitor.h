#pragma once

#include <cstdint>

// How the scripts hand the remains of past battles to the remains screen: the screen
// passes itself to "PickRemains.*" and the scripts call "onReceiveRemains" on it.
class RemainsVisitor {
public:
    virtual void onReceiveRemains(int32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e) = 0;

    // The three script calls that reach the scripts' "PickRemains" table; each is
    // skipped when the scripts lack the function.
    // The screen opened: "PickRemains.visitRemains" (visitor).
    static void visitRemains(RemainsVisitor* visitor);
    // "PickRemains.effect" (visitor).
    static void effect(RemainsVisitor* visitor);
    // A tap on an object in the remains modes: "PickRemains.pick" (visitor, object id);
    // its answer, false without the function.
    static bool pick(RemainsVisitor* visitor, uint32_t objectId);

protected:
    RemainsVisitor() = default;
    RemainsVisitor(const RemainsVisitor&) = default;
    RemainsVisitor& operator=(const RemainsVisitor&) = default;
    // Forgotten by the scripts when it goes (see TroopVisitor).
    ~RemainsVisitor();
};
