#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Only what is missing is installed, so a warm machine passes straight through.
set -euo pipefail

PACKAGES=(g++ cmake ninja-build pkg-config ccache qt6-base-dev qt6-multimedia-dev
          libsqlite3-dev sqlite3 libgtest-dev libgmock-dev fonts-noto-cjk xvfb xauth
          xdotool imagemagick fairy-stockfish espeak-ng sox
          clang-format)

missing=()
for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}" >&2
    SUDO=""
    [[ $(id -u) -eq 0 ]] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
