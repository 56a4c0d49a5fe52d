#!/usr/bin/env bash
# Configures and builds into build/ (or $CHESSDESK_BUILD_DIR). Extra arguments go to cmake --build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CHESSDESK_BUILD_DIR:-$root/build}
type=${CHESSDESK_BUILD_TYPE:-RelWithDebInfo}
# ccache rewrites paths under the base directory relative to the build directory and leaves the
# working directory out of the hash, so a clone at another path hits the same cache entries.
# A base directory set by the caller (one above several clones) is kept.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# The widget libraries share a precompiled header; ccache caches such compiles only with this.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" ${CHESSDESK_CMAKE_ARGS:-} >&2
fi
cmake --build "$build" "$@" >&2
