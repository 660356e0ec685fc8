#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer (plus AddressSanitizer and UBSan)
# and fuzzes each for the given number of seconds (default 60), starting from the
# seeds the target makes itself. Inputs that crash are kept in fuzz/findings/<name>/,
# where the normal test build replays them.
#
#   bash scripts/fuzz.sh [seconds] [name ...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh fuzz
seconds=${1:-60}
shift || true
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DSKYFORT_SANITIZE=fuzzer -DSKYFORT_TESTS=OFF -DSKYFORT_BENCH=OFF
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do
    n=$(basename "$f" .cpp)
    names+=("${n%_fuzz}")
  done
fi
targets=()
for n in "${names[@]}"; do targets+=("${n}_fuzz"); done
targets+=(fuzz_replay)
cmake --build "$build" -j "${SKYFORT_JOBS:-$(nproc)}" --target "${targets[@]}"
# The targets that draw load Mesa: its sanitizer options are the tests' (see
# intercept_tls_get_addr in cmake/TestEnv.cmake).
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LP_NUM_THREADS=0
status=0
for n in "${names[@]}"; do
  corpus="$build/corpus/$n"
  findings="fuzz/findings/$n"
  mkdir -p "$corpus" "$findings"
  "$build/fuzz/fuzz_replay" "$n" --write-seeds "$corpus" >/dev/null
  echo "fuzz: $n for ${seconds}s"
  # No input of the fuzzer's sizes may make a reader allocate more than 64 MiB: buffers
  # follow what the input can hold, never a header's word alone.
  if ! "$build/fuzz/${n}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=64 -timeout=10 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" 2>"$build/$n.log"; then
    echo "fuzz: $n found a fault; the input is in $findings/ (log: $build/$n.log)"
    status=1
  fi
done
exit $status
