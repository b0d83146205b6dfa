#!/usr/bin/env bash
# Installs what packaging needs, builds the game in Release and makes the Debian package;
# prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh package
build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack)
ls "$build"/blockfield_*.deb
