#!/usr/bin/env bash
# CI's browser job, beside scripts/test.sh: on a clean checkout it builds every library the web
# game links and then the game (scripts/web.sh), and plays the page in headless Chromium as a
# phone. The libraries are built into the user's cache folder, which a CI machine may keep
# across clean checkouts: then only the game is built.
set -euo pipefail
cd "$(dirname "$0")/.."
export CI=true
# A CI machine is not shared: every core builds.
export WEB_JOBS=${WEB_JOBS:-$(nproc)}
export BLOCKFIELD_WEB_LIBS=${BLOCKFIELD_WEB_LIBS:-${XDG_CACHE_HOME:-$HOME/.cache}/blockfield/web-libs}
./scripts/web.sh test </dev/null
