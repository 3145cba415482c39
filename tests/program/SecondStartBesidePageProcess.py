#!/usr/bin/env python3
# A second start of the program while a web view's page process of it runs: the program runs on
# the small demo library (temporary HOME and common folder, Virtual audio device, a private session
# bus); beside it runs a page process, the program started again with the toolkit's page-process
# option and two pipes, as the store window's web view starts it. The page process must not take
# itself for a second start (nothing handed over, no second shell); a real second start is handed
# over to the running program and ends with 0; the page process still loads pages after it.
# Usage: SecondStartBesidePageProcess.py <tunewright> <make_demo_library>
# Exit 77 (skipped) without a display or an X server to start.
import json
import ctypes
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

ME = "SecondStartBesidePageProcess"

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


def fail(text):
    print(f"{ME}: {text}")
    sys.exit(1)


work = tempfile.mkdtemp()
running = []


def ends_with_this_script():
    """Run in each child before it starts: the child is killed when this script ends, however
    it ends (a test runner's kill at its time limit runs no clean-up), so no program or X
    server of the test is left behind."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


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
    project = f"{work}/Handed Over.seq"
    with open(project, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<Project apptag="QVR" platform="MAC" version="101" LastDefaultTrackNum="1">\n'
                  '  <SoundTrackVolume>1.0000000000</SoundTrackVolume>\n  <LeftEdgeTime>0.0000000000</LeftEdgeTime>\n'
                  '  <FileList/>\n'
                  '  <SeqTrack class="Sequence" name="" enabled="true" selected="false" locked="false" solo="false" hitFile="false">\n'
                  '    <usage>Group</usage>\n'
                  '    <SeqTrack class="Sequence" name="Track 1 (Stereo)" enabled="true" selected="true" locked="false" solo="false" hitFile="false">\n'
                  '      <usage>Audio</usage>\n    </SeqTrack>\n  </SeqTrack>\n</Project>\n')

    def logged():
        try:
            with open(log, errors="replace") as text:
                return text.read()
        except FileNotFoundError:
            return ""

    first = subprocess.Popen([program], cwd=work, env=env, stdout=subprocess.DEVNULL,
                             stderr=open(f"{work}/err", "w"), preexec_fn=ends_with_this_script)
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
        fail(f'no "{text}" in the log')

    wait_for("Shell: started")
    wait_for("Main window shown")

    # The page process, as the web view starts it: the program with the option, the pipe it reads
    # commands from and the one it answers on.
    commands_read, commands_write = os.pipe()
    answers_read, answers_write = os.pipe()
    page = subprocess.Popen([program, "--juce-gtkwebkitfork-child", str(commands_read), str(answers_write)],
                            cwd=work, env=env, pass_fds=(commands_read, answers_write),
                            stdout=subprocess.DEVNULL, stderr=open(f"{work}/page-err", "w"),
                            preexec_fn=ends_with_this_script)
    running.append(page)
    os.close(commands_read)
    os.close(answers_write)

    def read_exactly(count, seconds=120):
        data = b""
        end = time.monotonic() + seconds
        while len(data) < count:
            left = end - time.monotonic()
            if left <= 0 or not select.select([answers_read], [], [], left)[0]:
                fail(f"the page process did not answer (ended: {page.poll()})")
            chunk = os.read(answers_read, count - len(data))
            if not chunk:
                fail(f"the page process closed its answers (ended: {page.poll()})")
            data += chunk
        return data

    size = struct.calcsize("N")

    def send(command, params):
        text = json.dumps({"cmd": command, "params": params}).encode()
        os.write(commands_write, struct.pack("N", len(text)) + text)

    def load(url):
        """Loads an address in the page process, allowing its navigation, until it has finished it
        (the blank page it opens with may finish first)."""
        send("goToURL", {"url": url})
        while True:
            message = json.loads(read_exactly(struct.unpack("N", read_exactly(size))[0]))
            params = message.get("params", {})
            if message.get("cmd") == "pageAboutToLoad":
                send("decision", {"decision_id": params.get("decision_id"), "allow": True})
            elif message.get("cmd") == "pageFinishedLoading" and params.get("url") == url:
                return url
            elif message.get("cmd") == "pageLoadHadNetworkError":
                fail(f"the page process could not load {url}")

    read_exactly(struct.calcsize("L"))  # the view's window id, sent once it is up
    load("data:text/plain,first%20page")
    if page.poll() is not None:
        fail(f"the page process ended with {page.returncode}")
    text = logged()
    if text.count("Shell: started") != 1 or "Open file:" in text:
        fail("the page process was taken for a second start of the program")

    # A second start hands its project to the running program and ends at once with 0.
    try:
        second = subprocess.run([program, project], cwd=work, env=env, timeout=60,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except subprocess.TimeoutExpired:
        fail("the second start did not end within 60 s")
    if second.returncode != 0:
        fail(f"the second start ended with {second.returncode}: {second.stderr.decode(errors='replace')}")
    wait_for(f"Open file: {project}")
    wait_for("Document shown: Handed Over")
    if logged().count("Shell: started") != 1:
        fail("the second start ran a shell of its own")

    # The page process still works: it loads another page, then quits when told.
    load("data:text/plain,second%20page")
    send("quit", {})
    try:
        if page.wait(60) != 0:
            with open(f"{work}/page-err", errors="replace") as err:
                fail(f"the page process ended with {page.returncode}:\n{err.read()[-3000:]}")
    except subprocess.TimeoutExpired:
        fail("the page process did not quit")

    first.send_signal(signal.SIGTERM)
    try:
        if first.wait(120) != 0:
            fail(f"the program ended with {first.returncode}")
    except subprocess.TimeoutExpired:
        fail("the program did not end on SIGTERM")
    print(f"{ME}: the page process ran beside the program, the second start was handed over, the view still loads")


try:
    main()
finally:
    cleanup()
