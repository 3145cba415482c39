#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/, and runs one target (or every target, one after another) for a bounded time:
#
#     tools/fuzz.sh [target|all] [seconds]        (default: all, 60 s each)
#
# Each run starts from the target's committed seeds (fuzz/corpus/<target>), its regressions
# (fuzz/regressions/<target>) and what earlier runs found (build-fuzz/corpus/<target>, where
# new inputs go). A crash, a hang or a memory blow-up leaves its input in
# build-fuzz/artifacts/<target>/; mend the reader and copy the input into fuzz/regressions/<target>/.
# Not part of CI: ctest only replays the corpora and regressions through the plain driver.
#
# Environment: TW_FUZZ_JOBS (build jobs, 4), TW_FUZZ_SKIP_BUILD=1 (run what is built), ASAN_OPTIONS
# (quarantine_size_mb=64 unless set),
# TW_FUZZ_TMPDIR (the targets' scratch folder; /dev/shm when there is one), TW_FUZZ_RSS_MB (512), TW_FUZZ_TIMEOUT (5 s per input),
# and any further libFuzzer flags in TW_FUZZ_FLAGS. A target's own flags (such as a larger -max_len)
# are in fuzz/<target>.options, one line, where "@FUZZ@" stands for the fuzz folder.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
target="${1:-all}"
seconds="${2:-60}"

export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$root"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTW_SANITIZE=ON -DTW_FUZZ=ON -DTW_BUILD_TESTS=OFF
fi

targets=()
if [ "$target" = "all" ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    targets+=("${name#fuzz_}")
  done
else
  [ -f "$root/fuzz/fuzz_$target.cpp" ] || { echo "fuzz: no target $target (fuzz/fuzz_$target.cpp)" >&2; exit 2; }
  targets=("$target")
fi

programs=()
for t in "${targets[@]}"; do programs+=("fuzz_$t"); done
if [ "${TW_FUZZ_SKIP_BUILD:-0}" != 1 ]; then
  cmake --build "$build" -j "${TW_FUZZ_JOBS:-4}" --target "${programs[@]}"
fi

# A smaller quarantine of freed memory than AddressSanitizer's 256 MB default (the size fuzzing
# services use): a target that frees millions of small blocks otherwise grows past the memory
# limit on the quarantine alone, with its own live memory a few tens of MB.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64}"

# Scratch files live in memory: the readers that write databases and files sync them, which on a
# busy disk takes seconds an input and reads as a hang.
if [ -z "${TW_FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then TW_FUZZ_TMPDIR=/dev/shm; fi
scratch_root="${TW_FUZZ_TMPDIR:-${TMPDIR:-/tmp}}"

status=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$work" "$artifacts"
  seeds=("$root/fuzz/corpus/$t")
  [ -d "$root/fuzz/regressions/$t" ] && seeds+=("$root/fuzz/regressions/$t")
  own=""
  [ -f "$root/fuzz/$t.options" ] && own="$(head -n 1 "$root/fuzz/$t.options")"
  own="${own//@FUZZ@/$root/fuzz}" # "@FUZZ@" in an options line names the fuzz folder (dictionaries)
  # A scratch folder per run, removed afterwards: a target that crashes or times out leaves its
  # own folder behind inside it.
  TMPDIR="$(mktemp -d "$scratch_root/tw-fuzz-run-XXXXXX")"
  export TMPDIR
  echo "fuzz: $t for $seconds s"
  # shellcheck disable=SC2086
  if ! nice -n 19 "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb="${TW_FUZZ_RSS_MB:-512}" \
      -timeout="${TW_FUZZ_TIMEOUT:-5}" -print_final_stats=1 -artifact_prefix="$artifacts/" \
      $own ${TW_FUZZ_FLAGS:-} "$work" "${seeds[@]}"; then
    echo "fuzz: $t found a failure; its input is in $artifacts" >&2
    status=1
  fi
  rm -rf "$TMPDIR"
done
exit $status
