// Runs a fuzz target without libFuzzer: over its seeds and past findings in the test
// build, and writes the seeds for scripts/fuzz.sh. A reader fault shows as a sanitizer
// report and a failed run, and so does an allocation larger than any input here can
// justify (as libFuzzer's -malloc_limit_mb in scripts/fuzz.sh). One target a run.
//
//   fuzz_replay NAME --check [DIR|FILE ...]   every seed, then every given file
//   fuzz_replay NAME --write-seeds DIR        the seeds as files, for the fuzzer's corpus

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/ReplayTargets.h"
#include "tests/support/AllocationWatch.h"

namespace {

namespace fs = std::filesystem;

// Inputs are seeds and findings of a few kilobytes; readers size their buffers by what
// the input can hold. scripts/fuzz.sh gives libFuzzer the same limit.
constexpr size_t kMaxAllocation = size_t(64) << 20;

const skyfort::fuzz::ReplayTarget* g_target = nullptr;

void runOne(const std::string& bytes) {
    // A copy of exactly the input's size, so that a read past its end is seen.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    g_target->run(copy.empty() ? nullptr : copy.data(), copy.size());
}

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int replayPath(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return 0;  // a target without findings yet
    std::vector<fs::path> files;
    if (fs::is_directory(path, ec)) {
        for (const auto& entry : fs::recursive_directory_iterator(path, ec)) {
            if (entry.is_regular_file(ec) && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
        }
    } else {
        files.push_back(path);
    }
    int count = 0;
    for (const fs::path& file : files) {
        std::string bytes;
        if (!readFile(file, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return -1;
        }
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
        runOne(bytes);
        ++count;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    for (const skyfort::fuzz::ReplayTarget& target : skyfort::fuzz::replayTargets()) {
        if (argc >= 2 && std::strcmp(argv[1], target.name) == 0) g_target = &target;
    }
    if (!g_target) {
        std::fprintf(stderr, "usage: %s NAME --check [DIR|FILE ...] | NAME --write-seeds DIR\nNAME is one of:",
                     argv[0]);
        for (const skyfort::fuzz::ReplayTarget& target : skyfort::fuzz::replayTargets()) {
            std::fprintf(stderr, " %s", target.name);
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The target's name is read; what follows is as for a program of its own.
    --argc;
    ++argv;
    if (argc >= 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        skyfort::fuzz::Seeds seeds;
        g_target->seeds(seeds);
        std::error_code ec;
        fs::create_directories(argv[2], ec);
        for (const auto& [name, bytes] : seeds.items()) {
            std::ofstream out(fs::path(argv[2]) / name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write seed %s\n", name.c_str());
                return 1;
            }
        }
        std::printf("%zu seeds written to %s\n", seeds.items().size(), argv[2]);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        wren::test::AllocationWatch::available();
        wren::test::AllocationWatch::setCeiling(kMaxAllocation);
        skyfort::fuzz::Seeds seeds;
        g_target->seeds(seeds);
        if (seeds.items().empty()) {
            std::fprintf(stderr, "the target has no seeds\n");
            return 1;
        }
        for (const auto& [name, bytes] : seeds.items()) runOne(bytes);
        size_t replayed = seeds.items().size();
        for (int i = 2; i < argc; ++i) {
            const int n = replayPath(argv[i]);
            if (n < 0) return 1;
            replayed += static_cast<size_t>(n);
        }
        // The empty input and a lone byte are where readers most often forget a check.
        runOne(std::string());
        runOne(std::string(1, '\0'));
        std::printf("%zu inputs replayed\n", replayed + 2);
        return 0;
    }
    std::fprintf(stderr, "usage: fuzz_replay %s --check [DIR|FILE ...] | --write-seeds DIR\n", argv[0]);
    return 2;
}
