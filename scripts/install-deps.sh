#!/usr/bin/env bash
# Installs the Debian packages one use of the repository needs; a no-op when all are present.
#   install-deps.sh play      build the game and play it (the default)
#   install-deps.sh package   also build the Debian package (man page, library dependencies)
#   install-deps.sh test      also build and run the tests and benchmarks
#   install-deps.sh fuzz      build the game with clang and run its fuzz targets
set -euo pipefail
use=${1:-play}
play=(
    build-essential cmake pkg-config
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
    libbox2d-dev nlohmann-json3-dev libtweeny-dev libsqlite3-dev libssl-dev libstb-dev
    libcli11-dev libspdlog-dev libfontconfig-dev fonts-wqy-microhei
)
package=(help2man dpkg-dev)
# The install check validates the desktop file and metainfo, reads the icons' sizes and runs
# lintian over the package; the font tests need a font without Chinese glyphs (DejaVu).
# scripts/crash-test.sh checks the store with sqlite3 and jq; scripts/bench.sh opens its
# windows on a virtual display (xvfb, xauth); the real-window test works its window with X
# events and reads its pixels (xdotool, x11-apps, python3).
test=(libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils appstream file sqlite3 jq
    xvfb xauth fonts-dejavu-core lintian xdotool x11-apps python3)
# scripts/fuzz.sh builds with clang and links its libFuzzer.
fuzz=(clang libclang-rt-14-dev)
case $use in
    play) packages=("${play[@]}") ;;
    fuzz) packages=("${play[@]}" "${fuzz[@]}") ;;
    package) packages=("${play[@]}" "${package[@]}") ;;
    test) packages=("${play[@]}" "${package[@]}" "${test[@]}") ;;
    *)
        echo "usage: $0 [play|package|test|fuzz]" >&2
        exit 2
        ;;
esac
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
