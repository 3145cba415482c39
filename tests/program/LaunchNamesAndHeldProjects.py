#!/usr/bin/env python3
# What the program says about the files of its launch that it cannot open: the program runs on
# the small demo library (temporary HOME and common folder, Virtual audio device, boxes off so
# that what a box would say goes to the log). It is started with a project whose name is Latin-1
# ("caf\xe9.seq"), one whose name holds bytes of no encoding ("\xff\xfe.seq"), a project that
# another process holds as another copy of the program holds a project it has open, and a plain
# project. The plain one opens; the box names the two others readably and says why; the held
# one is said to be open in another copy, and not also to be no project.
# Usage: LaunchNamesAndHeldProjects.py <tunewright> <make_demo_library>
# Exit 77 (skipped) without a display or an X server to start.
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ME = "LaunchNamesAndHeldProjects"

# JUCE keeps a program's one-instance lock in /var/tmp for the whole machine (see StartOnDemo.sh):
# where a private mount namespace can be made, the test runs in one with a /var/tmp of its own.
if not os.environ.get("TW_START_TEST_PRIVATE_VAR_TMP") and shutil.which("unshare") and \
        subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                       stderr=subprocess.DEVNULL).returncode == 0:
    os.environ["TW_START_TEST_PRIVATE_VAR_TMP"] = "1"
    os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                          'mount -t tmpfs tmpfs /var/tmp 2> /dev/null || true; exec "$0" "$@"',
                          sys.executable, os.path.abspath(__file__)] + sys.argv[1:])

if not os.environ.get("DISPLAY"):
    if shutil.which("xvfb-run") and not os.environ.get("TW_START_TEST_IN_XVFB"):
        os.environ["TW_START_TEST_IN_XVFB"] = "1"
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", sys.executable,
                               os.path.abspath(__file__)] + sys.argv[1:])
    print(f"{ME}: no display; skipped")
    sys.exit(77)

program = os.path.realpath(sys.argv[1])
demo = os.path.realpath(sys.argv[2])

PROJECT = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<Project apptag="QVR" platform="MAC" version="101" LastDefaultTrackNum="1">\n'
           '  <SoundTrackVolume>1.0000000000</SoundTrackVolume>\n  <LeftEdgeTime>0.0000000000</LeftEdgeTime>\n'
           '  <FileList/>\n'
           '  <SeqTrack class="Sequence" name="" enabled="true" selected="false" locked="false" solo="false" hitFile="false">\n'
           '    <usage>Group</usage>\n'
           '    <SeqTrack class="Sequence" name="Track 1 (Stereo)" enabled="true" selected="true" locked="false" solo="false" hitFile="false">\n'
           '      <usage>Audio</usage>\n    </SeqTrack>\n  </SeqTrack>\n</Project>\n')

work = tempfile.mkdtemp()
running = []


def fail(text):
    print(f"{ME}: {text}")
    sys.exit(1)


def cleanup():
    for process in running:
        if process.poll() is None:
            process.kill()
            process.wait()
    shutil.rmtree(work, ignore_errors=True)


def main():
    env = dict(os.environ)
    env.update(HOME=f"{work}/home", TW_COMMON_FOLDER=f"{work}/common", TW_AUDIO_DEVICE="Virtual",
               TW_NO_MESSAGE_BOXES="1")
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME"):
        env.pop(name, None)
    os.makedirs(env["HOME"])
    os.makedirs(env["TW_COMMON_FOLDER"])
    subprocess.run([demo, "--small", env["TW_COMMON_FOLDER"]], check=True, stdout=subprocess.DEVNULL)
    with open(f"{env['TW_COMMON_FOLDER']}/debugoptions.txt", "w") as options:
        options.write("logging=on\n")
    log = f"{env['TW_COMMON_FOLDER']}/logfile.txt"

    names = [b"caf\xe9.seq", b"\xff\xfe.seq", b"Held.seq", b"Plain.seq"]
    for name in names:
        with open(os.path.join(os.fsencode(work), name), "w") as out:
            out.write(PROJECT)
    # The holder: as another copy of the program holds a project it has open.
    held = os.open(f"{work}/Held.seq", os.O_RDWR)
    fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)

    def logged():
        try:
            with open(log, encoding="utf-8", errors="replace") as text:
                return text.read()
        except FileNotFoundError:
            return ""

    first = subprocess.Popen([os.fsencode(program)] + names, cwd=work, env=env, stdout=subprocess.DEVNULL,
                             stderr=open(f"{work}/err", "w"))
    running.append(first)

    def wait_for(text, seconds=240):
        # A sanitised build rebuilds the catalogue slowly.
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if text in logged():
                return
            if first.poll() is not None:
                fail(f"the program ended early ({first.returncode})")
            time.sleep(0.1)
        fail(f'no "{text}" in the log:\n{logged()[-3000:]}')

    wait_for("Shell: started")
    wait_for("Document shown: Plain")
    # The launch's files were all looked at before the plain one opened; the box of those that
    # could not be opened comes once the window is there.
    wait_for("These files given to Cuesmith Pro 6 could not be opened:")
    text = logged()
    for name in ("café.seq", "ÿþ.seq"):
        line = f"“{work}/{name}”: its name is not written in UTF-8"
        if line not in text:
            fail(f'the box does not name {name} readably with its reason:\n{text[-3000:]}')
    wait_for("“Held.seq” is open in another copy of the program")
    if "“Held.seq” could not be opened as a project" in logged():
        fail("the held project was also said to be no project")

    os.close(held)
    first.send_signal(signal.SIGTERM)
    try:
        if first.wait(120) != 0:
            fail(f"the program ended with {first.returncode}")
    except subprocess.TimeoutExpired:
        fail("the program did not end on SIGTERM")
    print(f"{ME}: the names were told readably, the held project as open in another copy, the plain one opened")


try:
    main()
finally:
    cleanup()
