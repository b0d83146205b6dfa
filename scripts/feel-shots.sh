#!/usr/bin/env bash
# Plays the game headless through scripted touches and keys and saves what its feedback and
# light look like into docs/screens/: break pieces, a blast, night in the open, a torch-lit
# cave and the settings window. Builds the optimised game first (build/bench) unless BUILD
# names another build folder holding `blockfield`.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build/bench}"
if [ -z "${BUILD:-}" ]; then
    ./scripts/install-deps.sh
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBLOCKFIELD_TESTS=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" --target blockfield >/dev/null
fi
game="$PWD/$build/blockfield"
out="$PWD/docs/screens"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# A saved sandbox world to come back to: a first visit, left through the pause panel (which
# saves it). Then the backpack is filled as if the player had been busy: TNT, torches, apples
# and soil in the first four slots of the item bar.
cat >"$work/first-visit.txt" <<'SCRIPT'
wait-seconds 0.5
tap Main/Canvas/UI_Menu/Center/SandBoxButton
wait-seconds 1.5
tap Main/Canvas/UI_GameProcessing/SandBoxTipsButton
wait 5
tap Main/Canvas/UI_GameProcessing/PauseButton
wait 5
tap Main/Canvas/UI_GamePause/Board/QuitButton
wait 5
SCRIPT
"$game" --headless --data-dir "$work/base" --script "$work/first-visit.txt" >/dev/null
python3 - "$work/base/prefs.sqlite3" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
record = json.loads(db.execute("SELECT value FROM prefs WHERE key = 'UserDatas'").fetchone()[0])
carried = [(25, 3), (26, 10), (300, 5), (1, 10)]
for slot, (item, count) in enumerate(carried):
    record["sandBoxItemDatas"][slot] = {"id": item, "count": count}
db.execute("UPDATE prefs SET value = ? WHERE key = 'UserDatas'", (json.dumps(record),))
db.commit()
PY

# The screen is 1280 x 720 with the camera on the player: its feet sit at (640, 334) and one
# block is 51 pixels, so the cell it stands in is centred at (640, 360). Every shot starts from
# a copy of the saved world; a second argument sets the saved world's clock to that hour, as if
# the player had stayed out until then.
run() {
    local name="$1" script="$work/$1.txt"
    cat >"$script"
    cp -r "$work/base" "$work/$name-data"
    if [ -n "${2:-}" ]; then
        python3 - "$work/$name-data/prefs.sqlite3" "$2" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
world = json.loads(db.execute("SELECT value FROM prefs WHERE key = 'MapData'").fetchone()[0])
world["sandBoxTime"] = float(sys.argv[2]) * 15.0
db.execute("UPDATE prefs SET value = ? WHERE key = 'MapData'", (json.dumps(world),))
db.commit()
PY
    fi
    "$game" --headless --data-dir "$work/$name-data" --script "$script" >/dev/null
}

run break <<'SCRIPT'
wait-seconds 0.5
tap Main/Canvas/UI_Menu/Center/LoadSandBoxButton
wait-seconds 1.5
touch down 1 640 308
wait 1
touch up 1 640 308
wait 8
screenshot docs/screens/feel-break.png
SCRIPT

run blast <<'SCRIPT'
wait-seconds 0.5
tap Main/Canvas/UI_Menu/Center/LoadSandBoxButton
wait-seconds 1.5
# TNT in the player's own cell, lit, then a run to the left before it goes off.
key down 1
wait 1
key up 1
touch down 1 640 360
wait 1
touch up 1 640 360
wait 5
key down t
wait 1
key up t
key down a
wait-seconds 0.5
key up a
wait-seconds 0.55
screenshot docs/screens/feel-blast.png
SCRIPT

run night 17.8 <<'SCRIPT'
wait-seconds 0.5
tap Main/Canvas/UI_Menu/Center/LoadSandBoxButton
wait-seconds 6
screenshot docs/screens/feel-night.png
SCRIPT

# The saved player stands on the block at (0, 0): dig five blocks straight down, hollow out
# both sides at the bottom, close the shaft over the head with soil and light a torch, at night
# so that the torch is all the light there is.
run cave 18.2 <<'SCRIPT'
wait-seconds 0.5
tap Main/Canvas/UI_Menu/Center/LoadSandBoxButton
wait-seconds 1.5
tap-world 0 0
wait-seconds 2
tap-world 0 -1
wait-seconds 2
tap-world 0 -2
wait-seconds 2
tap-world 0 -3
wait-seconds 2
tap-world 0 -4
wait-seconds 2
tap-world 1 -4
wait 5
tap-world 1 -3
wait 5
tap-world -1 -4
wait 5
tap-world -1 -3
wait 5
tap Main/Canvas/UI_GameProcessing/ItemBar/Slot3
wait 2
tap-world 0 -2
wait 5
tap Main/Canvas/UI_GameProcessing/ItemBar/Slot1
wait 2
tap-world 1 -4
wait-seconds 2
screenshot docs/screens/feel-torch-cave.png
SCRIPT

run settings <<'SCRIPT'
wait 5
tap Main/Canvas/UI_Menu/SettingsButton
wait 3
tap Main/Canvas/UI_Settings/Board/MusicRow/DownButton
wait 3
screenshot docs/screens/feel-settings.png
SCRIPT

echo "screenshots in $out: feel-break feel-blast feel-night feel-torch-cave feel-settings"
