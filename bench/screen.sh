#!/bin/sh
# Picture-on-screen benchmark: makes the 1080p benchmark media once, installs
# mpv (the reference, Debian package mpv) when it is missing, then runs
# bench_screen, which plays the clip on a private 1920x1080 Xvfb (or on
# BENCH_DISPLAY) with the player's two video surfaces and with mpv's gpu and
# x11 outputs in turn, and prints the medians and the ratios.
#
#   bench/screen.sh [BUILD_DIR [--runs N] [--seconds S]]   (default: ./build, 3 runs of 20 s)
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
exec "$BUILD/bench/bench_screen" "$BUILD/bench-media/bench_1080p_gop30.mp4" "$@"
