#!/usr/bin/env bash
# Proves by play that every shipped level can be won: the autoplayer plays each level headless,
# from a record that stands at that level and is otherwise new, once per seed, and the table
# shows how often it won, how long the wins took in game time and how much health they left.
# Levels 1 to 5 are played again with a human's reaction time (--autoplay-reaction 0.25), and
# the sandbox row counts the new worlds survived to the morning of day 2 (the time is the game
# time it took, the health what was left on waking).
#
#   scripts/prove-levels.sh [SEEDS] [--write] [--levels "1 2 3"] [--no-sandbox]
#
# SEEDS is a count (10 plays seeds 1 to 10, the default) or a list ("3,7,11"). --write puts the
# table into docs/levels.md. The game is build/release/blockfield unless BLOCKFIELD names
# another; runs go in parallel on every core (JOBS to change).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seeds_arg=10
write=0
levels=""
sandbox=1
while [ $# -gt 0 ]; do
    case "$1" in
        --write) write=1 ;;
        --levels) levels="$2"; shift ;;
        --no-sandbox) sandbox=0 ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) seeds_arg="$1" ;;
    esac
    shift
done
if [[ "$seeds_arg" =~ ^[0-9]+$ ]]; then
    seeds=$(seq 1 "$seeds_arg")
else
    seeds=$(echo "$seeds_arg" | tr ',' ' ')
fi
if [ -z "$levels" ]; then
    levels=$(ls assets/levels/Map_*.json | sed 's/.*Map_\([0-9]*\)\.json/\1/' | sort -n)
fi
game=${BLOCKFIELD:-$root/build/release/blockfield}
if [ ! -x "$game" ]; then
    echo "prove-levels: no game at $game (build it: cmake --build build/release, or set BLOCKFIELD)" >&2
    exit 2
fi
command -v sqlite3 >/dev/null || { echo "prove-levels: needs sqlite3" >&2; exit 2; }
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: "KIND LEVEL SEED REACTION" -> "KIND LEVEL SEED STATUS SECONDS HEALTH" in results.
play_one() {
    local kind=$1 level=$2 seed=$3 reaction=$4
    local dir="$work/$kind-$level-$seed-$reaction"
    mkdir -p "$dir/data"
    if [ "$kind" = level ] && [ "$level" -gt 1 ]; then
        # A record as a player who has just reached the level has it: past its first start.
        sqlite3 "$dir/data/prefs.sqlite3" \
            "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL);
             INSERT INTO prefs VALUES ('UserDatas', '{\"level\": $level, \"isNewUserOnAddItem\": false}');"
    fi
    local status=0
    (cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy CI=true timeout 900 \
        "$game" --headless --seed "$seed" --data-dir data --autoplay "$kind" \
        --autoplay-reaction "$reaction" --frames 200000 >out.txt 2>err.txt) || status=$?
    local line seconds=- health=-
    line=$(grep '^autoplay: ' "$dir/out.txt" | tail -1 || true)
    if [ -n "$line" ]; then
        seconds=$(echo "$line" | sed 's/.* after \([0-9.]*\) s.*/\1/')
        health=$(echo "$line" | sed 's/.*health \([0-9.]*\) of.*/\1/')
    fi
    # A run that ended without the autoplayer's word (out of frames) is no win.
    if [ "$status" = 0 ] && ! echo "$line" | grep -q '^autoplay: won'; then
        status=1
    fi
    echo "$kind $level $seed $reaction $status $seconds $health" >"$dir/result"
}
export -f play_one
export work game

{
    for level in $levels; do
        for seed in $seeds; do echo "level $level $seed 0"; done
    done
    for level in $levels; do
        if [ "$level" -le 5 ]; then
            for seed in $seeds; do echo "level $level $seed 0.25"; done
        fi
    done
    if [ "$sandbox" = 1 ]; then
        for seed in $seeds; do echo "sandbox 0 $seed 0"; done
    fi
} | xargs -P "$jobs" -L 1 bash -c 'play_one "$@"' _

cat "$work"/*/result >"$work/all"

median() { sort -n | awk '{v[NR]=$1} END {if (NR==0) {print "-"} else if (NR%2) {printf "%.2f\n", v[(NR+1)/2]} else {printf "%.2f\n", (v[NR/2]+v[NR/2+1])/2}}'; }

row() {  # KIND LEVEL REACTION LABEL
    local runs wins time health
    runs=$(awk -v k="$1" -v l="$2" -v r="$3" '$1==k && $2==l && $4==r' "$work/all" | wc -l)
    wins=$(awk -v k="$1" -v l="$2" -v r="$3" '$1==k && $2==l && $4==r && $5==0' "$work/all" | wc -l)
    time=$(awk -v k="$1" -v l="$2" -v r="$3" '$1==k && $2==l && $4==r && $5==0 {print $6}' "$work/all" | median)
    health=$(awk -v k="$1" -v l="$2" -v r="$3" '$1==k && $2==l && $4==r && $5==0 {print $7}' "$work/all" | median)
    echo "| $4 | $wins/$runs | $time | $health |"
}

table="$work/table.md"
{
    echo "| level | wins/runs | median game time to win (s) | median health left |"
    echo "|---|---|---|---|"
    for level in $levels; do row level "$level" 0 "$level"; done
    for level in $levels; do
        if [ "$level" -le 5 ]; then row level "$level" 0.25 "$level, reaction 0.25 s"; fi
    done
    if [ "$sandbox" = 1 ]; then
        row sandbox 0 0 "sandbox, to day 2 7:00"
        alive=$(awk '$1=="sandbox" && $6!="-" {print $6}' "$work/all" | median)
        echo
        echo "Sandbox worlds: median game time alive $alive s (day 2, 7:00 comes 285 s after a new world's noon, or as soon as the player sleeps in a bed from 18:00, 90 s in)."
    fi
} >"$table"
cat "$table"
failed=$(awk '$5!=0 {print $1, $2, "seed", $3, "reaction", $4, "status", $5}' "$work/all" | sort -k2n)
if [ -n "$failed" ]; then
    echo
    echo "not won:"
    echo "$failed"
fi

if [ "$write" = 1 ]; then
    doc=docs/levels.md
    begin='<!-- prove-levels table: begin -->'
    end='<!-- prove-levels table: end -->'
    if ! grep -qF "$begin" "$doc"; then
        printf '\n## Winnable by play\n\n%s\n%s\n' "$begin" "$end" >>"$doc"
    fi
    {
        echo "$begin"
        echo
        echo "Measured by \`scripts/prove-levels.sh\` with seeds $(echo $seeds | tr ' ' ','):"
        echo
        cat "$table"
        echo
        echo "$end"
    } >"$work/section"
    awk -v b="$begin" -v e="$end" -v f="$work/section" '
        $0 == b {while ((getline line < f) > 0) print line; skip = 1; next}
        $0 == e {skip = 0; next}
        !skip {print}' "$doc" >"$work/doc" && cp "$work/doc" "$doc"
    echo "wrote the table into $doc"
fi
