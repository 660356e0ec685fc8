#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/common/Vector2F.h"

// One drop of the battle video: a unit or spell, where and under which key.
struct VideoSoliderData {
    // The object's tag word.
    int32_t tag = 1;
    int32_t race = 1;
    // The drop key it is stored under.
    int32_t key = 0;
    // The class key of the unit's or spell's record.
    uint32_t type = 0;
    int32_t level = 0;
    // 1: the replay ignores it.
    uint8_t skip = 1;
    float x = 0.0f;
    float y = 0.0f;
};

// What a battle video holds. Every table keeps all records of a key in the order they
// came in: two taps, or two spells, in one tick are two inputs, and a moat spell may
// end and start in one tick.
struct VideoTables {
    // One element after every clear: the battle's recorded length in ms.
    std::vector<int32_t> fightTimes{0};
    std::string routeText;
    std::string mapJson;
    std::multimap<int32_t, VideoSoliderData> drops;
    std::multimap<int32_t, kestrel::Vector2F> controlFires;
    std::multimap<int32_t, int32_t> moatSpells;
    std::multimap<int32_t, int32_t> events;
};

// The file of a battle video: the 34-byte header text and its NUL, then typed chunks
// (u32 type, u32 size, payload; little-endian) in the order 5 routes, 6 map, 4 events,
// 1 drops, 2 taps, 3 moat spells, 7 fight times and, when the scripts give one, 8 the
// scripts' extra text.
class BattleVideoFile {
public:
    static constexpr char kHeader[] = "Mark:QM,version:1.0.1,Code:Binary";
    static constexpr size_t kHeaderBytes = sizeof kHeader;  // the NUL included
    // No text of a video comes near a MiB.
    static constexpr uint32_t kMaxTextBytes = uint32_t{1} << 20;

    // The whole file. `extra`, when given, becomes chunk 8.
    static std::string write(const VideoTables& tables, const std::string* extra);

    // Reads a whole file onto `tables` (whose records stay; a text chunk replaces its
    // text). On success `extra` gets chunk 8's text up to its first NUL and `hasExtra`
    // whether there was one. Refused, with `tables` left as they were: a changed
    // header, a cut inside the header or a chunk, a chunk larger than the bytes left
    // (texts also over kMaxTextBytes), event groups of 0 or not summing to the count,
    // chunk 7 without values or missing, non-finite points and an unknown chunk.
    // With `trace`, the reader says what it meets there: both header texts, a line a
    // chunk ("Video DateType"), each tap and fight time, and at the end
    // "VideoReadSuccess" or, for a refused file, a line that starts "VideoReadFail!".
    static bool read(const uint8_t* data, size_t size, VideoTables& tables, std::string& extra, bool& hasExtra,
                     std::FILE* trace = nullptr);
};
