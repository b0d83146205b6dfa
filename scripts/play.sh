#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBLOCKFIELD_TESTS=OFF -DBLOCKFIELD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target blockfield
exec "$build/blockfield" "$@"
