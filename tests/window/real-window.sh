#!/usr/bin/env bash
# The game in a real X window on a virtual display, worked with real X events (xdotool): the
# button under the mouse lights up, the keys show the focus and Space presses it, the focus
# comes back to the button that opened a window when it closes, and a window pulled wider than
# 8:3 is filled to its right edge. Skips (status 77) only when no virtual display can run.
#   real-window.sh GAME
set -euo pipefail
game=$1
work=$(mktemp -d)
trap 'kill "${game_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; [[ -n "${KEEP:-}" ]] && cp "$work"/*.xwd "$KEEP"/; rm -rf "$work"' EXIT
for tool in Xvfb xdotool xwd python3 jq; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
Xvfb -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "SKIP: Xvfb cannot run: $(cat "$work/xvfb.log")"; exit 77; }
export DISPLAY=":$(cat "$work/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# CI=true makes every run headless; this one must open its window.
unset CI
# The X libraries keep a few allocations to the end; the game's own leaks are the other tests'.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1

# Where the buttons are at 1280x720, from a headless run's scene: a UI object's position is its
# pivot in screen pixels (y up), its rectangle its size in canvas units times the scale.
printf 'wait 30\ndump %s\n' "$work/menu.json" > "$work/dump.txt"
SDL_VIDEODRIVER=dummy "$game" --headless --size 1280x720 --data-dir "$work/headless" --lang en \
    --script "$work/dump.txt" > "$work/headless.log" 2>&1
centre() {  # NAME -> "x y" in X's coordinates (y down)
    jq -r --arg n "$1" '[.. | objects | select(.name == $n)][0] as $o
        | ($o.components[] | select(.type == "RectTransform")) as $r
        | [($o.position[0] + (0.5 - $r.pivot[0]) * $r.sizeDelta[0] * (2 / 3)),
           (720 - ($o.position[1] + (0.5 - $r.pivot[1]) * $r.sizeDelta[1] * (2 / 3)))]
        | map(floor) | join(" ")' "$work/menu.json"
}
read -r start_x start_y <<< "$(centre StartButton)"
read -r settings_x settings_y <<< "$(centre SettingsButton)"

"$game" --size 1280x720 --data-dir "$work/window" --lang en > "$work/game.log" 2>&1 &
game_pid=$!
win=$(timeout 60 xdotool search --sync --onlyvisible --name Blockfield | head -1 || true)
[[ -n "$win" ]] || { echo "FAILED: no game window within 60 s"; cat "$work/game.log"; exit 1; }
xdotool windowmove --sync "$win" 0 0
sleep 3

shot() {  # NAME: the window's pixels now
    sleep "${2:-1}"
    xwd -id "$win" -silent > "$work/$1.xwd"
}
# PICTURE X Y W H -> mean red, green, blue of that box
mean() {
    python3 - "$work/$1.xwd" "$2" "$3" "$4" "$5" << 'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
off, bpp, bpl = h[0] + h[19] * 12, h[11] // 8, h[12]
x0, y0, w, hh = map(int, sys.argv[2:])
s = [0, 0, 0]
for y in range(y0, y0 + hh):
    for x in range(x0, x0 + w):
        p = data[off + y * bpl + x * bpp: off + y * bpl + x * bpp + 3]
        s = [s[0] + p[2], s[1] + p[1], s[2] + p[0]]
print(' '.join(str(v // (w * hh)) for v in s))
PY
}
fail=0
check() {  # MESSAGE CONDITION
    if python3 -c "import sys; sys.exit(0 if ($2) else 1)"; then
        echo "ok: $1"
    else
        echo "FAILED: $1 ($2)"
        fail=1
    fi
}

# Hover: the start button lights up under the mouse and goes back when it leaves.
xdotool mousemove 1270 710
shot away
xdotool mousemove "$start_x" "$start_y"
shot over
read -r r0 g0 b0 <<< "$(mean away $((start_x - 40)) $((start_y - 8)) 80 16)"
read -r r1 g1 b1 <<< "$(mean over $((start_x - 40)) $((start_y - 8)) 80 16)"
check "the button under the mouse lights up" "$r1 + $g1 + $b1 > $r0 + $g0 + $b0 + 30"

# The focus: clicking Settings opens it, Escape closes it and shows the focus on Settings (the
# bright yellow frame just outside the button's top edge), Space opens it again.
xdotool mousemove "$settings_x" "$settings_y" click 1
shot settings-open
read -r r g b <<< "$(mean settings-open 880 330 20 20)"
check "a click opens the settings window (brown board in the middle)" "$r > $b + 30"
xdotool key Escape
shot closed
read -r r g b <<< "$(mean closed 880 330 20 20)"
check "Escape closes it" "not ($r > $b + 30)"
read -r r g b <<< "$(mean closed $((settings_x - 70)) $((settings_y - 33)) 140 2)"
check "the focus frame is back on the Settings button" "$r > 150 and $g > 120 and $b < 120"
xdotool mousemove 1270 710 key space
shot again
read -r r g b <<< "$(mean again 880 330 20 20)"
check "Space presses the focused button" "$r > $b + 30"
xdotool key Escape

# The wide window: pulled to 1800x500, the picture reaches its right edge.
xdotool windowsize --sync "$win" 1800 500
shot wide 3
read -r r g b <<< "$(mean wide 1760 10 30 480)"
check "a window wider than 8:3 is filled to the right edge" "$r + $g + $b > 60"

kill -0 "$game_pid" || { echo "FAILED: the game ended early"; cat "$work/game.log"; exit 1; }
exit $fail
