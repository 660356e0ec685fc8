#include "src/state/FirstGuide.h"

#include <cstdio>
#include <string>

#include "src/app/StandInCalls.h"

FirstGuide* FirstGuide::instance() {
    static FirstGuide guide;
    return &guide;
}

void FirstGuide::reset() { StandInCalls::record("FirstGuide::reset"); }

void FirstGuide::tick(uint64_t milliseconds) { StandInCalls::record("FirstGuide::tick " + std::to_string(milliseconds)); }

void FirstGuide::checkDrawStep(int32_t ownTroops) {
    StandInCalls::record("FirstGuide::checkDrawStep " + std::to_string(ownTroops));
}

void FirstGuide::onTroopCellNotTaken() { StandInCalls::record("FirstGuide::onTroopCellNotTaken"); }

void FirstGuide::showArrow(const wren::Vec2& point, float angle) {
    char line[96];
    std::snprintf(line, sizeof line, "FirstGuide::showArrow %g %g %g", point.x, point.y, angle);
    StandInCalls::record(line);
}
