#!/usr/bin/env bash
# Scanning speed: 500 copies of the small video fixtures in nested folders,
# catalogued by dodidove-scan into a fresh database, against exiftool -r on
# the same folder, in the same run.  The two alternate, three rounds each, and
# the medians are compared (target: a ratio of at most 1.0).
#
# exiftool -r reads only the files whose extension it knows, and it does not
# know ".lrf", which the catalogue accepts; the reference is told to read those
# too (-ext+ LRF), so both read the same 500 files.  The number of files each
# read is printed.
#
# Where the time goes is printed too: the processor time of each (the tool's
# own work is the same file by file in both), and dodidove-scan without the
# tool (walking the folders, reading the file system, storing the rows and
# reporting each file).  Wall time above processor time is waiting: on the
# tool between files, or for a core on a loaded machine.
#
#   bench/scan.sh [BUILD_DIR]     (default: ./build)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
scan=$build/dodidove-scan
[ -x "$scan" ] || { echo "bench/scan: build the dodidove-scan target first ($scan)" >&2; exit 1; }
command -v exiftool >/dev/null || { echo "bench/scan: exiftool is not installed" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The small clips the catalogue accepts; one made here when the fixtures are
# missing.
sources=()
for f in "$build/fixtures/h264_aac.mp4" "$build/fixtures/copy.lrf" "$build/fixtures/video_only.mp4" \
         "$build/fixtures/ntsc_2997.mp4"; do
  [ -f "$f" ] && sources+=("$f")
done
if [ ${#sources[@]} -eq 0 ]; then
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 \
    -f lavfi -i sine=duration=2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$work/clip.mp4"
  sources=("$work/clip.mp4")
fi

media=$work/media
for i in $(seq 0 499); do
  src=${sources[$((i % ${#sources[@]}))]}
  dir=$media/d$((i % 10))/e$((i % 7))
  mkdir -p "$dir"
  cp "$src" "$dir/clip$i.${src##*.}"
done

# Runs a command and appends "wall cpu" (seconds; cpu = user + system of the
# command and its children) to the file named first.
measure() {
  local out=$1; shift
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; } 2>"$work/time"
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time" >>"$out"
}
scan_fresh() {
  rm -f "$work"/catalogue.db3*
  "$scan" --db "$work/catalogue.db3" "$@" --folder "$media"
}

: >"$work/ref"; : >"$work/ours"; : >"$work/own"
for round in 1 2 3; do
  measure "$work/ref" exiftool -r -ext+ LRF "$media"
  measure "$work/ours" scan_fresh
  measure "$work/own" scan_fresh --exiftool ""
done
scan_fresh >"$work/scan.out"
listed=$(tail -n 1 "$work/scan.out")
read_by_tool=$(exiftool -r -ext+ LRF "$media" 2>/dev/null | sed -n 's/^ *\([0-9]*\) image files read$/\1/p')

median() { sort -n -k"$2" "$1" | sed -n 2p | cut -d' ' -f"$2"; }
ref_wall=$(median "$work/ref" 1); ref_cpu=$(median "$work/ref" 2)
our_wall=$(median "$work/ours" 1); our_cpu=$(median "$work/ours" 2)
own_wall=$(median "$work/own" 1); own_cpu=$(median "$work/own" 2)
printf 'files: 500 (%s; read by exiftool -r: %s), cores: %s, load: %s\n' "$listed" "$read_by_tool" "$(nproc)" \
  "$(cut -d' ' -f1 /proc/loadavg)"
printf 'exiftool -r -ext+ LRF:   %6.2f s wall  %6.2f s cpu\n' "$ref_wall" "$ref_cpu"
printf 'dodidove-scan:           %6.2f s wall  %6.2f s cpu\n' "$our_wall" "$our_cpu"
printf 'dodidove-scan, no tool:  %6.2f s wall  %6.2f s cpu\n' "$own_wall" "$own_cpu"
printf 'ratio: %.2f (target <= 1.0)\n' "$(echo "$our_wall / $ref_wall" | bc -l)"
