#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Vector2F.h"

// One troop entry of an air-ship route: a kind of troop or spell at a level, with the
// flight time in ms at which each of its units drops. Types 250, 251 and 252 mark the
// guild army.
struct army_t {
    uint32_t type = 0;
    uint32_t level = 0;
    // The next drop time to use; never stored in the route text.
    uint32_t next = 0;
    std::vector<uint32_t> dropTimes;

    uint32_t count() const { return static_cast<uint32_t>(dropTimes.size()); }
};

// One air-ship route as the route text carries it.
struct RouteRecord {
    uint16_t serial = 0;
    uint16_t shipLevel = 0;
    uint32_t launchDelay = 0;
    float speed = 1.0f;
    std::vector<kestrel::Vector2F> points;
    std::vector<army_t> troops;

    // 16 + 8 per point + 12 + 4 per drop time for each entry; 0 without points.
    size_t recordSize() const;
};

// The routes of an attack as the server and the battle videos carry them: lower-case
// hexadecimal of a 12-byte header (u16 0, u8 route count, u8 1, u32 race, u32 S) and
// the zlib stream of the S bytes of route records plus one pad byte.
namespace routetext {

// What a text may hold: the spline of a route has room for 1024 points, and no route
// set comes near a MiB of records.
constexpr size_t kMaxPoints = 1024;
constexpr size_t kMaxRecordBytes = size_t{1} << 20;
constexpr size_t kHeaderBytes = 12;

// The records with points, in order (at most 255: the count is one byte); the empty
// text when none has points or compression fails. `recordBytes` gets S.
std::string write(uint32_t race, const std::vector<const RouteRecord*>& records, size_t* recordBytes = nullptr);

// Reads a text into `race` and `records` (replaced). False, with both left as they
// were, for anything but even-length hexadecimal of a header of race 1 or 2 with S at
// most kMaxRecordBytes, a stream that inflates to exactly S + 1 bytes, and route
// records that lie within S with 1 to kMaxPoints finite points each.
bool read(const std::string& text, uint32_t& race, std::vector<RouteRecord>& records);

}  // namespace routetext
