#!/usr/bin/env bash
# The program's real start: on the small demo library, in a temporary HOME and common folder,
# with the Virtual audio device. It waits for the window, saves a screenshot, hands a project
# over from a second launch on the same (private) session bus (a FIFO named as a project, given
# at launch and handed over, is refused without holding it), then quits with SIGTERM and checks
# that the teardown ran in its order and that only the program's XDG folders were made in the home.
# Usage: StartOnDemo.sh <tunewright> <make_demo_library> <screenshot folder>
# Exit 77 (skipped) without a display or an X server to start.
set -euo pipefail

# JUCE keeps a program's one-instance lock in /var/tmp, for the whole machine: a copy of the
# program that another checkout's tests start at the same moment would make this launch take
# itself for a second instance and quit. Where a private mount namespace can be made (as root),
# the script runs in one with a /var/tmp of its own; elsewhere it runs as it is.
if [ -z "${TW_START_TEST_PRIVATE_VAR_TMP:-}" ] && command -v unshare > /dev/null &&
  unshare --mount --propagation private true 2> /dev/null; then
  export TW_START_TEST_PRIVATE_VAR_TMP=1
  exec unshare --mount --propagation private bash -c 'mount -t tmpfs tmpfs /var/tmp 2> /dev/null || true; exec bash "$0" "$@"' "$0" "$@"
fi

program="$(realpath "$1")"
demo="$(realpath "$2")"
shots="$(realpath -m "$3")"

if [ -z "${DISPLAY:-}" ]; then
  if command -v xvfb-run > /dev/null && [ -z "${TW_START_TEST_IN_XVFB:-}" ]; then
    TW_START_TEST_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
  fi
  echo "StartOnDemo: no display; skipped"
  exit 77
fi

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2> /dev/null; then kill -KILL "$pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
export TW_COMMON_FOLDER="$work/common"
export TW_AUDIO_DEVICE=Virtual
export TW_NO_MESSAGE_BOXES=1
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME" "$TW_COMMON_FOLDER"
"$demo" --small "$TW_COMMON_FOLDER" > /dev/null
echo "logging=on" > "$TW_COMMON_FOLDER/debugoptions.txt"
log="$TW_COMMON_FOLDER/logfile.txt"

# A project for the second launch to hand over.
cat > "$work/Handed Over.seq" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Project apptag="QVR" platform="MAC" version="101" LastDefaultTrackNum="1">
  <SoundTrackVolume>1.0000000000</SoundTrackVolume>
  <LeftEdgeTime>0.0000000000</LeftEdgeTime>
  <FileList/>
  <SeqTrack class="Sequence" name="" enabled="true" selected="false" locked="false" solo="false" hitFile="false">
    <usage>Group</usage>
    <SeqTrack class="Sequence" name="Track 1 (Stereo)" enabled="true" selected="true" locked="false" solo="false" hitFile="false">
      <usage>Audio</usage>
    </SeqTrack>
  </SeqTrack>
</Project>
XML

# Waits (up to 240 s: a sanitised build rebuilds the catalogue slowly) for a line in the log.
wait_for() {
  local text="$1"
  for _ in $(seq 1 2400); do
    if grep -qF -- "$text" "$log" 2> /dev/null; then return 0; fi
    if ! kill -0 "$pid" 2> /dev/null; then echo "StartOnDemo: the program ended early"; cat "$work/err" >&2 || true; return 1; fi
    sleep 0.1
  done
  echo "StartOnDemo: no \"$text\" in the log"
  return 1
}

# A FIFO named as a project: given at launch and handed over by the second launch, it is
# refused at once (what the box would say goes to the log) and never holds the program.
mkfifo "$work/pipe.seq"

cd "$work"
# The program is killed when this script ends, however it ends (a test runner's kill at its time
# limit runs no trap), so no copy of it is left behind.
dies_with_script=()
if command -v setpriv > /dev/null; then dies_with_script=(setpriv --pdeathsig KILL); fi
"${dies_with_script[@]}" "$program" "$work/pipe.seq" > "$work/out" 2> "$work/err" &
pid=$!
wait_for "Shell: started"
wait_for "Main window shown"
# FFmpeg loads at its first use (a video, an export of a movie), not with the start: the shown
# window has none of its libraries mapped.
if grep -E '/lib(avformat|avcodec|avutil|swresample|swscale)\.so' "/proc/$pid/maps" > /dev/null; then
  echo "StartOnDemo: the start loaded FFmpeg:"; grep -oE '[^ ]*/lib(av|sw)[a-z]+\.so[^ ]*' "/proc/$pid/maps" | sort -u; exit 1
fi
# libcurl (with the libraries it brings along) loads at the first download or store page.
if grep -E '/libcurl[-a-z]*\.so' "/proc/$pid/maps" > /dev/null; then
  echo "StartOnDemo: the start loaded libcurl:"; grep -oE '[^ ]*/libcurl[-a-z]*\.so[^ ]*' "/proc/$pid/maps" | sort -u; exit 1
fi
wait_for "Open file: $work/pipe.seq"

# A second launch hands its files to the running program and ends at once with 0; the FIFO
# before the project must not keep the project from opening.
second=0
timeout 60 "$program" "$work/pipe.seq" "$work/Handed Over.seq" > "$work/out2" 2> "$work/err2" || second=$?
if [ "$second" -ne 0 ]; then echo "StartOnDemo: the second launch ended with $second"; cat "$work/err2"; exit 1; fi
wait_for "Open file: $work/Handed Over.seq"
wait_for "Document shown: Handed Over"
if [ "$(grep -cF -- "Open file: $work/pipe.seq" "$log")" -ne 2 ]; then
  echo "StartOnDemo: the FIFO was not taken by both launches"; exit 1
fi

mkdir -p "$shots"
if command -v ffmpeg > /dev/null; then
  ffmpeg -loglevel error -y -f x11grab -i "$DISPLAY" -frames:v 1 "$shots/program_start_on_demo.png"
  [ -s "$shots/program_start_on_demo.png" ] || { echo "StartOnDemo: no screenshot"; exit 1; }
fi

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
if [ "$status" -ne 0 ]; then echo "StartOnDemo: the program ended with $status"; tail -40 "$work/err"; exit 1; fi

# The teardown, in its order, from the main window to the log file.
expected="delete main window
host link
stop timer
flush preferences
cue images
saved state
core shutdown
purge memory
log end
destroy application controller
destroy update manager
destroy library manager
destroy sound-file manager
destroy user preferences
destroy all-users preferences
destroy application info
destroy application defaults
destroy standard folders
destroy blocking manager
destroy media manager
destroy core services
destroy broadcaster
destroy string database
destroy log-file bridge
destroy log
destroy colour manager
destroy message box
destroy image table
destroy cue icons
destroy plug-in manager
destroy document import controller
destroy debug options
destroy log file"
actual="$(tr -d '\r' < "$log" | sed -n 's/^.*: Shell: //p' | sed -n '/^delete main window$/,$p')"
if [ "$actual" != "$expected" ]; then
  echo "StartOnDemo: the teardown ran out of order:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
grep -q "Shutting down QVR" "$log" || { echo "StartOnDemo: no \"Shutting down QVR\""; exit 1; }

# The first start in an empty home makes only the program's own XDG folders there: no Desktop,
# Documents or Music.
made="$(cd "$HOME" && ls -A | grep -vxE '\.config|\.local|\.cache' || true)"
if [ -n "$made" ]; then
  echo "StartOnDemo: the start made more than its XDG folders in the home:"; echo "$made"; exit 1
fi
echo "StartOnDemo: started, handed over, screenshot taken, torn down in order"
