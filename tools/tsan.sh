#!/usr/bin/env bash
# Builds the tests of the threaded parts with ThreadSanitizer (g++, -fsanitize=thread) in
# build-tsan/ and runs them: the broadcaster's queue, the log, the library-database lock, the
# library scan thread and the manager around it, the engine's ring buffer, the video sound
# extractor and picture decoder threads, the waveform summary, the session-bus channel's own
# thread and the host channel. Not part of CI (the whole run takes too long there).
#
#     tools/tsan.sh [extra ctest arguments]
#
# A race report fails the test that shows it (TSAN_OPTIONS halt_on_error=1 unless set).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"
export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$root"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=OFF -DTW_SANITIZE_THREAD=ON
fi
programs=(tests_foundation tests_engine tests_assembly tests_library tests_platform tests_app)
cmake --build "$build" -j "${TW_TSAN_JOBS:-4}" --target "${programs[@]}"

# The tests that run more than one thread.
filter='SBroadcastThread|SLog|SDatabaseLock|SmallHelpers|RingBuffer|VideoSoundExtractor|CVideoDecoder'
filter+='|SWaveDataSummary|SLibraryScan|SLibraryMgr|LibraryDetection|SLibSQLDatabaseOpen|DBusNotification|CommObj'
cd "$build"
runner=()
command -v xvfb-run >/dev/null && runner=(xvfb-run -a -s "-screen 0 1600x1000x24")
"${runner[@]}" ctest -j "${TW_TSAN_JOBS:-4}" --output-on-failure -R "$filter" "$@"
