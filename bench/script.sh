#!/bin/sh
# Runs the script engine benchmark, installing the Lua 5.4 reference
# interpreter first when it is missing (Debian package lua5.4).
set -e
BUILD=${1:-build}
if ! command -v lua5.4 >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y lua5.4 >/dev/null
    else
        echo "lua5.4 is missing: run 'sudo apt-get install -y lua5.4'" >&2
    fi
fi
exec "$BUILD/bench/bench_script" lua5.4
