#!/usr/bin/env bash
# Crash harness. Plays a save-heavy sandbox game (digging around the player, picking up what
# drops, saving with P every few frames) and kills it with SIGKILL at a random moment, N
# times. After each kill it checks what the player would find at the next start:
#   1. the store opens and passes SQLite's integrity check;
#   2. both records, UserDatas and MapData, parse as JSON objects;
#   3. world and inventory agree: the stored pair (blocks, creatures, items) is the one of the
#      last save the killed run logged, or of a later one (written off the frame and killed
#      before its log line), as an uninterrupted run of the same game saved them;
#   4. the game restarts, loads the world and saves back the same blocks and items.
# Then it kills REVIVE_KILLS games (default N/10 + 6) in the moments after a sandbox revive:
# the death deleted the saved world, the player watched the video and plays on; killed 0 to
# 800 ms after the revive was asked for, the store must hold a world again, and the restarted
# game's "Load sandbox" must load it.
# Usage: scripts/crash-test.sh N [JOBS]
#   BLOCKFIELD=path/to/blockfield chooses the build (default build/rel, else build/test).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:?usage: scripts/crash-test.sh N [JOBS]}
jobs=${2:-2}
exe=${BLOCKFIELD:-build/rel/blockfield}
[ -x "$exe" ] || exe=build/test/blockfield
exe=$(realpath "$exe")
for tool in sqlite3 jq; do
    command -v "$tool" >/dev/null || { echo "crash-test: needs $tool (scripts/install-deps.sh)"; exit 2; }
done
export CI=true SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keep=${TMPDIR:-/tmp}/blockfield-crash-failures
saved='Sandbox world and user data saved together'

# The game a player plays: a new world, then rounds of breaking the blocks around the player,
# with a save (P) after every tap.
{
    echo "wait 10"
    echo "tap SandBoxButton"
    echo "wait 120"
    echo "tap-world 0 3"
    echo "wait 5"
    for round in 1 2 3; do
        for x in 1 -1 0 2 -2; do
            for y in 0 -1 -2; do
                printf 'tap-world %s %s\nwait 3\nkey down p\nwait 1\nkey up p\nwait 1\n' "$x" "$y"
            done
        done
    done
    echo "quit"
} >"$work/play.txt"
printf 'wait 10\ntap LoadSandBoxButton\nwait 120\nquit\n' >"$work/load.txt"
# Seed 3's first hostile kills a player who stands still; the rebirth is taken through the video
# and the reborn player plays on (see tests/play/sandbox/rebirth-seed-3.txt).
sed -n '/^touch down/q;/^screenshot\|^dump/!p' tests/play/sandbox/rebirth-seed-3.txt >"$work/revive.txt"
printf 'wait-seconds 600\nquit\n' >>"$work/revive.txt"

# Line N of a file; nothing for line 0 (a run killed before its first save).
nth() { [ "$1" -eq 0 ] || sed -n "$1p" "$2"; }

# "blocks creatures items" of every combined save a log holds, in order.
pairs() { grep -o "$saved: blocks [0-9]* creatures [0-9]* items [0-9]*" "$1" | awk '{print $(NF - 4), $(NF - 2), $NF}' || true; }

start=$EPOCHREALTIME
"$exe" --headless --data-dir "$work/reference" --script "$work/play.txt" >/dev/null 2>&1
length=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
# Kills land anywhere from the start to the end of such a run (a loaded machine plays slower).
length_ms=$(awk -v l="$length" 'BEGIN { printf "%d", l * 1000 }')
pairs "$work/reference/blockfield.log" >"$work/reference.pairs"
echo "reference run: $(wc -l <"$work/reference.pairs") combined saves in ${length}s; $runs kills follow"

# One kill and its checks; prints "ok PHASE" or "FAIL reason" (the data is kept in $keep).
one() {
    check "$1" || { mkdir -p "$keep" && rm -rf "${keep:?}/run$1" && mv "$work/run$1" "$keep/"; }
}
check() {
    local i=$1 data="$work/run$1" db
    db="$data/prefs.sqlite3"
    "$exe" --headless --data-dir "$data" --script "$work/play.txt" >/dev/null 2>&1 &
    local pid=$!
    local ms=$((SRANDOM % length_ms))
    sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -f "$db" ] || { echo "ok before-store at ${ms}ms"; rm -rf "$data"; return; }
    [ "$(sqlite3 "$db" 'PRAGMA integrity_check;')" = ok ] || { echo "FAIL $i integrity"; return 1; }
    # Killed between making the file and making its table: an empty store, as on a first start.
    [ "$(sqlite3 "$db" "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs';")" = 1 ] ||
        { echo "ok before-store at ${ms}ms"; rm -rf "$data"; return; }
    local user world
    user=$(sqlite3 "$db" "SELECT value FROM prefs WHERE key = 'UserDatas';")
    world=$(sqlite3 "$db" "SELECT value FROM prefs WHERE key = 'MapData';")
    if [ -n "$user" ]; then
        jq -e 'type == "object"' <<<"$user" >/dev/null || { echo "FAIL $i UserDatas"; return 1; }
    fi
    if [ -z "$world" ]; then
        echo "ok before-world at ${ms}ms"; rm -rf "$data"; return
    fi
    jq -e 'type == "object"' <<<"$world" >/dev/null || { echo "FAIL $i MapData"; return 1; }
    [ -n "$user" ] || { echo "FAIL $i world without record"; return 1; }
    local stored logged
    stored="$(jq '.blockIDs | length' <<<"$world") $(jq '.monsterTypes | length' <<<"$world") $(jq '[.sandBoxItemDatas[] | select(.id >= 0) | .count] | add // 0' <<<"$user")"
    logged=$(pairs "$data/blockfield.log" | wc -l)
    if [ "$logged" -gt 0 ]; then
        [ "$(nth "$logged" "$work/reference.pairs")" = "$(pairs "$data/blockfield.log" | tail -1)" ] ||
            { echo "FAIL $i the killed run left the reference path"; return 1; }
    fi
    # Saves are written off the frame and logged once they are in, so the store may be ahead of
    # the log (a fast game hands saves over quicker than the disk takes them; saves waiting
    # together go in as one), never behind it: the stored pair is that of the last logged save
    # or of a later one.
    local phase=logged ahead
    ahead=$(awk -v from="$logged" -v want="$stored" 'NR >= from && $0 == want { print NR - from; exit }' "$work/reference.pairs")
    [ -n "$ahead" ] ||
        { echo "FAIL $i world and inventory disagree: stored '$stored', last logged save $logged"; return 1; }
    [ "$ahead" -eq 0 ] || phase=unlogged
    "$exe" --headless --data-dir "$data" --script "$work/load.txt" >"$data/restart.out" 2>&1 ||
        { echo "FAIL $i restart exit $?"; return 1; }
    local back
    back=$(pairs "$data/restart.out" | head -1)
    [ "${back%% *} ${back##* }" = "${stored%% *} ${stored##* }" ] ||
        { echo "FAIL $i restart saved '$back' after loading '$stored'"; return 1; }
    echo "ok $phase at ${ms}ms after save $logged"
    rm -rf "$data"
}


# One kill in the moments after a revive; prints "ok revive" or "FAIL reason".
revive() {
    local i=$1 data="$work/revive$1"
    "$exe" --headless --seed 3 --data-dir "$data" --script "$work/revive.txt" >/dev/null 2>&1 &
    local pid=$! waited=0
    until grep -qs AD_SandBoxRevive "$data/analytics.jsonl"; do
        sleep 0.01
        waited=$((waited + 1))
        [ "$waited" -lt 6000 ] || { kill -KILL "$pid"; echo "FAIL revive$i no revive in 60 s"; return 1; }
    done
    local ms=$((SRANDOM % 800))
    sleep "0.$(printf %03d "$ms")"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    local db="$data/prefs.sqlite3"
    [ "$(sqlite3 "$db" 'PRAGMA integrity_check;')" = ok ] || { echo "FAIL revive$i integrity"; return 1; }
    local world
    world=$(sqlite3 "$db" "SELECT value FROM prefs WHERE key = 'MapData';")
    [ -n "$world" ] || { echo "FAIL revive$i no world in the store ${ms}ms after the revive"; return 1; }
    jq -e 'type == "object"' <<<"$world" >/dev/null || { echo "FAIL revive$i MapData"; return 1; }
    "$exe" --headless --data-dir "$data" --script "$work/load.txt" >"$data/restart.out" 2>&1 ||
        { echo "FAIL revive$i restart exit $?"; return 1; }
    [ -n "$(pairs "$data/restart.out")" ] ||
        { echo "FAIL revive$i the restarted game loaded no world"; return 1; }
    echo "ok revive at ${ms}ms"
    rm -rf "$data"
}

for ((i = 1; i <= runs; i++)); do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    one "$i" >"$work/result.$i" &
done
revives=${REVIVE_KILLS:-$((runs / 10 + 6))}
for ((i = 1; i <= revives; i++)); do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    { revive "$i" || { mkdir -p "$keep" && rm -rf "${keep:?}/revive$i" && mv "$work/revive$i" "$keep/"; }; } >"$work/revived.$i" &
done
wait

results=$(cat "$work"/result.*)
[ -z "${CRASH_TEST_VERBOSE:-}" ] || echo "$results"
fails=$(grep -c '^FAIL' <<<"$results" || true)
echo "kills: $runs, failures: $fails"
echo "  killed before the store held a table: $(grep -c '^ok before-store' <<<"$results" || true)"
echo "  killed before the first world save: $(grep -c '^ok before-world' <<<"$results" || true)"
echo "  stored = the last save logged: $(grep -c '^ok logged' <<<"$results" || true)"
echo "  stored = a later save, committed but not yet logged: $(grep -c '^ok unlogged' <<<"$results" || true)"
saves=$(grep -o 'after save [0-9]*' <<<"$results" | awk '{print $3}' | sort -n | uniq | wc -l || true)
echo "  kills landed after $saves different saves of the $(wc -l <"$work/reference.pairs")"
grep '^FAIL' <<<"$results" || true
revived=$(cat "$work"/revived.* 2>/dev/null || true)
[ -z "${CRASH_TEST_VERBOSE:-}" ] || echo "$revived"
revive_fails=$(grep -c '^FAIL' <<<"$revived" || true)
echo "kills after a revive: $revives, failures: $revive_fails"
grep '^FAIL' <<<"$revived" || true
fails=$((fails + revive_fails))
[ "$fails" -eq 0 ] || { echo "the data of failed runs is in $keep"; exit 1; }
