#!/usr/bin/env bash
# Makes the corrupt-media corpus from the media fixtures: for each fixture,
# twelve damaged copies named <fixture>.<kind>-<n>.<extension>:
#   trunc-1 .. trunc-5    the first 1, 10, 50, 90 and 99 % of the file
#   headflip-1 .. -3      eight bits flipped in the first 4 KB (the container
#                         header and the first packets)
#   midflip-1, midflip-2  thirty-two bits flipped in the middle third
#   swapped-1             the first 4 KB (a quarter of a smaller file) replaced
#                         by those of a fixture in another container
#   zeromid-1             the middle tenth filled with zeros
# The damage is the same at every run (positions come from a fixed
# sequence seeded per file), so a file that fails once fails again.
# Coreutils only.
#
#   make_corrupt_media.sh [--sample] FIXTURES_DIR OUT_DIR
#
# --sample makes one of the twelve copies of each fixture, the kinds taken
# in turn so that every kind is made at least once (15 files).
set -euo pipefail

sample=0
if [ "${1:-}" = --sample ]; then
  sample=1
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--sample] FIXTURES_DIR OUT_DIR" >&2
  exit 2
fi
fixtures=$1
out=$2

# Each fixture with the fixture whose first bytes make its swapped copy (a
# container of another kind).
pairs=(
  h264_aac.mp4:h264_ac3.ts
  h265_aac.mp4:pal_dv.avi
  video_only.mp4:mpeg2_ac3.mpg
  audio_only.m4a:h264_ac3.ts
  h264_ac3.ts:h264_aac.mp4
  h264_pcm.mov:mpeg2_ac3.mpg
  two_audio.mp4:pal.dv
  ntsc_2997.mp4:h264_ac3.ts
  pal.dv:pal_dv.avi
  ntsc.dv:h264_aac.mp4
  wide.dv:mpeg2_ac3.mpg
  pal_dv.avi:pal.dv
  mpeg2_ac3.mpg:h264_pcm.mov
  cut_indexed.mp4:h264_ac3.ts
  cut_noindex.mp4:pal_dv.avi
)

# A fixed pseudo-random sequence (a 31-bit linear congruential generator).
seed=0
next_random() {
  seed=$(( (seed * 1103515245 + 12345) & 0x7FFFFFFF ))
}

size_of() { stat -c %s "$1"; }

# flip FILE OFFSET BIT: inverts one bit in place.
flip() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  # shellcheck disable=SC2059
  printf "$(printf '\\%03o' $(( byte ^ (1 << $3) )))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# flips FILE COUNT FIRST LENGTH: COUNT bits at positions in [FIRST, FIRST+LENGTH).
flips() {
  local file=$1 count=$2 first=$3 length=$4 k
  [ "$length" -gt 0 ] || return 0
  for (( k = 0; k < count; k++ )); do
    next_random
    local offset=$(( first + seed % length ))
    next_random
    flip "$file" "$offset" $(( seed % 8 ))
  done
}

# variant SRC DONOR OUT KIND-N: writes one damaged copy.
variant() {
  local src=$1 donor=$2 dst=$3 kind=${4%-*} n=${4##*-} size
  size=$(size_of "$src")
  case $kind in
    trunc)
      local percents=(0 1 10 50 90 99) keep
      keep=$(( size * ${percents[$n]} / 100 ))
      [ "$keep" -gt 0 ] || keep=1
      head -c "$keep" "$src" >"$dst"
      ;;
    headflip)
      cp "$src" "$dst"
      flips "$dst" 8 0 $(( size < 4096 ? size : 4096 ))
      ;;
    midflip)
      cp "$src" "$dst"
      flips "$dst" 32 $(( size / 3 )) $(( size / 3 ))
      ;;
    swapped)
      cp "$src" "$dst"
      dd if="$donor" of="$dst" bs=$(( size / 4 < 4096 ? size / 4 : 4096 )) count=1 conv=notrunc status=none
      ;;
    zeromid)
      cp "$src" "$dst"
      dd if=/dev/zero of="$dst" bs=64K seek=$(( size * 45 / 100 )) count=$(( size / 10 )) \
        oflag=seek_bytes iflag=count_bytes conv=notrunc status=none
      ;;
  esac
}

kinds=(trunc-1 trunc-2 trunc-3 trunc-4 trunc-5 headflip-1 headflip-2 headflip-3 midflip-1 midflip-2
       swapped-1 zeromid-1)

mkdir -p "$out"
rm -f "$out"/*.*
made=0
index=0
for pair in "${pairs[@]}"; do
  name=${pair%%:*}
  donor=${pair##*:}
  src=$fixtures/$name
  if [ ! -f "$src" ] || [ ! -f "$fixtures/$donor" ]; then
    echo "make_corrupt_media: missing fixture $src or $fixtures/$donor" >&2
    exit 1
  fi
  base=${name%.*}
  ext=${name##*.}
  for k in "${!kinds[@]}"; do
    kind=${kinds[$k]}
    # The sequence moves on for every variant, made or not: a sample file
    # is the same file as in the whole corpus.
    seed=$(( (index * 12 + k) * 7919 + 12345 ))
    if [ "$sample" = 1 ] && [ $(( index % ${#kinds[@]} )) -ne "$k" ]; then
      continue
    fi
    variant "$src" "$fixtures/$donor" "$out/$base.$kind.$ext" "$kind"
    made=$((made + 1))
  done
  index=$((index + 1))
done
echo "make_corrupt_media: $made files in $out"
