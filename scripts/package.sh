#!/usr/bin/env bash
# Installs what packaging needs, builds the game as Debian builds its packages (dpkg-buildflags'
# flags with every hardening feature, no build type of CMake's own) in Debian's games layout
# (/usr/games, /usr/share/games/blockfield) and makes the Debian package; prints its path.
#   package.sh [BUILD_DIR [PACKAGE_DIR]]   default build/package for both
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
packages=${2:-$build}
./scripts/install-deps.sh package
flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
# CMake reads no CPPFLAGS, where the fortified functions are asked for. Given on every
# configure, the flags of a build folder made before follow too.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games \
    -DCMAKE_C_FLAGS="$(flag CPPFLAGS) $(flag CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)"
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
packages=$(realpath -m "$packages")
rm -f "$packages"/blockfield_*.deb
(cd "$build" && cpack -B "$packages" >&2)
ls "$packages"/blockfield_*.deb
