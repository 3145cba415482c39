#!/usr/bin/env bash
# Builds the tests of the threaded parts with ThreadSanitizer (g++, -fsanitize=thread) in
# build-tsan/ and runs them: the broadcaster's queue and the listeners it posts to, the log, the
# library-database lock, the library scan thread and the manager around it, the engine's ring
# buffer, the session reader thread, the mixer and its thread, the offline render, the audio
# device callbacks, the video sound extractor and picture decoder threads, the waveform summary
# and the waveform loader, the clip iterator, the sound engine bridge and the sound controller,
# the session-bus channel's own thread and the host channel. Not part of CI (the whole run
# takes too long there).
#
#     tools/tsan.sh [extra ctest arguments]
#
# TW_TSAN_JOBS (default 4) sets the build's and the run's parallelism; TW_TSAN_PROGRAMS (a
# space-separated list) builds and runs only those test programs, the most telling first.
# A race report fails the test that shows it (TSan's exit code 66 when a test reported one).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"
jobs="${TW_TSAN_JOBS:-4}"
export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$root"
# Objects do not depend on the folder they are built in, so another checkout reuses them.
export CCACHE_NOHASHDIR=1
# tools/tsan.supp names the libraries built without ThreadSanitizer whose own threads it cannot judge.
export TSAN_OPTIONS="${TSAN_OPTIONS:-second_deadlock_stack=1 history_size=4 suppressions=$root/tools/tsan.supp}"

# Some kernels place mappings where ThreadSanitizer's fixed memory layout expects none
# ("FATAL: ThreadSanitizer: unexpected memory mapping", with many random mmap bits): the build
# (test discovery runs each program) and the run go without address randomisation when that
# can be turned off.
noaslr=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  noaslr=(setarch "$(uname -m)" -R)
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=OFF -DTW_SANITIZE_THREAD=ON
fi
default_programs="tests_engine tests_foundation tests_sequence tests_media tests_assembly tests_library tests_platform tests_app"
read -r -a programs <<< "${TW_TSAN_PROGRAMS:-$default_programs}"
"${noaslr[@]}" cmake --build "$build" -j "$jobs" --target "${programs[@]}"

# The tests that run more than one thread, by suite.
suites=(
  # foundation: the broadcaster's thread and queue, listeners, the log, the database lock,
  # the name look-ups on workers and the developer options they read
  BroadcastThreadTest BroadcastTest MessageListenerTest SLogTest SDatabaseLock LocationTest
  SDebugOptionsTest
  # engine: ring buffer, session reader thread, mixer and mixer thread, offline render,
  # device callbacks, video threads
  RingBuffer ReaderThreadTest MixerTest MixerRenderTest RenderThreadTest AudioRenderInfo CallbackTest
  AudioDeviceCallback VirtualAudioDevice DeviceManagerTest VideoSoundExtractorTest
  CVideoDecoderTest VideoSyncCheck
  # sequence: the waveform loader (SWaveLoadingThrd) and the sound-file registry, clip iterator
  RegistryTest ClipIteratorTest
  # media: the sound engine bridge and its render
  SoundEngineTest SoundEngineCopyTest
  # assembly: the waveform summary
  SWaveDataSummary
  # library: the scan thread and the manager, detection, database open
  ScanTest DemoLibraryScan LibraryMgrTest LibraryChangeTest DetectionTest OpenTest
  # platform and app: the session-bus channel, the host channel, the sound controller
  DBusNotificationChannelTest CommObjTest HostClientTest SoundControllerTest
)
# Every suite is one ctest test (tests/DiscoverSuites.cmake).
filter="^($(IFS='|'; echo "${suites[*]}"))\$"
cd "$build"
runner=()
command -v xvfb-run >/dev/null && runner=(xvfb-run -a -s "-screen 0 1600x1000x24")
"${noaslr[@]}" "${runner[@]}" ctest -j "$jobs" --timeout 900 --output-on-failure -R "$filter" "$@"
