// The asset update's costs: working out a 2,000-record version file against its 5 ms
// budget; checking 200 local files of 64 KiB with the engine layer's MD5 beside
// OpenSSL's, and what of an update over them falls on the frame that starts it; and
// 50 files of 256 KiB fetched from the local server through the updater's pool (fresh
// handles, four at a time, each file written and digested as it arrives, then put in
// place and checked) beside one reused libcurl handle fetching them in turn into
// files, digested alike. The paired benchmarks print their ratio
// (`ratio`, the median over the iterations, each pair taking turns at going first).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MD5.h"
#include "Kestrel/src/os/FileSystem.h"
#include "bench/BudgetClock.h"
#include "src/app/AppDelegate.h"
#include "src/script/update/UpdateManager.h"
#include "src/script/update/VersionFile.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/VersionFileWriter.h"
#include "wren/base/Director.h"
#include "wren/base/Ref.h"
#include "wren/base/Scheduler.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace {

constexpr int kRecords = 2000;
constexpr int kLocalFiles = 200;
constexpr size_t kLocalFileBytes = 64 * 1024;
constexpr int kServedFiles = 50;
constexpr size_t kServedFileBytes = 256 * 1024;
constexpr double kParseBudgetMicros = 5000.0;

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// The updater writes into the writable folder, which the engine layer fixes at its
// first use: a temporary one for the whole run.
const wren::test::TempDir& writable() {
    static wren::test::TempDir dir;
    static const bool set = [] {
        wren::FileUtilsLinux::setWritableFolder(dir.path());
        return true;
    }();
    (void)set;
    return dir;
}

// Runs both timings in turn, swapping which goes first, and reports their times and the
// median of their ratios.
void paired(benchmark::State& state, const std::function<double()>& ours, const std::function<double()>& reference,
            const char* oursName, const char* referenceName) {
    std::vector<double> ratios;
    double oursTotal = 0, referenceTotal = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = ours();
            b = reference();
        } else {
            b = reference();
            a = ours();
        }
        oursFirst = !oursFirst;
        oursTotal += a;
        referenceTotal += b;
        ratios.push_back(b > 0 ? a / b : 0);
    }
    std::sort(ratios.begin(), ratios.end());
    const double iterations = static_cast<double>(state.iterations());
    state.counters[oursName] = oursTotal / iterations;
    state.counters[referenceName] = referenceTotal / iterations;
    state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

// ---- the version file -------------------------------------------------------------------------

// 2,000 file records over 20 versions, with a removal each; the installed version is the
// tenth.
std::string largeVersionFile() {
    std::vector<wren::test::VersionEntry> entries;
    for (int v = 0; v < 20; ++v) {
        wren::test::VersionEntry entry{"1.0." + std::to_string(v), {}, {"datafiles/old/" + std::to_string(v) + ".png"}};
        for (int i = 0; i < kRecords / 20; ++i) {
            entry.files.push_back({"datafiles/ui/image/v" + std::to_string(v) + "_" + std::to_string(i) + ".png",
                                   wren::test::md5Hex(std::to_string(v * 1000 + i))});
        }
        entries.push_back(std::move(entry));
    }
    return wren::test::versionFileText(entries);
}

void BM_ParseAndCompareVersionFile(benchmark::State& state) {
    const std::string text = largeVersionFile();
    bench::BudgetClock budget(kParseBudgetMicros);
    size_t fetched = 0;
    for (auto _ : state) {
        budget.start();
        std::vector<versionfile::Records> records;
        if (!versionfile::readRecords(versionfile::parseEntries(text), records) ||
            !versionfile::refusal(records).empty()) {
            state.SkipWithError("refused");
        }
        const versionfile::Plan plan = versionfile::comparePlan(records, "1.0.9", false);
        fetched = plan.downloads.size();
        budget.stop();
        benchmark::DoNotOptimize(plan);
    }
    if (fetched != kRecords / 2) state.SkipWithError("wrong plan");
    budget.report(state);
}
BENCHMARK(BM_ParseAndCompareVersionFile)->Unit(benchmark::kMicrosecond);

// ---- checking local copies --------------------------------------------------------------------

std::vector<std::string> localFiles() {
    std::vector<std::string> paths;
    for (int i = 0; i < kLocalFiles; ++i) {
        const std::string name = "local/" + std::to_string(i) + ".bin";
        writable().write(name, wren::test::HttpTestServer::patternBody(kLocalFileBytes + static_cast<size_t>(i)));
        paths.push_back(writable().file(name));
    }
    return paths;
}

void BM_CheckLocalFilesOverOpenSsl(benchmark::State& state) {
    const std::vector<std::string> paths = localFiles();
    for (const std::string& path : paths) {
        if (UpdateManager::fileDigest(path) != wren::test::md5HexOfFile(path)) state.SkipWithError("the digests differ");
    }
    auto timeAll = [&paths](std::string (*digest)(const std::string&)) {
        const auto begin = Clock::now();
        for (const std::string& path : paths) benchmark::DoNotOptimize(digest(path));
        return millisSince(begin);
    };
    paired(
        state, [&] { return timeAll(&UpdateManager::fileDigest); }, [&] { return timeAll(&wren::test::md5HexOfFile); },
        "kestrel_ms", "openssl_ms");
    state.SetBytesProcessed(state.iterations() * 2 * kLocalFiles * static_cast<int64_t>(kLocalFileBytes));
}
BENCHMARK(BM_CheckLocalFilesOverOpenSsl)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- fetching files ---------------------------------------------------------------------------

class Finished : public UpdateManagerDelegateProtocol {
public:
    void onUpdateStart() override {}
    void onError(int32_t) override { failed = true; }
    void onProgress(int32_t, const std::string&) override {}
    void onSuccess() override { ++successes; }
    void onNewAppRequired(const std::string&) override { failed = true; }
    void onMaintenance(uint32_t, uint32_t) override { failed = true; }
    int successes = 0;
    bool failed = false;
};

void frame() {
    wren::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    wren::PoolManager::getInstance()->getCurrentPool()->clear();
}

// What the reference does with each file, as the updater does: the bytes go to a file
// and through the digest as they arrive.
struct FileSink {
    FILE* file = nullptr;
    kestrel::MD5 digest;
};

size_t writeToSink(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    sink->digest.update(data, size * count);
    return std::fwrite(data, 1, size * count, sink->file);
}

void BM_FetchFilesThroughThePoolOverOneHandle(benchmark::State& state) {
    kestrel::Logger::instance()->setEnabled(false);
    writable();
    // The platform's name ("linux") in the update's address.
    AppDelegate application;
    wren::test::HttpTestServer server;
    wren::test::TempDir served;
    server.serveFolder(served.path());
    const std::string folder = "up/linux/v/";
    std::vector<wren::test::VersionRecord> records;
    std::vector<std::string> urls;
    for (int i = 0; i < kServedFiles; ++i) {
        const std::string path = "datafiles/bench/" + std::to_string(i) + ".bin";
        served.write(folder + path, wren::test::HttpTestServer::patternBody(kServedFileBytes - static_cast<size_t>(i)));
        records.push_back(wren::test::recordOf(served.file(folder), path));
        urls.push_back(server.url("/files/" + folder + path));
    }
    served.write(folder + "flist.bin", wren::test::versionFileText({{"1.0.1", records, {}}}));

    UpdateManager updater;
    Finished finished;
    const std::string local = kestrel::FileSystem::instance()->getCachePath() + "datafiles/bench";
    auto throughThePool = [&] {
        std::error_code ec;
        std::filesystem::remove_all(local, ec);
        std::string base = server.url("/files"), branch = "up", channel = "v";
        updater.start(base, branch, channel);
        updater.setDelegate(&finished);
        finished.successes = 0;
        const auto begin = Clock::now();
        if (!updater.update()) state.SkipWithError("the update did not start");
        // Timed until every file is in place and verified. The reports then reach the
        // delegate one per frame, as the game's pump paces them: not timed.
        while (updater.isDownloading()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        const double elapsed = millisSince(begin);
        while (finished.successes < kServedFiles + 1 && !finished.failed) frame();
        if (finished.failed) state.SkipWithError("the update failed");
        return elapsed;
    };
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* curl = curl_easy_init();
    FileSink sink;
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToSink);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const std::string scratch = writable().file("reference");
    auto oneHandleInTurn = [&] {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
        std::filesystem::create_directories(scratch, ec);
        const auto begin = Clock::now();
        for (size_t i = 0; i < urls.size(); ++i) {
            const std::string target = scratch + "/" + std::to_string(i) + ".bin";
            sink.file = std::fopen(target.c_str(), "wb");
            sink.digest.reset();
            curl_easy_setopt(curl, CURLOPT_URL, urls[i].c_str());
            const bool fetched = sink.file && curl_easy_perform(curl) == CURLE_OK;
            if (sink.file) std::fclose(sink.file);
            if (!fetched || sink.digest.toString() != records[i].digest) state.SkipWithError("perform failed");
        }
        return millisSince(begin);
    };
    paired(state, throughThePool, oneHandleInTurn, "pool_ms", "one_handle_ms");
    curl_easy_cleanup(curl);
    updater.clear();
}
BENCHMARK(BM_FetchFilesThroughThePoolOverOneHandle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// ---- the frame an update starts in --------------------------------------------------------

// An update over 200 current local files of 64 KiB: what `update` costs the frame that
// calls it (the version file fetched and worked out; the copies are read on a worker)
// beside the whole update until the copies are read and found in place.
void BM_UpdateLeavesTheLocalCopiesToAWorker(benchmark::State& state) {
    kestrel::Logger::instance()->setEnabled(false);
    writable();
    AppDelegate application;
    localFiles();
    wren::test::HttpTestServer server;
    wren::test::TempDir served;
    server.serveFolder(served.path());
    std::vector<wren::test::VersionRecord> records;
    for (int i = 0; i < kLocalFiles; ++i) {
        records.push_back(wren::test::recordOf(writable().path(), "local/" + std::to_string(i) + ".bin"));
    }
    served.write("up/linux/v/flist.bin", wren::test::versionFileText({{"1.0.1", records, {}}}));
    UpdateManager updater;
    Finished finished;
    double frameTotal = 0, wholeTotal = 0;
    for (auto _ : state) {
        std::string base = server.url("/files"), branch = "up", channel = "v";
        updater.start(base, branch, channel);
        updater.setDelegate(&finished);
        updater.setVersion("1.0.1");
        const auto begin = Clock::now();
        if (!updater.update()) state.SkipWithError("the update did not start");
        frameTotal += millisSince(begin);
        while (updater.isDownloading()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        wholeTotal += millisSince(begin);
        if (!updater.downloadList().empty()) state.SkipWithError("a current copy would be fetched");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameTotal / n;
    state.counters["whole_ms"] = wholeTotal / n;
    updater.clear();
}
BENCHMARK(BM_UpdateLeavesTheLocalCopiesToAWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
