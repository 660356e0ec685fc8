#pragma once

#include "Kestrel/src/common/Kestrel.h"

// The tutorial controller, standing in until the tutorial arrives: it listens to the
// user events after the application object and takes none of them; its reset at a
// reconnect is noted (StandInCalls).
class FirstGuide : public kestrel::UserEventListener {
public:
    static FirstGuide* instance();

    bool onUserEvent(kestrel::XEvent*) override { return false; }
    void reset();

private:
    FirstGuide() = default;
};
