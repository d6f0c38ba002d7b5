#!/usr/bin/env bash
# Installs the Debian packages the build, the game and (with "test") the suite need, when missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config libsdl2-dev libepoxy-dev libgl1-mesa-dri libopenal-dev libmeshoptimizer-dev
      libsndfile1-dev liblua5.1-0-dev libstb-dev fonts-dejavu-core)
if [ "${1:-}" = test ]; then
  pkgs+=(libgtest-dev googletest libgmock-dev libbenchmark-dev libpugixml-dev xvfb xauth xdotool clang-format ccache clang libclang-rt-14-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
