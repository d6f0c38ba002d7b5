#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and starts it in its data folder.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
build=${DREV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDREV_BUILD_TESTS=OFF -DDREV_BUILD_BENCH=OFF ${DREV_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
cd "$build/data"
exec ../zorblins
