#!/bin/sh
# Playback benchmark: makes the 1080p benchmark media once, installs mpv (the
# reference player, Debian package mpv) when it is missing, then runs
# bench_playback, which prints its figures and the ratios against the
# references measured in the same run.
#
#   bench/playback.sh [BUILD_DIR [SECTION...]]   (default: ./build, every section)
set -e
BUILD=$(cd "${1:-build}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
if ! command -v mpv >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y mpv >/dev/null
    else
        echo "mpv is missing: run 'sudo apt-get install -y mpv' (the mpv figures are skipped)" >&2
    fi
fi
bash "$HERE/make_bench_media.sh" "$BUILD/bench-media" >&2
if [ $# -gt 0 ]; then shift; fi
exec "$BUILD/bench/bench_playback" "$BUILD/bench-media" "$BUILD/dodidove-probe" "$@"
