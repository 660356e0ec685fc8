// The route text against zlib in the same run: 8 routes of 1,024 points and 60 drops
// each written to text and read back, within 1.5 times of compress plus uncompress of
// the same record bytes; and a 64 KB battle video read in under 1 ms.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "src/fight/BattleVideoFile.h"
#include "src/game/controller/routes/RouteText.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds, so that steps far below one millisecond still add up.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Eight drawn routes: points 0.4 apart along a wavy line, 60 drops over two entries.
std::vector<RouteRecord> routes() {
    std::vector<RouteRecord> out(8);
    for (size_t r = 0; r < out.size(); ++r) {
        RouteRecord& route = out[r];
        route.serial = static_cast<uint16_t>(r);
        route.launchDelay = static_cast<uint32_t>(r * 3000);
        // Each route starts one unit to the right of the one before, so the eight do not hold
        // identical points.
        float x = -8.0f + float(r);
        float y = 0.0f;
        for (size_t p = 0; p < routetext::kMaxPoints; ++p) {
            x += 0.37f;
            // The direction turns every 16 points: points 0 to 15 go down by 2.4 in all, points 16
            // to 31 come back up.
            y += (p / 16) % 2 ? 0.15f : -0.15f;
            route.points.emplace_back(x, y);
        }
        for (uint32_t kind = 0; kind < 2; ++kind) {
            army_t entry;
            entry.type = 0x10000 + kind;
            entry.level = 3;
            // The first entry drops from 1000 to 8250 in steps of 250, the second 17 later each
            // time, so no time occurs twice in a route.
            for (uint32_t d = 0; d < 30; ++d) entry.dropTimes.push_back(1000 + 250 * d + kind * 17);
            route.troops.push_back(entry);
        }
    }
    return out;
}

void BM_RouteTextAgainstZlib(benchmark::State& state) {
    const std::vector<RouteRecord> all = routes();
    std::vector<const RouteRecord*> records;
    // These point into `all`, which is const and outlives them.
    for (const RouteRecord& r : all) records.push_back(&r);
    size_t size = 0;
    const std::string sample = routetext::write(1, records, &size);
    // The same record bytes for zlib alone: read back from the text itself.
    std::vector<uint8_t> plain(size + 1);
    {
        std::vector<uint8_t> packed;
        // The packed bytes start after the first 24 characters, two hex digits to a byte, so "3f"
        // becomes 63. The condition i + 1 < size stops before a lone last digit.
        for (size_t i = 24; i + 1 < sample.size(); i += 2) {
            packed.push_back(static_cast<uint8_t>(std::stoul(sample.substr(i, 2), nullptr, 16)));
        }
        // In and out: the buffer's capacity goes in, the number of bytes written comes back.
        uLongf plainSize = static_cast<uLongf>(plain.size());
        if (uncompress(plain.data(), &plainSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK) {
            state.SkipWithError("the text does not inflate");
            return;
        }
    }
    uint32_t race = 0;
    std::vector<RouteRecord> read;
    // One round trip is checked before the timing, so that the loop does not measure a failing
    // read.
    if (!routetext::read(sample, race, read) || read.size() != all.size()) {
        state.SkipWithError("the text does not read back");
        return;
    }
    double ours = 0, zlib = 0;
    // compressBound is the worst case for this input, so compress cannot run out of room even if
    // the data does not shrink.
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(plain.size())));
    std::vector<uint8_t> unpacked(plain.size());
    for (auto _ : state) {
        // Both sides run in turn within one iteration, so a slow spell of the machine weighs on
        // both. The benchmark's own time covers the two together; the counters below split them.
        auto t = Clock::now();
        const std::string text = routetext::write(1, records);
        benchmark::DoNotOptimize(routetext::read(text, race, read));
        ours += millisecondsSince(t);
        t = Clock::now();
        // compress overwrites this with the packed length, so the full capacity is set again each
        // time. The same goes for unpackedSize.
        uLongf packedSize = static_cast<uLongf>(packed.size());
        compress(packed.data(), &packedSize, plain.data(), static_cast<uLong>(plain.size()));
        uLongf unpackedSize = static_cast<uLongf>(unpacked.size());
        uncompress(unpacked.data(), &unpackedSize, packed.data(), packedSize);
        benchmark::DoNotOptimize(unpacked.data());
        zlib += millisecondsSince(t);
    }
    const double n = double(state.iterations());
    state.counters["record_bytes"] = double(size);
    state.counters["text_chars"] = double(sample.size());
    state.counters["route_text_ms"] = ours / n;
    state.counters["zlib_ms"] = zlib / n;
    // At most 1.5.
    state.counters["route_text_to_zlib"] = zlib > 0 ? ours / zlib : 0;
}
BENCHMARK(BM_RouteTextAgainstZlib)->Unit(benchmark::kMillisecond);

// A battle of 64 KB: 2,000 drops and their events, taps and a route text.
std::string video() {
    VideoTables t;
    t.routeText.assign(8 * 1024, 'a');
    for (int32_t i = 0; i < 1600; ++i) {
        VideoSoliderData drop;
        // The top bit makes these keys negative, while the keys 60 * i below run from 0 to 17,940,
        // so the two groups of events cannot collide.
        drop.key = static_cast<int32_t>(0x80000000u | uint32_t(i));
        drop.skip = 0;
        // The types cycle through seven values, 0x10000 to 0x10006.
        drop.type = 0x10000u + uint32_t(i % 7);
        drop.x = 0.01f * float(i);
        drop.y = 1.0f;
        t.drops.emplace(drop.key, drop);
        t.events.emplace(drop.key, 1);
    }
    for (int32_t i = 0; i < 300; ++i) {
        t.events.emplace(60 * i, 2);
        t.controlFires.emplace(60 * i, kestrel::Vector2F(0.5f, float(i)));
    }
    t.fightTimes = {180000};
    const std::string extra(256, 'e');
    return BattleVideoFile::write(t, &extra);
}

void BM_VideoRead(benchmark::State& state) {
    const std::string bytes = video();
    double ms = 0;
    for (auto _ : state) {
        // Fresh tables for each read, so none starts with the entries of the last. Building and
        // freeing them falls outside the clock below, though inside the benchmark's own time.
        VideoTables tables;
        std::string extra;
        bool hasExtra = false;
        const auto t = Clock::now();
        const bool ok = BattleVideoFile::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), tables,
                                              extra, hasExtra);
        ms += millisecondsSince(t);
        // Tested after the clock has stopped; a failed read ends the run with an error and no
        // counters.
        if (!ok) {
            state.SkipWithError("the video does not read");
            return;
        }
    }
    state.counters["video_kb"] = double(bytes.size()) / 1024.0;
    // Under 1.
    state.counters["read_ms"] = ms / double(state.iterations());
}
BENCHMARK(BM_VideoRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
