// Air-ship routes come from the server and from battle videos as hexadecimal text: a
// text is read whole or refused, and what is read writes back to a text that reads the
// same routes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "src/game/controller/routes/RouteText.h"

namespace {

// Holds the route reader and writer to a round trip: routes read from the input are written, read
// again and compared field by field with sameRoutes. The fuzz entry traps when a rule breaks and
// leaves memory faults to the sanitizers. The seeds go through the same writer, from records that
// route builds, and two of them are then cut short.
bool sameRoutes(const std::vector<RouteRecord>& a, const std::vector<RouteRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].serial != b[i].serial || a[i].shipLevel != b[i].shipLevel || a[i].launchDelay != b[i].launchDelay ||
            a[i].points.size() != b[i].points.size() || a[i].troops.size() != b[i].troops.size()) {
            return false;
        }
        for (size_t p = 0; p < a[i].points.size(); ++p) {
            // The comparison is exact, and a NaN never equals itself, so a coordinate that read as
            // NaN would end in the trap below.
            if (a[i].points[p].x != b[i].points[p].x || a[i].points[p].y != b[i].points[p].y) return false;
        }
        for (size_t e = 0; e < a[i].troops.size(); ++e) {
            if (a[i].troops[e].type != b[i].troops[e].type || a[i].troops[e].dropTimes != b[i].troops[e].dropTimes) {
                return false;
            }
        }
    }
    return true;
}

RouteRecord route(uint16_t serial, uint32_t delay, size_t points, size_t drops) {
    RouteRecord r;
    r.serial = serial;
    r.launchDelay = delay;
    for (size_t i = 0; i < points; ++i) r.points.emplace_back(0.4f * float(i), 0.1f * float(i));
    army_t troop;
    troop.type = 0x5eed;
    troop.level = 2;
    // Drop times are 100 apart from 0, so 12 drops end at 1100; with no drops the route gets no
    // troop at all.
    for (size_t i = 0; i < drops; ++i) troop.dropTimes.push_back(uint32_t(100 * i));
    if (drops) r.troops.push_back(troop);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t race = 0;
    std::vector<RouteRecord> routes;
    if (!routetext::read(text, race, routes)) {
        // A refused text must leave both outputs as they were passed in: zero and empty.
        if (race != 0 || !routes.empty()) __builtin_trap();
        return 0;
    }
    // These point into routes, which must not change until write has returned.
    std::vector<const RouteRecord*> records;
    for (const RouteRecord& r : routes) records.push_back(&r);
    const std::string written = routetext::write(race, records);
    uint32_t raceAgain = 0;
    std::vector<RouteRecord> again;
    // An empty list is still written, but it is not held to the round trip.
    if (routes.empty()) return 0;
    if (!routetext::read(written, raceAgain, again) || raceAgain != race || !sameRoutes(routes, again)) {
        __builtin_trap();
    }
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    const RouteRecord a = route(0, 0, 30, 12);
    const RouteRecord b = route(1, 5000, 8, 0);
    const RouteRecord c = route(2, 5000, 200, 60);
    seeds.add("three routes", routetext::write(1, {&a, &b, &c}));
    seeds.add("one route of race 2", routetext::write(2, {&b}));
    const std::string text = routetext::write(1, {&a});
    seeds.add("cut", text.substr(0, text.size() / 2));
    seeds.add("header only", text.substr(0, 24));
}
