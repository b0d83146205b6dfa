#!/usr/bin/env bash
# Builds the benchmarks in Release, runs the ones that carry the performance goals and prints
# each goal's budget beside today's figure. With --write, docs/performance.md gets the table.
# The window benchmark needs an X display; without one it runs under xvfb-run.
#   scripts/bench.sh [--write] [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/.."
write=0
jobs=4
while [[ $# -gt 0 ]]; do
    case "$1" in
        --write) write=1 ;;
        --jobs) jobs="$2"; shift ;;
        *) echo "usage: scripts/bench.sh [--write] [--jobs N]" >&2; exit 2 ;;
    esac
    shift
done
build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBLOCKFIELD_BENCH=ON > /dev/null
cmake --build "$build" --target blockfield_bench -j "$jobs" > /dev/null
out="$build/goals.json"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$build/blockfield_bench" \
    --benchmark_filter='BM_PhysicsStepAgainstRawBox2D|BM_NewSandboxWorld|BM_LoadSandboxWorld|BM_NewWorldByWidth|BM_FrameAgainstWorldWidth|BM_FrameWithItemsAcrossTheWorld|BM_SaveAndReadSandboxWorld|BM_StartUpWithASavedWideWorld|BM_DrawSandboxFrame' \
    --benchmark_format=console --benchmark_out="$out" --benchmark_out_format=json >&2
# The frame in a real window: on the display there is, else on a virtual one.
window_out="$build/window.json"
window=("$build/blockfield_bench" --benchmark_filter='BM_WindowFrame'
    --benchmark_format=console --benchmark_out="$window_out" --benchmark_out_format=json)
if [[ -n "${DISPLAY:-}" ]]; then
    SDL_VIDEODRIVER=x11 "${window[@]}" >&2
else
    xvfb-run -a -s "-screen 0 2560x1440x24" env SDL_VIDEODRIVER=x11 "${window[@]}" >&2
fi
args=("$out" "$window_out")
if [[ $write == 1 ]]; then
    args+=(docs/performance.md)
fi
python3 tools/bench_goals.py "${args[@]}"
