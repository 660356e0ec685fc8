// Start-up to the first frame, peak memory: the program (headless, its default scene,
// one frame) against the least GLES2 program that shows a frame of the same kind
// (raw_gles2_startup), each run in a process of its own, taking the peak resident set
// the kernel reports for it. Repetitions alternate the two; `ratio` is the program's
// peak over the reference's. Both load the same driver, which is most of either figure.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// The peak resident set of `argv` run to its end, in MiB; negative when it did not run
// or did not succeed.
double peakMiB(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_StartupPeakMemory(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    double program = 0, reference = 0;
    for (auto _ : state) {
        const double p = peakMiB({SKYFORT_PROGRAM, "--headless", "--frames", "1"});
        const double r = peakMiB({RAW_STARTUP_PROGRAM});
        if (p < 0 || r < 0) {
            state.SkipWithError("a start-up did not run to its end");
            return;
        }
        program += p;
        reference += r;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["program_MiB"] = program / n;
    state.counters["raw_MiB"] = reference / n;
    state.counters["ratio"] = reference > 0 ? program / reference : 0;
}
BENCHMARK(BM_StartupPeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
