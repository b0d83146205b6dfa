#!/usr/bin/env bash
# Installs what playing needs, builds the game and starts it; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh play
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
# Every target (the game, its icons, changelog and, with help2man, man page), so that
# `cmake --install build/release` can follow.
cmake --build "$build" -j "$(nproc)"
exec "$build/blockfield" "$@"
