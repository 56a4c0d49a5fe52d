#!/usr/bin/env bash
# Configures and builds into build/ (or $CHESSDESK_BUILD_DIR). Extra arguments go to cmake --build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CHESSDESK_BUILD_DIR:-$root/build}
type=${CHESSDESK_BUILD_TYPE:-RelWithDebInfo}
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" ${CHESSDESK_CMAKE_ARGS:-} >&2
fi
cmake --build "$build" "$@" >&2
