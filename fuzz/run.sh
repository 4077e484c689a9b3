#!/usr/bin/env bash
# Coverage-guided fuzzing of the program's parsers.
#
#   bash fuzz/run.sh SECONDS [TARGET...]
#
# Builds the fuzz targets (fuzz/targets/*.cpp) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ (or
# $DODIDOVE_FUZZ_BUILD), installing clang and its runtime libraries first
# when they are missing, then runs each target (every one unless some are
# named) for SECONDS, one after the other.  Each target starts from its
# seeds in fuzz/corpus/<target> (and the test corpus some targets share, see
# more_seeds below) plus what earlier runs found (kept in
# build-fuzz/corpus/<target>), with fuzz/dict/<target>.dict when there is one.
#
# Prints per target the inputs run, executions per second, coverage (edges
# and features) and the corpus size.  Exits 1 when any target met a crash,
# a sanitizer report, a leak, an input running over 2 seconds or over
# 2 GB of memory; the input is kept in build-fuzz/findings/<target>/ and the
# report in build-fuzz/logs/<target>.log.  A fault once fixed gets its input
# committed to fuzz/regressions/<target>/, which the ordinary tests replay.
#
# Not part of the test suite: it takes SECONDS per target.  On a shared
# machine run it as "nice -n 19 bash fuzz/run.sh 600".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: bash fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
build=${DODIDOVE_FUZZ_BUILD:-$root/build-fuzz}
jobs=$(nproc 2>/dev/null || echo 2)

# --- clang and libFuzzer, which the set-up script does not install ----------
missing=()
command -v clang++ >/dev/null 2>&1 || missing+=(clang)
compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
  missing+=(libclang-rt-14-dev)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "fuzz/run.sh needs: ${missing[*]}; install them as root with:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
bash scripts/setup.sh

# --- build --------------------------------------------------------------------
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDODIDOVE_FUZZ=ON -DDODIDOVE_SANITIZE=ON -DDODIDOVE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz | grep -v '^\[' || true
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz/run.sh: the build failed" >&2; exit 1; }

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/targets/*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi

# --- runs ----------------------------------------------------------------------
mkdir -p "$build/logs"
export QT_QPA_PLATFORM=offscreen GST_REGISTRY_FORK=no
# Leaks are checked after every input (libFuzzer), not at exit, where
# GStreamer and GLib keep their caches without a reference LSan can see.
export ASAN_OPTIONS=detect_leaks=1:leak_check_at_exit=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp:print_suppressions=0

# CPU milliseconds the input $2 costs target $1 per run: the process run
# with the input once and four times, the difference divided by three, so
# neither the start-up nor the machine's load counts.
cpu_ms_per_run() {
  local exe=$1 input=$2 one four
  one=$( ( "$exe" -runs=1 "$input" >/dev/null 2>&1; times ) | tail -1)
  four=$( ( "$exe" -runs=4 "$input" >/dev/null 2>&1; times ) | tail -1)
  awk -v a="$one" -v b="$four" 'function ms(t,  p, n, i, s) {
      n = split(t, p, " "); s = 0
      for (i = 1; i <= n; i++) { split(p[i], q, /[ms]/); s += q[1] * 60000 + q[2] * 1000 }
      return s }
    BEGIN { printf "%d\n", (ms(b) - ms(a)) / 3 }'
}

# Seed folders a target shares with the ordinary tests, beside its own
# fuzz/corpus/<target>; fuzz/CMakeLists.txt replays the same folders.
declare -A more_seeds=([pascal]=tests/scripting/pascal/corpus)

# Sanitizer options a target needs beside the common ones.  The caps target
# makes GLib grow its quark table, whose dropped arrays fuzz/lsan.supp names
# by the GLib functions that made them; GLib has no frame pointers, so only
# the full unwinder sees those frames.
declare -A more_asan=([caps_media_type]=fast_unwind_on_malloc=0)

failed=0
summary=()
for t in "${targets[@]}"; do
  exe=$build/fuzz/fuzz_$t
  if [ ! -x "$exe" ]; then
    echo "fuzz/run.sh: no target $t" >&2
    exit 2
  fi
  corpus=$build/corpus/$t
  findings=$build/findings/$t
  log=$build/logs/$t.log
  mkdir -p "$corpus" "$findings/slow-under-load"
  : >"$log"
  echo "== $t: ${seconds} s"
  # libFuzzer's time limit is wall-clock time.  On a loaded machine (the
  # runs are meant to be niced) an ordinary input can pass 2 s; such an
  # input is measured again in processor time, and only one that needs 2 s
  # of it counts as a hang.  Otherwise it is set aside and fuzzing goes on
  # for the rest of the target's time.
  start=$SECONDS
  runs=0 cov=0 ft=0 corp=- slow=0 result=ok
  while :; do
    left=$((seconds - (SECONDS - start)))
    [ "$left" -gt 0 ] || break
    options=(-max_total_time="$left" -timeout=2 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$findings/")
    if [ -f "$root/fuzz/dict/$t.dict" ]; then
      options+=(-dict="$root/fuzz/dict/$t.dict")
    fi
    # The work corpus comes first: new inputs are written there, never into
    # the committed seeds.
    set +e
    seeds=("$root/fuzz/corpus/$t")
    [ -z "${more_seeds[$t]:-}" ] || seeds+=("$root/${more_seeds[$t]}")
    asan=$ASAN_OPTIONS${more_asan[$t]:+:${more_asan[$t]}}
    (cd "$findings" && ASAN_OPTIONS=$asan "$exe" "${options[@]}" "$corpus" "${seeds[@]}") >"$log.part" 2>&1
    rc=$?
    set -e
    cat "$log.part" >>"$log"
    part_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log.part" | tail -1)
    runs=$((runs + ${part_runs:-0}))
    last=$(grep -E '^#[0-9]+[[:space:]].* cov: ' "$log.part" | tail -1 || true)
    c=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    f=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    [ -z "$c" ] || [ "$c" -le "$cov" ] || cov=$c
    [ -z "$f" ] || [ "$f" -le "$ft" ] || ft=$f
    p=$(sed -n 's/.* corp: \([0-9]*\/[0-9A-Za-z]*\).*/\1/p' <<<"$last")
    [ -z "$p" ] || corp=$p
    [ $rc -ne 0 ] || break
    kept=$(ls -t "$findings" | grep -v '^slow-under-load$' | head -1 || true)
    if grep -q '^SUMMARY: libFuzzer: timeout' "$log.part" && [ -n "$kept" ]; then
      ms=$(cpu_ms_per_run "$exe" "$findings/$kept")
      if [ "$ms" -lt 2000 ]; then
        echo "   $kept: over 2 s under load, $ms ms of processor time alone: not a hang" | tee -a "$log"
        mv "$findings/$kept" "$findings/slow-under-load/"
        slow=$((slow + 1))
        continue
      fi
    fi
    failed=1
    result="FAILED (exit $rc; input $findings/$kept; report $log)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log.part" | head -3 | sed 's/^/   /' || true
    break
  done
  rm -f "$log.part"
  elapsed=$((SECONDS - start))
  speed=$((runs / (elapsed > 0 ? elapsed : 1)))
  [ "$slow" -eq 0 ] || result="$result ($slow slow under load)"
  summary+=("$(printf '%-18s %10s %9s %7s %8s %12s  %s' "$t" "$runs" "$speed" "$cov" "$ft" "$corp" "$result")")
done

echo
printf '%-18s %10s %9s %7s %8s %12s  %s\n' target runs exec/s edges features corpus result
printf '%s\n' "${summary[@]}"
exit $failed
