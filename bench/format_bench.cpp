// The shared text helpers against the C library in the same run: a 64 KB route text
// from hexadecimal and back (at least 5 times faster than sscanf("%2hhx") and
// snprintf("%02x") loops), and a translated "%s beat %s" filled by the checked
// formatter (within 2 times of snprintf).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "src/ui/CheckedFormat.h"
#include "src/ui/FormatHelpers.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// 32 KB of route bytes, 64 KB as text.
std::vector<uint8_t> routeBytes() {
    std::vector<uint8_t> bytes(32 * 1024);
    std::mt19937 random(7);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

std::vector<uint8_t> scanfDecode(const std::string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned char byte = 0;
        if (std::sscanf(text.c_str() + i, "%2hhx", &byte) == 1) bytes.push_back(byte);
    }
    return bytes;
}

std::string printfEncode(const std::vector<uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text.append(pair, 2);
    }
    return text;
}

void BM_HexRatio(benchmark::State& state) {
    const std::vector<uint8_t> bytes = routeBytes();
    const std::string text = bytesToHex(bytes.data(), bytes.size());
    if (hexToBytes(text) != bytes || scanfDecode(text) != bytes || printfEncode(bytes) != text) {
        state.SkipWithError("the conversions disagree");
        return;
    }
    double ours = 0, scanf = 0, oursOut = 0, printf = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        benchmark::DoNotOptimize(hexToBytes(text));
        ours += millisecondsSince(t);
        t = Clock::now();
        benchmark::DoNotOptimize(scanfDecode(text));
        scanf += millisecondsSince(t);
        t = Clock::now();
        benchmark::DoNotOptimize(bytesToHex(bytes.data(), bytes.size()));
        oursOut += millisecondsSince(t);
        t = Clock::now();
        benchmark::DoNotOptimize(printfEncode(bytes));
        printf += millisecondsSince(t);
    }
    const double n = double(state.iterations());
    state.counters["hexToBytes_ms"] = ours / n;
    state.counters["sscanf_ms"] = scanf / n;
    state.counters["bytesToHex_ms"] = oursOut / n;
    state.counters["snprintf_ms"] = printf / n;
    // How many times faster; at least 5 each.
    state.counters["decode_speedup"] = ours > 0 ? scanf / ours : 0;
    state.counters["encode_speedup"] = oursOut > 0 ? printf / oursOut : 0;
}
BENCHMARK(BM_HexRatio)->Unit(benchmark::kMillisecond);

void BM_FormatRatio(benchmark::State& state) {
    // The names change with each fill, as a battle log's do.
    const std::string names[] = {"Alice", "Bob", "Conqueror of the North", "Zed"};
    const std::string format = "%s beat %s";
    double ours = 0, printf = 0, printfOnly = 0;
    size_t i = 0;
    for (auto _ : state) {
        const std::string& a = names[i & 3];
        const std::string& b = names[(i + 1) & 3];
        ++i;
        auto t = Clock::now();
        benchmark::DoNotOptimize(formatChecked(format, {a, b}));
        ours += std::chrono::duration<double, std::nano>(Clock::now() - t).count();
        t = Clock::now();
        char buffer[kCheckedFormatBytes + 1];
        std::snprintf(buffer, sizeof buffer, format.c_str(), a.c_str(), b.c_str());
        benchmark::DoNotOptimize(std::string(buffer));
        printf += std::chrono::duration<double, std::nano>(Clock::now() - t).count();
        // The buffer alone, without the text the callers go on with.
        t = Clock::now();
        std::snprintf(buffer, sizeof buffer, format.c_str(), a.c_str(), b.c_str());
        benchmark::DoNotOptimize(buffer);
        printfOnly += std::chrono::duration<double, std::nano>(Clock::now() - t).count();
    }
    const double n = double(state.iterations());
    state.counters["checked_ns"] = ours / n;
    state.counters["snprintf_ns"] = printf / n;
    state.counters["snprintf_buffer_ns"] = printfOnly / n;
    // At most 2.
    state.counters["checked_to_snprintf"] = printf > 0 ? ours / printf : 0;
    state.counters["checked_to_snprintf_buffer"] = printfOnly > 0 ? ours / printfOnly : 0;
}
BENCHMARK(BM_FormatRatio);

}  // namespace

BENCHMARK_MAIN();
