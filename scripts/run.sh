#!/usr/bin/env bash
# Installs what is needed, builds the optimised program and runs it on the
# sample data: in a window when a display is present, otherwise headless,
# writing a screenshot of the last frame.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYFORT_TESTS=OFF -DSKYFORT_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target skyfort
if [ $# -gt 0 ]; then
  exec "$build/skyfort" "$@"
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/skyfort"
else
  "$build/skyfort" --headless --frames 120 --screenshot screenshot.png
  echo "headless run finished; last frame written to screenshot.png"
fi
