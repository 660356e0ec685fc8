#!/usr/bin/env bash
# Runs the test programs of a build tree the two ways the suite's shards never do: every
# test alone in a process of its own, and each whole program in shuffled orders. A test
# that leans on what an earlier one left behind (a shared object, a cache, a pool not
# drained) fails one of them. Too slow for CI; run it by hand on a built tree:
#
#   bash scripts/test-order.sh [BUILD_DIR] [SEEDS] [PROGRAMS...]
#
# BUILD_DIR defaults to build/asan, SEEDS (a count: seeds 1..N) to 20, the programs to
# every *_tests program of the tree. SKYFORT_ORDER_MODE=alone or =shuffle runs one half.
# Logs of the failures go to BUILD_DIR/test-order/.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build/asan}")
seeds=${2:-20}
shift $(($# < 2 ? $# : 2))
jobs=${SKYFORT_JOBS:-3}
mode=${SKYFORT_ORDER_MODE:-both}
export SKYFORT_REQUIRE_GL=${SKYFORT_REQUIRE_GL:-1}

# The environment the suite's own runs give the programs (cmake/TestEnv.cmake).
envscript=$(mktemp)
trap 'rm -f "$envscript"' EXIT
cat >"$envscript" <<EOF
set(CMAKE_BINARY_DIR "$build")
include("$root/cmake/TestEnv.cmake")
foreach(v IN LISTS SKYFORT_TEST_ENV)
  message("\${v}")
endforeach()
EOF
mapfile -t testenv < <(cmake -P "$envscript" 2>&1)
export "${testenv[@]}"

if [ $# -gt 0 ]; then
  programs=("$@")
else
  mapfile -t programs < <(find "$build/tests" -maxdepth 1 -type f -perm -u+x -name '*_tests' -printf '%f\n' | sort)
fi
logs=$build/test-order
mkdir -p "$logs"
cd "$build/tests"
failed=0

for p in "${programs[@]}"; do
  prog=$build/tests/$p
  if [ "$mode" != shuffle ]; then
    # Full names from the listing: "Suite." lines, then indented test names (a
    # parameterised one followed by a comment).
    mapfile -t names < <("$prog" --gtest_list_tests |
      awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }')
    echo "== $p: ${#names[@]} tests, each alone"
    printf '%s\n' "${names[@]}" |
      xargs -P "$jobs" -I{} sh -c '
        log="$2/alone-$(printf %s "$1" | tr "/" "_").log"
        if "$0" --gtest_filter="$1" >"$log" 2>&1; then rm -f "$log"; else echo "FAIL alone: $1 ($log)"; fi
      ' "$prog" {} "$logs" | tee "$logs/$p.alone.txt"
    [ -s "$logs/$p.alone.txt" ] && failed=1
  fi
  if [ "$mode" != alone ]; then
    echo "== $p: shuffled, seeds 1..$seeds"
    seq 1 "$seeds" |
      xargs -P "$jobs" -I{} sh -c '
        log="$2/shuffle-$(basename "$0")-$1.log"
        if "$0" --gtest_shuffle --gtest_random_seed="$1" >"$log" 2>&1; then rm -f "$log"
        else echo "FAIL seed $1: $(grep -m3 -E "^\[  FAILED  \] [^ ]+\.[^ ]+|ERROR: |Segmentation|Aborted" "$log" | tr "\n" " ") ($log)"; fi
      ' "$prog" {} "$logs" | tee "$logs/$p.shuffle.txt"
    [ -s "$logs/$p.shuffle.txt" ] && failed=1
  fi
done

if [ $failed -ne 0 ]; then
  echo "Some tests depend on their order: see above."
  exit 1
fi
echo "Every test passed alone and in every order tried."
