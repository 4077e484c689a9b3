#!/usr/bin/env bash
# One entry point for the two things a developer does on a fresh machine:
#   scripts/dev.sh run    install what is missing, build, start the player
#   scripts/dev.sh test   install what is missing, build, run every test
#                         (then once more under AddressSanitizer + UBSan)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/setup.sh

configure_and_build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DDODIDOVE_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "${1:-run}" in
  run)
    configure_and_build build -DDODIDOVE_TESTS=OFF
    shift || true
    exec ./build/dodidove "$@"
    ;;
  test)
    start=$(date +%s)
    configure_and_build build
    (cd build && ctest --output-on-failure -j "$jobs" --timeout 600)
    if [ "${DODIDOVE_SKIP_ASAN:-0}" != 1 ]; then
      configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DDODIDOVE_SANITIZE=ON
      (cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --output-on-failure -j "$jobs" --timeout 900)
    fi
    echo "test run took $(( $(date +%s) - start )) s"
    ;;
  *)
    echo "usage: scripts/dev.sh run|test" >&2
    exit 2
    ;;
esac
