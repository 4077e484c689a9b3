#!/usr/bin/env bash
# Makes the benchmark media in the folder given as first argument, once:
# a file that is already there is kept.  Two 1920x1080 30-second H.264 + AAC
# clips at 30 fps, one with long groups of pictures (300 frames: frame steps
# backwards and accurate seeks are expensive) and one with 30-frame groups.
# Called by the benchmarks, never by the test suite: each file takes some
# tens of seconds to encode.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
mkdir -p "$out"

make_clip() {
  local name=$1 gop=$2
  local target="$out/$name"
  [ -s "$target" ] && return 0
  # Written under a temporary name and renamed, so an interrupted run never
  # leaves a truncated file that a later run would take as done.
  local tmp="$out/.$name.part.mp4"
  echo "make_bench_media: encoding $name (GOP $gop)" >&2
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=30" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g "$gop" -keyint_min "$gop" \
    -sc_threshold 0 -bf 2 -c:a aac -b:a 128k -ac 2 \
    -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 \
    "$tmp"
  mv "$tmp" "$target"
}

make_clip bench_1080p_gop300.mp4 300
make_clip bench_1080p_gop30.mp4 30

for f in bench_1080p_gop300.mp4 bench_1080p_gop30.mp4; do
  printf '  %10d  %s\n' "$(stat -c %s "$out/$f")" "$out/$f"
done
