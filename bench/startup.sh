#!/bin/sh
# Start-up benchmark: installs mpv (the reference, Debian package mpv) when it
# is missing, then runs bench_startup, which prints the player's figures
# beside mpv's measured in the same run.
#
#   bench/startup.sh [BUILD_DIR [--runs N]]   (default: ./build, 5 runs)
set -e
BUILD=$(cd "${1:-build}" && pwd)
if ! command -v mpv >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y mpv >/dev/null
    else
        echo "mpv is missing: run 'sudo apt-get install -y mpv' (the mpv figures are skipped)" >&2
    fi
fi
if [ $# -gt 0 ]; then shift; fi
exec "$BUILD/bench/bench_startup" "$BUILD/dodidove" "$@"
