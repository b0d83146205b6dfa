#!/usr/bin/env bash
# Photographs every window at 16:9 and 20:9 in every language into docs/screens/
# (LANGUAGE-SHAPE-WINDOW.png) with the game itself: the real executable, headless, plays the
# scripts in scripts/screens/ at each screen size and language, opening each window with taps,
# keys and a pad as a player would (the help once for each, as it lists that device's
# controls). notice.txt starts from a store that cannot be read. Other pictures in the folder
# are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBLOCKFIELD_SANITIZE=ON -DBLOCKFIELD_TESTS=ON
cmake --build "$build" -j 4 --target blockfield
root="$PWD"
game="$root/$build/blockfield"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: language, shape name, size, script name.
photograph() {
    local lang=$1 shape=$2 size=$3 script=$4
    local dir="$work/$lang-$shape-$script"
    mkdir -p "$dir/data"
    if [ "$script" = notice ]; then
        head -c 4096 /dev/zero | tr '\0' x >"$dir/data/prefs.sqlite3"
    fi
    if ! (cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy CI=true "$game" --headless \
        --size "$size" --lang "$lang" --data-dir data \
        --script "$root/scripts/screens/$script.txt" >out.txt 2>err.txt); then
        echo "screens: $lang $shape $script failed:" >&2
        cat "$dir/err.txt" >&2
        return 1
    fi
    for picture in "$dir"/*.png; do
        mv "$picture" "docs/screens/$lang-$shape-$(basename "$picture")"
    done
}

mkdir -p docs/screens
rm -f docs/screens/{zh,en}-*.png
# Four runs at a time: the machine is shared.
failed=0
running=0
for lang in zh en; do
    for shape in 16x9:1920x1080 20x9:2400x1080; do
        for script in menus sandbox notice; do
            if [ "$running" -ge 4 ]; then
                wait -n || failed=1
                running=$((running - 1))
            fi
            photograph "$lang" "${shape%%:*}" "${shape#*:}" "$script" &
            running=$((running + 1))
        done
    done
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
echo "window pictures in docs/screens: $(ls docs/screens/{zh,en}-*.png | wc -l)"
exit $failed
