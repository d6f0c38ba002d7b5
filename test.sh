#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole suite; GL tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh test
build=${DREV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${DREV_BUILD_TYPE:-Release} -DDREV_BUILD_TESTS=ON ${DREV_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
export DREV_NONINTERACTIVE=1
# Tests never play through the speakers; those that check real output choose OpenAL Soft's wave writer.
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
jobs=$(nproc)
(cd "$build" && ctest --output-on-failure -j "$jobs" -LE gl)
if [ -n "$(cd "$build" && ctest -N -L gl | grep 'Test *#' || true)" ]; then
  (cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" -L gl)
fi
