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
# Then AUTOSAVE_KILLS games (default N/10 + 6) of a player who lives through the first
# autosave (180 s of play: the gifts' food eaten, the gifts' sword swung both ways; seeds 2
# and 4) are killed around that autosave, half of them at a moment drawn around the time it
# came in an uninterrupted run, half 0-10 ms after its "Sandbox game saved automatically" line, while its save
# is being built and committed; each is checked as above.
# Last, REVIVE_KILLS games (default N/10 + 6; seeds 3 and 7) are killed in the moments after a
# sandbox revive: the death deleted the saved world, the player watched the video and, reborn, pauses
# (so that it does not die again, which would rightly delete the world, in a headless run far
# quicker than the clock). Killed 0 to 800 ms after the revive, the store must hold a world
# again, and the restarted game's "Load sandbox" must load it; a kill in the first
# revive_grace_ms that finds none is counted apart (the revive's save is written off the frame).
# Usage: scripts/crash-test.sh N [JOBS]
#   BLOCKFIELD=path/to/blockfield chooses the build (default build/release, else build/test).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:?usage: scripts/crash-test.sh N [JOBS]}
jobs=${2:-2}
exe=${BLOCKFIELD:-build/release/blockfield}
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
autosaved='Sandbox game saved automatically'
# Seeds whose autosave player lives through the first autosave, and whose first hostile kills
# a player standing still (tests/play/sandbox/rebirth-seed-N.txt).
autosave_seeds=(2 4)
revive_seeds=(3 7)
# A revive's save is in the store this soon (a default world is built and committed in a few
# milliseconds, on a loaded machine too).
revive_grace_ms=100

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
# The first hostile kills a player who stands still; the rebirth is taken through the video
# (see tests/play/sandbox/rebirth-seed-N.txt) and the reborn player pauses at once.
for seed in "${revive_seeds[@]}"; do
    sed -n '/^touch down/q;/^screenshot\|^dump/!p' "tests/play/sandbox/rebirth-seed-$seed.txt" \
        >"$work/revive$seed.txt"
    printf 'tap PauseButton\nwait-seconds 1000000\nquit\n' >>"$work/revive$seed.txt"
done
# A player who lives through the first autosave: both gifts taken by video (food and swords on
# the item bar), then four minutes of stepping left and right with a strike each way every
# second, a meal every 25 seconds (pie, bread and apple from slots 3, 6 and 5; the sword in 4).
{
    echo "wait 30"
    echo "tap SandBoxButton"
    echo "wait 120"
    echo "tap Main/Canvas/UI_GameProcessing/SandBoxTipsButton"
    echo "wait 10"
    printf 'tap OpenPackButton\nwait 10\ntap Gift_0_Button\nwait 10\ntap GetGiftButton\nwait 10\n'
    printf 'tap Gift_1_Button\nwait 10\n'
    printf 'tap GetGiftButton\nwait 10\n%.0s' 1 2 3
    printf 'tap Main/Canvas/UI_Packer/Frame/CloseButton\nwait 30\n'
    printf 'key down 4\nwait 1\nkey up 4\n'
    meals=(5 3 6)
    for second in $(seq 1 240); do
        if [ $((second % 25)) -eq 0 ]; then
            slot=${meals[$(((second / 25) % 3))]}
            printf 'key down %s\nwait 1\nkey up %s\nwait 1\n' "$slot" "$slot"
            printf 'key down e\nwait 1\nkey up e\nwait 1\nkey down 4\nwait 1\nkey up 4\n'
        fi
        for side in a d; do
            printf 'key down %s\nwait 2\nkey up %s\nwait 1\nkey down j\nwait 1\nkey up j\nwait 24\n' \
                "$side" "$side"
        done
    done
    echo "quit"
} >"$work/autosave.txt"

# Line N of a file; nothing for line 0 (a run killed before its first save).
nth() { [ "$1" -eq 0 ] || sed -n "$1p" "$2"; }

# "blocks creatures items" of every combined save a log holds, in order.
pairs() { grep -o "$saved: blocks [0-9]* creatures [0-9]* items [0-9]*" "$1" | awk '{print $(NF - 4), $(NF - 2), $NF}' || true; }

# Seconds since the epoch of the first line of a log holding TEXT.
logged_at() {
    local line
    line=$(grep -m1 -F "$2" "$1") || return 1
    date -d "${line:0:23}" +%s.%N
}

# Milliseconds to sleep as a fraction for sleep(1).
nap() { sleep "$(($1 / 1000)).$(printf %03d $(($1 % 1000)))"; }

# An uninterrupted run of a game: its saves, and how long it ran.
reference() {
    local name=$1
    shift
    local start=$EPOCHREALTIME
    "$exe" --headless --data-dir "$work/$name" "$@" >/dev/null 2>&1
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }' >"$work/$name.length"
    pairs "$work/$name/blockfield.log" >"$work/$name.pairs"
    echo "$start" >"$work/$name.start"
}
reference reference --script "$work/play.txt"
length=$(cat "$work/reference.length")
# Kills land anywhere from the start to the end of such a run (a loaded machine plays slower).
length_ms=$(awk -v l="$length" 'BEGIN { printf "%d", l * 1000 }')
echo "reference run: $(wc -l <"$work/reference.pairs") combined saves in ${length}s; $runs kills follow"

declare -A autosave_index autosave_ms
for seed in "${autosave_seeds[@]}"; do
    reference "autosave$seed" --seed "$seed" --script "$work/autosave.txt"
    log="$work/autosave$seed/blockfield.log"
    at=$(logged_at "$log" "$autosaved") ||
        { echo "crash-test: the autosave player of seed $seed died before its first autosave"; exit 2; }
    # The autosave's save: the first combined save logged after the autosave's line.
    autosave_index[$seed]=$(grep -F -e "$saved" -e "$autosaved" "$log" | grep -n -F "$autosaved" |
        head -1 | cut -d: -f1)
    autosave_ms[$seed]=$(awk -v a="$(cat "$work/autosave$seed.start")" -v b="$at" 'BEGIN { printf "%d", (b - a) * 1000 }')
    echo "autosave run, seed $seed: $(wc -l <"$work/autosave$seed.pairs") combined saves in $(cat "$work/autosave$seed.length")s, the autosave save ${autosave_index[$seed]}, ${autosave_ms[$seed]} ms after the start"
done
autosave_kills=${AUTOSAVE_KILLS:-$((runs / 10 + 6))}

# Kills the game PID (of SEED) as one kill of KIND asks: "save" anywhere in the reference run; "around"
# from half to one and a half times the autosave's moment; "during" 0-10 ms after the
# autosave's line, while its save is built and committed. Sets `landed` to where it landed.
kill_as() {
    local kind=$1 pid=$2 data=$3 seed=$4 ms
    case $kind in
        save) ms=$((SRANDOM % length_ms)); nap "$ms"; landed="${ms}ms" ;;
        around)
            ms=$((autosave_ms[$seed] / 2 + SRANDOM % (autosave_ms[$seed] + 1)))
            nap "$ms"; landed="${ms}ms" ;;
        during)
            local waited=0
            until grep -qsF "$autosaved" "$data/blockfield.log"; do
                waited=$((waited + 1))
                [ "$waited" -lt 20000 ] && kill -0 "$pid" 2>/dev/null || break
            done
            ms=$((SRANDOM % 10)); nap "$ms"; landed="${ms}ms after the autosave" ;;
    esac
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# One kill and its checks; prints "ok PHASE" or "FAIL reason" (the data is kept in $keep).
one() {
    check "$@" || { mkdir -p "$keep" && rm -rf "${keep:?}/run$2" && mv "$work/run$2" "$keep/"; }
}
check() {
    local kind=$1 i=$2 seed=${3:-1} data="$work/run$2" db ref=reference
    local args=(--script "$work/play.txt")
    db="$data/prefs.sqlite3"
    if [ "$kind" != save ]; then
        ref=autosave$seed args=(--seed "$seed" --script "$work/autosave.txt")
    fi
    "$exe" --headless --data-dir "$data" "${args[@]}" >/dev/null 2>&1 &
    local landed
    kill_as "$kind" $! "$data" "$seed"
    local ms=$landed
    [ -f "$db" ] || { echo "ok before-store at $ms"; rm -rf "$data"; return; }
    [ "$(sqlite3 "$db" 'PRAGMA integrity_check;')" = ok ] || { echo "FAIL $i integrity"; return 1; }
    # Killed between making the file and making its table: an empty store, as on a first start.
    [ "$(sqlite3 "$db" "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs';")" = 1 ] ||
        { echo "ok before-store at $ms"; rm -rf "$data"; return; }
    local user world
    user=$(sqlite3 "$db" "SELECT value FROM prefs WHERE key = 'UserDatas';")
    world=$(sqlite3 "$db" "SELECT value FROM prefs WHERE key = 'MapData';")
    if [ -n "$user" ]; then
        jq -e 'type == "object"' <<<"$user" >/dev/null || { echo "FAIL $i UserDatas"; return 1; }
    fi
    if [ -z "$world" ]; then
        echo "ok before-world at $ms"; rm -rf "$data"; return
    fi
    jq -e 'type == "object"' <<<"$world" >/dev/null || { echo "FAIL $i MapData"; return 1; }
    [ -n "$user" ] || { echo "FAIL $i world without record"; return 1; }
    local stored logged
    stored="$(jq '.blockIDs | length' <<<"$world") $(jq '.monsterTypes | length' <<<"$world") $(jq '[.sandBoxItemDatas[] | select(.id >= 0) | .count] | add // 0' <<<"$user")"
    logged=$(pairs "$data/blockfield.log" | wc -l)
    if [ "$logged" -gt 0 ]; then
        [ "$(nth "$logged" "$work/$ref.pairs")" = "$(pairs "$data/blockfield.log" | tail -1)" ] ||
            { echo "FAIL $i the killed run left the reference path"; return 1; }
    fi
    # Saves are written off the frame and logged once they are in, so the store may be ahead of
    # the log (a fast game hands saves over quicker than the disk takes them; saves waiting
    # together go in as one), never behind it: the stored pair is that of the last logged save
    # or of a later one.
    local phase=logged ahead
    ahead=$(awk -v from="$logged" -v want="$stored" 'NR >= from && $0 == want { print NR - from; exit }' "$work/$ref.pairs")
    [ -n "$ahead" ] ||
        { echo "FAIL $i world and inventory disagree: stored '$stored', last logged save $logged"; return 1; }
    [ "$ahead" -eq 0 ] || phase=unlogged
    if [ "$kind" != save ]; then
        # Where the kill found the autosave: not yet stored, stored but not logged, logged.
        if [ $((logged + ahead)) -lt "${autosave_index[$seed]}" ]; then
            phase=before-autosave
        elif [ "$logged" -lt "${autosave_index[$seed]}" ]; then
            phase=autosave-unlogged
        else
            phase=autosave-logged
        fi
    fi
    "$exe" --headless --data-dir "$data" --script "$work/load.txt" >"$data/restart.out" 2>&1 ||
        { echo "FAIL $i restart exit $?"; return 1; }
    local back
    back=$(pairs "$data/restart.out" | head -1)
    [ "${back%% *} ${back##* }" = "${stored%% *} ${stored##* }" ] ||
        { echo "FAIL $i restart saved '$back' after loading '$stored'"; return 1; }
    echo "ok $phase at $ms after save $logged"
    rm -rf "$data"
}

# One kill in the moments after a revive; prints "ok revive" or "FAIL reason" (the data is
# kept in $keep).
revived() {
    revive "$1" || { mkdir -p "$keep" && rm -rf "${keep:?}/revive$1" && mv "$work/revive$1" "$keep/"; }
}
revive() {
    local i=$1 data="$work/revive$1" db="$work/revive$1/prefs.sqlite3"
    local seed=${revive_seeds[$((i % ${#revive_seeds[@]}))]}
    "$exe" --headless --seed "$seed" --data-dir "$data" --script "$work/revive$seed.txt" \
        >/dev/null 2>&1 &
    local pid=$! waited=0
    until grep -qs AD_SandBoxRevive "$data/analytics.jsonl"; do
        sleep 0.002
        waited=$((waited + 1))
        [ "$waited" -lt 30000 ] || { kill -KILL "$pid"; echo "FAIL revive$i no revive in 60 s"; return 1; }
    done
    local ms=$((SRANDOM % 800))
    nap "$ms"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$(sqlite3 "$db" 'PRAGMA integrity_check;')" = ok ] || { echo "FAIL revive$i integrity"; return 1; }
    local world
    world=$(sqlite3 "$db" "SELECT value FROM prefs WHERE key = 'MapData';")
    if [ -z "$world" ]; then
        # The revive's save is built and committed off the frame, in a few milliseconds; a kill
        # before it is in finds the store as the death left it.
        [ "$ms" -ge "$revive_grace_ms" ] ||
            { echo "ok revive-early at ${ms} ms, before its save was in"; rm -rf "$data"; return; }
        echo "FAIL revive$i no world in the store ${ms} ms after the revive"; return 1
    fi
    jq -e 'type == "object"' <<<"$world" >/dev/null || { echo "FAIL revive$i MapData"; return 1; }
    "$exe" --headless --data-dir "$data" --script "$work/load.txt" >"$data/restart.out" 2>&1 ||
        { echo "FAIL revive$i restart exit $?"; return 1; }
    [ -n "$(pairs "$data/restart.out")" ] ||
        { echo "FAIL revive$i the restarted game loaded no world"; return 1; }
    echo "ok revive at ${ms} ms"
    rm -rf "$data"
}

# Runs COMMAND... in the background as one of at most $jobs, its output to FILE.
spawn() {
    local out=$1
    shift
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    "$@" >"$out" &
}
for ((i = 1; i <= runs; i++)); do
    spawn "$work/result.$i" one save "$i"
done
for ((i = 1; i <= autosave_kills; i++)); do
    seed=${autosave_seeds[$(((i / 2) % ${#autosave_seeds[@]}))]}
    spawn "$work/autosaved.$i" one "$([ $((i % 2)) -eq 0 ] && echo during || echo around)" "a$i" "$seed"
done
revives=${REVIVE_KILLS:-$((runs / 10 + 6))}
for ((i = 1; i <= revives; i++)); do
    spawn "$work/revived.$i" revived "$i"
done
wait

# The results of one kind of kill (the files $work/NAME.*), shown with CRASH_TEST_VERBOSE.
gather() {
    found=$(cat "$work/$1".* 2>/dev/null || true)
    [ -z "${CRASH_TEST_VERBOSE:-}" ] || echo "$found"
}
# How many of the gathered results begin with TEXT.
count() { grep -c "^$1" <<<"$found" || true; }
# Gathers NAME's results and says how many of the TOTAL kills (described as TEXT) failed.
tally() {
    gather "$1"
    failed=$(count FAIL)
    echo "$3: $2, failures: $failed"
}

tally result "$runs" kills
fails=$failed
echo "  killed before the store held a table: $(count 'ok before-store')"
echo "  killed before the first world save: $(count 'ok before-world')"
echo "  stored = the last save logged: $(count 'ok logged')"
echo "  stored = a later save, committed but not yet logged: $(count 'ok unlogged')"
saves=$(grep -o 'after save [0-9]*' <<<"$found" | awk '{print $3}' | sort -n | uniq | wc -l || true)
echo "  kills landed after $saves different saves of the $(wc -l <"$work/reference.pairs")"
grep '^FAIL' <<<"$found" || true
tally autosaved "$autosave_kills" "kills around the autosave"
autosave_fails=$failed
echo "  the autosave not yet stored: $(count 'ok before-')"
echo "  the autosave stored, its line not yet logged: $(count 'ok autosave-unlogged')"
echo "  the autosave stored and logged: $(count 'ok autosave-logged')"
grep '^FAIL' <<<"$found" || true
tally revived "$revives" "kills after a revive"
revive_fails=$failed
echo "  the world in the store: $(count 'ok revive at')"
echo "  no world yet, killed within ${revive_grace_ms} ms, before the revive's save was in: $(count 'ok revive-early')"
grep '^FAIL' <<<"$found" || true
fails=$((fails + autosave_fails + revive_fails))
[ "$fails" -eq 0 ] || { echo "the data of failed runs is in $keep"; exit 1; }
