#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (build/fuzz) and runs each for SECONDS
# (default 60), two at a time. Each run starts from the seed corpus in tests/fuzz/corpus/<target>
# and grows a working corpus in build/fuzz/corpus/<target>; an input that crashes a target is
# written to tests/fuzz/crashes/<target>/, where the test suite replays it from then on.
# Prints, per target, the executions, the coverage reached and whether anything was found.
# FUZZ_JOBS=N runs N targets at a time; FUZZ_TARGETS="script document" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${FUZZ_JOBS:-2}"
build=build/fuzz

./scripts/install-deps.sh fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLOCKFIELD_FUZZ=ON \
    -DBLOCKFIELD_WERROR=ON \
    -DBLOCKFIELD_TESTS=OFF -DBLOCKFIELD_BENCH=OFF >/dev/null
read -r -a targets <<<"${FUZZ_TARGETS:-save_record saved_world script document store_file settings backup_name asset_table sprite_art sdk_messages}"
cmake --build "$build" -j 4 --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run() {
    local target=$1
    local work="$build/corpus/$target" crashes="tests/fuzz/crashes/$target"
    mkdir -p "$work" "$crashes"
    # A store file needs a few pages to reach past its first.
    local max_len=8192
    [ "$target" != store_file ] || max_len=32768
    # A crashing input stops the run at once; the rest of the time is not spent.
    "$build/fuzz_$target" "$work" "tests/fuzz/corpus/$target" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$crashes/" >"$build/$target.log" 2>&1 || true
}

mkdir -p "$build"
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n
    done
    echo "fuzzing $target for ${seconds}s"
    run "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
    log="$build/$target.log"
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
    found=$(grep -cE '^==[0-9]+==ERROR|fuzz: broken|SUMMARY: (Address|Undefined)|ALARM: working on the last Unit|out-of-memory' "$log" || true)
    if [ "$found" -gt 0 ]; then
        status=1
        echo "$target: FOUND A FAULT after $execs runs (see $log and tests/fuzz/crashes/$target/)"
    else
        echo "$target: $execs runs, coverage $cov, nothing found"
    fi
done
exit $status
