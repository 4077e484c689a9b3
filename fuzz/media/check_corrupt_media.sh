#!/usr/bin/env bash
# Runs the corrupt-media corpus (make_corrupt_media.sh) through the player's
# build and the catalogue's scan:
#
#   check_corrupt_media.sh [--sample] BUILD_DIR
#
# BUILD_DIR holds the built tools and the media fixtures (BUILD_DIR/fixtures).
# --sample takes the 15-file sample instead of the whole corpus (180 files).
#
# Each file goes through
#  - dodidove-probe --play, which builds it as the player does, then plays
#    it for a second, steps a frame forward, seeks, steps back, pauses and
#    quits.  It must print its build result and end with status 0 (played)
#    or 1 (refused with a reason) within 90 seconds, without a crash or a
#    sanitizer report;
#  - dodidove-scan --files into one catalogue for the whole run (exiftool
#    really runs), which must end with status 0; after every file the stock
#    sqlite3 shell's PRAGMA integrity_check must answer "ok".
# At the end it prints, per kind of damage, how the files ended, and the
# longest build.  Exits 1 when any file failed a check.
set -uo pipefail

sample=()
if [ "${1:-}" = --sample ]; then
  sample=(--sample)
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [--sample] BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
probe=$build/dodidove-probe
scan=$build/dodidove-scan
for tool in "$probe" "$scan"; do
  [ -x "$tool" ] || { echo "check_corrupt_media: $tool is not built" >&2; exit 2; }
done
command -v sqlite3 >/dev/null || { echo "check_corrupt_media: the sqlite3 shell is missing" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dodidove-corrupt-XXXXXX")
trap 'rm -rf "$work"' EXIT
bash "$here/make_corrupt_media.sh" "${sample[@]}" "$build/fixtures" "$work/media" >/dev/null || exit 1
catalogue=$work/catalogue.db3
export QT_QPA_PLATFORM=offscreen GST_REGISTRY_FORK=no

declare -A outcomes # "kind outcome" -> count
failures=0
tried=0
longest=0
longest_file=
fail() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

for file in "$work"/media/*; do
  name=$(basename "$file")
  kind=${name#*.}
  kind=${kind%%-*}
  tried=$((tried + 1))

  # --- the player's build and a little playing ---------------------------
  { echo play; sleep 1; echo "step +1"; echo "seek 5000000"; echo "step -1"; echo pause; echo quit; } |
    timeout -k 5 90 "$probe" --play "$file" >"$work/probe.out" 2>"$work/probe.err"
  status=${PIPESTATUS[1]}
  build_line=$(grep -m1 '^BUILD ' "$work/probe.out")
  result=$(sed -n 's/^BUILD result=\([0-9]*\).*/\1/p' <<<"$build_line")
  ms=$(sed -n 's/^BUILD .* ms=\([0-9.]*\).*/\1/p' <<<"$build_line")
  if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$work/probe.err"; then
    fail "$name" "sanitizer report from the probe: $(grep -m1 -E 'ERROR|runtime error' "$work/probe.err")"
    outcome=failed
  elif [ "$status" = 124 ] || [ "$status" = 137 ]; then
    fail "$name" "the probe did not end within 90 s (build line: ${build_line:-none})"
    outcome=failed
  elif [ "$status" != 0 ] && [ "$status" != 1 ]; then
    fail "$name" "the probe ended with status $status"
    outcome=failed
  elif [ -z "$result" ]; then
    fail "$name" "no build result (status $status)"
    outcome=failed
  elif [ "$result" = 4 ]; then
    outcome=refused
  else
    outcome=played
  fi
  if [ -n "$ms" ] && awk -v a="$ms" -v b="$longest" 'BEGIN { exit !(a > b) }'; then
    longest=$ms
    longest_file=$name
  fi

  # --- the scan into the catalogue, and the catalogue's integrity -------------
  "$scan" --db "$catalogue" --any-ext --files "$file" >"$work/scan.out" 2>"$work/scan.err"
  status=$?
  if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$work/scan.err"; then
    fail "$name" "sanitizer report from the scan: $(grep -m1 -E 'ERROR|runtime error' "$work/scan.err")"
  elif [ "$status" != 0 ]; then
    fail "$name" "the scan ended with status $status"
  fi
  integrity=$(sqlite3 "$catalogue" "PRAGMA integrity_check" 2>&1)
  [ "$integrity" = ok ] || fail "$name" "catalogue integrity: $integrity"

  key="$kind $outcome"
  outcomes[$key]=$(( ${outcomes[$key]:-0} + 1 ))
done

listed=$(sqlite3 "$catalogue" "SELECT count(*) FROM VideoFichiers" 2>&1)
echo "files tried: $tried; catalogued: $listed; longest build: ${longest} ms ($longest_file)"
printf '%-10s %7s %8s %7s\n' damage played refused failed
for kind in trunc headflip midflip swapped zeromid; do
  printf '%-10s %7s %8s %7s\n' "$kind" "${outcomes[$kind played]:-0}" "${outcomes[$kind refused]:-0}" \
    "${outcomes[$kind failed]:-0}"
done
if [ "$failures" -gt 0 ]; then
  echo "check_corrupt_media: $failures failures"
  exit 1
fi
