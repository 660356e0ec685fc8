#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite under them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${SKYFORT_JOBS:-$(nproc)}
# Tests that cannot draw fail instead of skipping: a machine without GL must not pass.
export SKYFORT_REQUIRE_GL=${SKYFORT_REQUIRE_GL:-1}
build=build/asan
# Every benchmark is built too, and the suite runs each once for a moment (label bench).
# -g1: line tables only, so sanitizer reports still name file and line; full debug
# information made the build a good deal slower. -Og: optimised as far as debugging
# allows; with the sanitizers it compiles in little more than half the time of -O1, and
# the suite runs about as fast.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -Og" -DCMAKE_C_FLAGS_DEBUG="-g1 -Og" \
  -DSKYFORT_SANITIZE=address -DSKYFORT_TESTS=ON -DSKYFORT_BENCH=ON
cmake --build "$build" -j "$jobs"
# The test programs run in shards (see tests/CMakeLists.txt); with arguments (say -R Name)
# the selection is yours, and each test can be picked on its own.
if [ $# -eq 0 ]; then set -- -LE each; fi
status=0
runs=$build/Testing/Temporary
rm -f "$runs/LastTestsFailed.log"
ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$runs/LastTestsFailed.log" ]; then
  # A long run's log may be read only at its ends: each failed test's own failures come
  # last, then the end of its output (where a crash or a timeout shows), and nothing of
  # the tests that passed (some print failures on purpose).
  cut -d: -f2- "$runs/LastTestsFailed.log" | while read -r name; do
    echo "---- what failed in $name (from $runs/LastTest.log) ----"
    awk -v n="$name" '$0 ~ /^[0-9]+\/[0-9]+ Testing: / && $NF == n {on = 1}
                      on {print}
                      on && index($0, "\"" n "\" end time") == 1 {exit}' "$runs/LastTest.log" >"$runs/failed-one.log"
    grep -a -E -A6 '(: Failure$|^\[  FAILED  \] [^0-9]|ERROR: (Address|Leak|Thread)Sanitizer|runtime error:|SUMMARY: )' \
      "$runs/failed-one.log" | cut -c1-300 | head -120 || true
    echo "---- the end of $name's output ----"
    tail -n 25 "$runs/failed-one.log" | cut -c1-300
  done
fi
exit "$status"
