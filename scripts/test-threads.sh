#!/usr/bin/env bash
# Builds the tests labelled 'threads' with ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${SKYFORT_JOBS:-$(nproc)}
# As in scripts/test.sh: a test that cannot draw fails instead of skipping.
export SKYFORT_REQUIRE_GL=${SKYFORT_REQUIRE_GL:-1}
build=build/tsan
# The flags of scripts/test.sh, for the same reasons.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -Og" -DCMAKE_C_FLAGS_DEBUG="-g1 -Og" \
  -DSKYFORT_SANITIZE=thread -DSKYFORT_TESTS=ON -DSKYFORT_BENCH=OFF
cmake --build "$build" -j "$jobs" --target threads_tests
ctest --test-dir "$build" -j "$jobs" -L threads -LE each --output-on-failure --no-tests=ignore
