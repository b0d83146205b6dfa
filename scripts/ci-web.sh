#!/usr/bin/env bash
# CI's browser job, beside scripts/test.sh: on a clean checkout it builds every library the web
# game links and then the game (scripts/web.sh), and plays the page in headless Chromium as a
# phone. Everything stays in build/web/, so a machine that keeps it rebuilds only the game.
set -euo pipefail
cd "$(dirname "$0")/.."
export CI=true
# A CI machine is not shared: every core builds.
export WEB_JOBS=${WEB_JOBS:-$(nproc)}
./scripts/web.sh test </dev/null
