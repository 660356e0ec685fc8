#!/bin/bash
# Runs the screen checks (the tests SceneScreens.*, GameScreens.* and the play-throughs',
# the defences' and the figures' among them) with every fault printed, and writes the
# list of known faults anew: tests/src/screens/known-faults.txt, or the file named. A
# fault found at every resolution or in every language its run has becomes one line with
# "*" there. For whoever mends screens: mend, run this, and the list's diff shows what
# went.
#
#     bash scripts/screen-faults.sh [BUILD_DIR [OUTPUT]]      (build/asan by default)
#
# The build must hold the test programs (scripts/test.sh makes them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
output=${2:-tests/src/screens/known-faults.txt}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Each test alone (label "each"), all of them printing, every screen.
unset SKYFORT_SCREEN_ONLY
SKYFORT_SCREEN_FAULTS=1 SKYFORT_REQUIRE_GL=${SKYFORT_REQUIRE_GL:-1} \
  ctest --test-dir "$build" -L each -R '(SceneScreens|GameScreens|PlayThrough|PlayThroughDefences|AddsUp|Figures)\.' -j "${SKYFORT_JOBS:-4}" -V >"$log" 2>&1 || true
if ! grep -q 'screen run: ' "$log"; then
  echo "no screen check ran; see the tests' output:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi

{
  echo "# The screen faults known today, one a line: <resolution> <language> <screen> <rule> <path>,"
  echo "# \"*\" where the fault occurs at each resolution or in each language its run has."
  echo "# Written by scripts/screen-faults.sh; the screen checks fail on a fault not listed"
  echo "# here and on a line that no longer occurs (tests/support/KnownScreenFaults.h)."
  sed -E 's/^[0-9]+: //' "$log" | awk '
    /^screen run: / {
      run = $5; setting = $3 " " $4
      covered[run, setting] = 1
      if (!((run, $3) in runRes)) { runRes[run, $3] = 1; resolutions[run] = resolutions[run] " " $3 }
      if (!((run, $4) in runLang)) { runLang[run, $4] = 1; languages[run] = languages[run] " " $4 }
      next
    }
    /^screen fault: / {
      line = substr($0, 15)
      sub(/    # .*$/, "", line)
      split(line, f, " ")
      setting = f[1] " " f[2]
      key = substr(line, length(f[1]) + length(f[2]) + 3)
      screen = f[3]
      run = screen; sub(/:.*$/, "", run)
      keyRun[key] = run
      found[key, setting] = 1
      next
    }
    END {
      for (key in keyRun) {
        run = keyRun[key]
        nr = split(substr(resolutions[run], 2), rs, " ")
        nl = split(substr(languages[run], 2), ls, " ")
        all = 1; count = 0
        for (i = 1; i <= nr; i++) for (j = 1; j <= nl; j++) {
          s = rs[i] " " ls[j]
          if (!((run, s) in covered)) continue
          if ((key, s) in found) count++; else all = 0
        }
        if (all && count > 0) { print "* * " key; continue }
        delete done
        for (j = 1; j <= nl; j++) {
          every = 1; n = 0
          for (i = 1; i <= nr; i++) {
            s = rs[i] " " ls[j]
            if (!((run, s) in covered)) continue
            n++
            if (!((key, s) in found)) every = 0
          }
          if (every && n > 1) {
            print "* " ls[j] " " key
            for (i = 1; i <= nr; i++) done[rs[i] " " ls[j]] = 1
          }
        }
        for (i = 1; i <= nr; i++) {
          every = 1; n = 0
          for (j = 1; j <= nl; j++) {
            s = rs[i] " " ls[j]
            if (!((run, s) in covered)) continue
            n++
            if (!((key, s) in found) || (s in done)) every = 0
          }
          if (every && n > 1) {
            print rs[i] " * " key
            for (j = 1; j <= nl; j++) done[rs[i] " " ls[j]] = 1
          }
        }
        for (i = 1; i <= nr; i++) for (j = 1; j <= nl; j++) {
          s = rs[i] " " ls[j]
          if ((key, s) in found && !(s in done)) print s " " key
        }
      }
    }' | LC_ALL=C sort -k3,3 -k4,4 -k5 -k1,1 -k2,2
} >"$output"
echo "$(grep -vc '^#' "$output") lines in $output"
