#!/usr/bin/env bash
# Builds the program in Release and starts it on the demo library, with one command.
# Usage: tools/run.sh [--xvfb] [files...]   (tools/run.sh --help prints this)
#   Installs the packages it needs (tools/setup.sh run), builds "tunewright" and the demo
#   generator in build-run/, writes the full demo library once (into $TW_DEMO_LIBRARY, by default
#   build-run/DemoLibrary) and starts the program with it as its common folder
#   (TW_COMMON_FOLDER). Without a sound card it plays through the Virtual audio device.
#   --xvfb: runs it under a private X server and session bus, saves a screenshot of the window
#   (build-run/screenshot.png) and quits it again.
# $TW_JOBS limits the parallel compile jobs (default: one per core).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TW_RUN_BUILD_DIR:-$here/build-run}"
library="${TW_DEMO_LIBRARY:-$build/DemoLibrary}"

# The part that runs inside the private X server (run.sh --xvfb starts it there).
if [ "${1:-}" = "--in-xvfb" ]; then
  shift
  start=0
  if [ -f "$TW_RUN_LOG" ]; then start="$(wc -c < "$TW_RUN_LOG")"; fi
  "$TW_RUN_PROGRAM" "$@" &
  pid=$!
  for _ in $(seq 1 600); do
    if tail -c +"$((start + 1))" "$TW_RUN_LOG" 2> /dev/null | grep -q "Main window shown"; then break; fi
    kill -0 "$pid" 2> /dev/null || { echo "run: the program ended early"; exit 1; }
    sleep 0.1
  done
  ffmpeg -loglevel error -y -f x11grab -i "$DISPLAY" -frames:v 1 "$TW_RUN_SHOT"
  echo "run: screenshot saved to $TW_RUN_SHOT"
  kill -TERM "$pid"
  wait "$pid"
  exit
fi

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,/^# \$TW_JOBS/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
  exit 0
fi

xvfb=0
if [ "${1:-}" = "--xvfb" ]; then
  xvfb=1
  shift
fi

# The program's windows need a display: without one, say so before anything is built.
if [ "$xvfb" -eq 0 ]; then
  problem=""
  if [ -z "${DISPLAY:-}" ]; then
    problem="cannot open the display: DISPLAY is not set"
  elif command -v xdpyinfo > /dev/null && ! xdpyinfo > /dev/null 2>&1; then
    problem="cannot open the display \"$DISPLAY\" (DISPLAY)"
  fi
  if [ -n "$problem" ]; then
    echo "run: $problem." >&2
    echo "run: start it in a desktop session, or under a private X server: tools/run.sh --xvfb" >&2
    exit 1
  fi
fi

bash "$here/tools/setup.sh" run

export CCACHE_SLOPPINESS=time_macros
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR="$here"
echo "run: building the program in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_SANITIZE=OFF -DTW_BUILD_TESTS=OFF \
  -DTW_BUILD_BENCHMARKS=OFF --log-level=WARNING
cmake --build "$build" --target tunewright make_demo_library -j "${TW_JOBS:-$(nproc)}"

if [ ! -d "$library/Libraries" ]; then
  echo "run: writing the demo library into $library"
  "$build/tools/make_demo_library" "$library"
fi

export TW_COMMON_FOLDER="$library"
if [ -z "${TW_AUDIO_DEVICE:-}" ] && ! grep -q '^ *[0-9]' /proc/asound/cards 2> /dev/null; then
  echo "run: no sound card; playing through the Virtual audio device"
  export TW_AUDIO_DEVICE=Virtual
fi
program="$build/src/program/tunewright"

if [ "$xvfb" -eq 0 ]; then
  exec "$program" "$@"
fi

# Under a private X server: wait for the window (the log says when it is shown), take the
# screenshot, quit (SIGTERM is a quit request) and wait for the program's end.
# Nobody answers a message box there: what one would say goes to the log and standard error.
export TW_NO_MESSAGE_BOXES=1
[ -f "$library/debugoptions.txt" ] || echo "logging=on" > "$library/debugoptions.txt"
export TW_RUN_PROGRAM="$program" TW_RUN_SHOT="$build/screenshot.png" TW_RUN_LOG="$library/logfile.txt"
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" bash "$here/tools/run.sh" --in-xvfb "$@"
