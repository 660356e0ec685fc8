#!/usr/bin/env bash
# Checks that every file the fuzz targets are made of compiles with the clang that
# scripts/fuzz.sh builds them with (Debian 12: clang 14, which takes less of C++20 than
# g++ 12 does), with the fuzzing build's own flags. Only the compiler's checks run: no
# code is generated and nothing is linked (about 430 s of CPU from a clean tree), as
# the test build already links every target, with g++, into its replaying program.
#
#   bash scripts/check-fuzz-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh fuzz
build=build/fuzz-check
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DSKYFORT_SANITIZE=fuzzer -DSKYFORT_SYNTAX_ONLY=ON -DSKYFORT_TESTS=OFF -DSKYFORT_BENCH=OFF >/dev/null
# Every compilation of the build but the replay program's copies of the targets and of
# their test-side helpers (the same files again); ninja makes the generated bindings
# first. No object is ever written, so each runs every time.
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.o\): C\(XX\)\?_COMPILER__.*/\1/p' | grep -v -e '_replay_target\.dir/' -e 'fuzz_replay\.dir/__/')
if [ ${#objects[@]} -eq 0 ]; then
  echo "check-fuzz-build: no compilations found in $build" >&2
  exit 1
fi
ninja -C "$build" -j "${SKYFORT_JOBS:-$(nproc)}" "${objects[@]}"
echo "check-fuzz-build: ${#objects[@]} compilations pass with $(clang++ --version | head -n 1)"
