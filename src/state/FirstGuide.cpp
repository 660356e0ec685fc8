#include "src/state/FirstGuide.h"

#include "src/app/StandInCalls.h"

FirstGuide* FirstGuide::instance() {
    static FirstGuide guide;
    return &guide;
}

void FirstGuide::reset() { StandInCalls::record("FirstGuide::reset"); }
