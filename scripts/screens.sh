#!/usr/bin/env bash
# Photographs every window at 16:9 and 20:9 in every language into docs/screens/
# (LANGUAGE-SHAPE-WINDOW.png), by the headless run that checks the windows' layouts on every
# screen shape. Other pictures in the folder are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBLOCKFIELD_SANITIZE=ON -DBLOCKFIELD_TESTS=ON
cmake --build "$build" -j 4 --target blockfield_tests
mkdir -p docs/screens
rm -f docs/screens/{zh,en}-*.png
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BLOCKFIELD_SCREENS_DIR="$PWD/docs/screens" \
    "$build/blockfield_tests" --gtest_filter='WindowLayoutTest.EveryWindow*'
echo "window pictures in docs/screens: $(ls docs/screens/{zh,en}-*.png | wc -l)"
