#!/usr/bin/env bash
# Scanning speed: 500 copies of the small video fixtures in nested folders,
# catalogued by dodidove-scan into a fresh database, against exiftool -r on
# the same folder, in the same run.  Prints both times and their ratio
# (target: at most 1.5).
#
#   bench/scan.sh [BUILD_DIR]     (default: ./build)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
scan=$build/dodidove-scan
[ -x "$scan" ] || { echo "bench/scan: build the dodidove-scan target first ($scan)" >&2; exit 1; }
command -v exiftool >/dev/null || { echo "bench/scan: exiftool is not installed" >&2; exit 1; }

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

now() { date +%s.%N; }

t0=$(now)
exiftool -r "$media" >/dev/null 2>&1 || true
t1=$(now)
"$scan" --db "$work/catalogue.db3" --folder "$media" >"$work/scan.out"
t2=$(now)

listed=$(tail -n 1 "$work/scan.out")
reference=$(echo "$t1 - $t0" | bc -l)
ours=$(echo "$t2 - $t1" | bc -l)
printf 'files: 500 (%s)\n' "$listed"
printf 'exiftool -r:   %.2f s\n' "$reference"
printf 'dodidove-scan: %.2f s\n' "$ours"
printf 'ratio: %.2f (target <= 1.5)\n' "$(echo "$ours / $reference" | bc -l)"
