#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test.
# Usage: tools/build_and_test.sh [build-dir]     (default: build)
# $TW_JOBS sets the parallel compile jobs (default: one per core) and $TW_TEST_JOBS the tests run
# at a time (default: two per compile job, as far as the free memory allows).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"

bash "$here/tools/setup.sh"

jobs="${TW_JOBS:-$(nproc)}"
# Much of a test's time waits on an X server, a program it started or a timer (with one test per
# core, two cores were three quarters busy; TW_TEST_JOBS=3 on two cores ran the tests in 365 s
# instead of 511 s), so two tests run per compile job. A sanitised test process with its X server
# takes up to about 700 MB: no more tests run at once than there are GiB of memory available
# (but never fewer than the compile jobs).
memory_gib=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo 2>/dev/null || true)
test_jobs=$((2 * jobs))
if [ -n "$memory_gib" ] && [ "$memory_gib" -lt "$test_jobs" ]; then
  test_jobs=$((memory_gib > jobs ? memory_gib : jobs))
fi
test_jobs="${TW_TEST_JOBS:-$test_jobs}"
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$here"
# Objects do not depend on the folder they are built in, so another checkout reuses them.
export CCACHE_NOHASHDIR=1

started=$(date +%s)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_FULL_DEBUG_INFO=OFF
cmake --build "$build" -j "$jobs"
built=$(date +%s)

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Window tests need a display: every test runs under a private X server. Every test must pass
# the first time; the heaviest start first (their COST in tests/CMakeLists.txt).
cd "$build"
status=0
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -j "$test_jobs" --timeout 600 2>&1 | tee ctest-output.log ||
  status=$?
tested=$(date +%s)

# Where the time went: the build, the tests and the ten slowest tests.
echo
echo "build: $((built - started)) s, tests: $((tested - built)) s ($test_jobs at a time), total: $((tested - started)) s"
echo "the ten slowest tests:"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+.* ([0-9.]+) sec$/\2 \1/p' ctest-output.log |
  sort -rn | awk 'NR <= 10 { printf "  %8.2f s  %s\n", $1, $2 }'
exit "$status"
