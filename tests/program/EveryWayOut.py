#!/usr/bin/env python3
# The real program ends, whatever ends it: on the small demo library (temporary HOME and common
# folder, Virtual audio device), each case starts it under an X server of its own with a project
# given at launch, waits for the project to show, brings the case's state about, and then ends
# it the case's way: a SIGTERM (as a desktop logout sends), or the X server killed under it (a
# display that goes away). The process must be gone within a few seconds, and the project file
# must be as it was (nothing was edited, so nothing is written). Some cases first open a window
# of the program's own that waits for its user, and end the program while it waits: the update
# window, which the start-up's automatic check opens when the back end (the stand-in store,
# over TLS with a test CA made with openssl) offers an update.
#
# Each case waits on the log's lines, never on a time; the bound on the end (20 s) only ends a
# hang: a program that ends takes well under a second once asked.
# Usage: EveryWayOut.py <tunewright> <make_demo_library> [<store_server>]
# Exit 77 (skipped) without Xvfb; the cases with a window are skipped without the stand-in store,
# openssl or xdotool.
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ME = "EveryWayOut"

# The one-instance lock lives in /var/tmp for the whole machine (see StartOnDemo.sh).
if not os.environ.get("TW_START_TEST_PRIVATE_VAR_TMP") and shutil.which("unshare") and \
        subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                       stderr=subprocess.DEVNULL).returncode == 0:
    os.environ["TW_START_TEST_PRIVATE_VAR_TMP"] = "1"
    os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                          'mount -t tmpfs tmpfs /var/tmp 2> /dev/null || true; exec "$0" "$@"',
                          sys.executable, os.path.abspath(__file__)] + sys.argv[1:])

if not shutil.which("Xvfb"):
    print(f"{ME}: Xvfb is not installed; skipped")
    sys.exit(77)

program = os.path.realpath(sys.argv[1])
demo = os.path.realpath(sys.argv[2])
store_server = os.path.realpath(sys.argv[3]) if len(sys.argv) > 3 else None
work = tempfile.mkdtemp()
running = []


def ends_with_this_script():
    """Run in each child before it starts: the child is killed when this script ends, however
    it ends (a test runner's kill at its time limit runs no clean-up), so no program or X
    server of the test is left behind."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


# How long the start may take (a sanitised build rebuilds the catalogue slowly), and the end.
START_BOUND = 240
END_BOUND = 20

PROJECT = """<?xml version="1.0" encoding="UTF-8"?>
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
"""


def fail(text):
    print(f"{ME}: {text}")
    cleanup()
    sys.exit(1)


def cleanup():
    # Every process started here goes on every path, the program before its X server.
    for process in reversed(running):
        if process.poll() is None:
            process.kill()
            process.wait()
    running.clear()
    shutil.rmtree(work, ignore_errors=True)


def start_x_server():
    """An Xvfb of its own on a free display; the server and the display's name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=ends_with_this_script)
    running.append(server)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def log_has(log, text):
    try:
        with open(log, errors="replace") as lines:
            return text in lines.read()
    except FileNotFoundError:
        return False


def wait_for_log(log, text, process, what):
    deadline = time.monotonic() + START_BOUND
    while not log_has(log, text):
        if process.poll() is not None:
            fail(f"{what}: the program ended early ({process.returncode})")
        if time.monotonic() > deadline:
            fail(f"{what}: no \"{text}\" in the log within {START_BOUND} s")
        time.sleep(0.05)


def shown_windows(display, name):
    """The shown windows whose whole name is the one given."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True).stdout.split()


def update_window(process, display, name):
    """Waits until the update window shows. A box shown before it (that no keyring remembers the
    store password) holds the start-up's later steps: it is answered with Return."""
    deadline = time.monotonic() + START_BOUND
    while not shown_windows(display, "Library Updates"):
        for box in shown_windows(display, "Message"):
            subprocess.run(["xdotool", "windowfocus", "--sync", box, "key", "Return"], env=dict(os.environ, DISPLAY=display),
                           capture_output=True)
        if process.poll() is not None:
            fail(f"{name}: the program ended early ({process.returncode})")
        if time.monotonic() > deadline:
            fail(f"{name}: no update window within {START_BOUND} s")
        time.sleep(0.1)


def run_case(name, env, project, silent, state, end):
    """Starts the program on the project, brings the case's state about, ends the program the
    case's way; its status."""
    server, display = start_x_server()
    case_env = dict(env, DISPLAY=display)
    if silent:
        case_env["TW_NO_MESSAGE_BOXES"] = "1"
    else:
        case_env.pop("TW_NO_MESSAGE_BOXES", None)
    log = f"{env['TW_COMMON_FOLDER']}/logfile.txt"
    if os.path.exists(log):
        os.remove(log)
    with open(project, "rb") as before:
        saved = before.read()
    with open(f"{work}/{name}.err", "w") as err:
        process = subprocess.Popen([program, project], env=case_env, cwd=work, stdout=subprocess.DEVNULL, stderr=err,
                                   preexec_fn=ends_with_this_script)
    running.append(process)
    title = os.path.splitext(os.path.basename(project))[0]
    wait_for_log(log, f"Document shown: {title}", process, name)
    wait_for_log(log, "Main window shown", process, name)
    if state is not None:
        state(process, display, name)
    end(process, server)
    asked = time.monotonic()
    try:
        process.wait(timeout=END_BOUND)
    except subprocess.TimeoutExpired:
        fail(f"{name}: the program is still running {END_BOUND} s after it was ended")
    took = time.monotonic() - asked
    with open(project, "rb") as after:
        if after.read() != saved:
            fail(f"{name}: the project file changed")
    # Nothing was edited: a quit finds no document changed (with boxes off it would say so here).
    if log_has(log, "not saved"):
        fail(f"{name}: the quit found a document changed that was only opened")
    running.remove(process)
    if server.poll() is None:
        server.terminate()
        server.wait()
    running.remove(server)
    print(f"{ME}: {name}: ended with {process.returncode} after {took:.1f} s")
    return process.returncode


def sigterm(process, server):
    process.send_signal(signal.SIGTERM)


def kill_display(process, server):
    server.kill()
    server.wait()


# name, the project (plain or with a video), boxes silenced, the state brought about first
# (None: the project shown), whether it needs the stand-in store, how it ends, the status it
# must end with (None: any)
CASES = [
    ("sigterm_with_a_project", "plain", False, None, False, sigterm, 0),
    ("sigterm_with_a_video_project", "video", False, None, False, sigterm, 0),
    ("sigterm_with_a_project_boxes_off", "plain", True, None, False, sigterm, 0),
    ("sigterm_with_a_video_project_boxes_off", "video", True, None, False, sigterm, 0),
    ("display_killed_with_a_project", "plain", False, None, False, kill_display, None),
    ("display_killed_with_a_video_project", "video", False, None, False, kill_display, None),
    # The quit also ends the start-up's later steps: no store login box opens after it.
    ("sigterm_while_the_update_window_waits", "plain", False, update_window, True, sigterm, 0),
]


def start_store(env):
    """The stand-in store over TLS for 127.0.0.1 with a test CA; the variables that point the
    program at it as both store and back end, or None without its tools."""
    if store_server is None or not shutil.which("openssl") or not shutil.which("xdotool"):
        return None
    folder = f"{work}/store"
    os.makedirs(folder)
    with open(f"{folder}/ext.cnf", "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for command in (["req", "-x509", *curve, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Store Test CA"],
                    ["req", *curve, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"],
                    ["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"]):
        subprocess.run(["openssl", *command], cwd=folder, check=True, capture_output=True)
    store = subprocess.Popen([store_server, "--cert", "server.pem", "--key", "server.key", "--port-file", "store.port",
                              "--max-seconds", "600", "--max-requests", "10000"], cwd=folder, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, preexec_fn=ends_with_this_script)
    running.insert(0, store)
    # It says "port N" once it listens.
    line = store.stdout.readline().decode()
    if not line.startswith("port "):
        fail("the stand-in store did not start")
    host = f"127.0.0.1:{line.split()[1]}"
    return dict(env, TW_SHIPPING_HOST=host, TW_BACKEND_HOST=host, TW_CA_FILE=f"{folder}/ca.pem")


def main():
    env = dict(os.environ)
    env.update(HOME=f"{work}/home", TW_COMMON_FOLDER=f"{work}/common", TW_AUDIO_DEVICE="Virtual",
               TW_SHIPPING_HOST="store.invalid")
    for variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY"):
        env.pop(variable, None)
    os.makedirs(env["HOME"])
    os.makedirs(env["TW_COMMON_FOLDER"])
    subprocess.run([demo, "--small", env["TW_COMMON_FOLDER"]], check=True, stdout=subprocess.DEVNULL)
    with open(f"{env['TW_COMMON_FOLDER']}/debugoptions.txt", "w") as options:
        options.write("logging=on\n")
    projects = {"plain": f"{work}/Way Out.seq"}
    with open(projects["plain"], "w") as out:
        out.write(PROJECT)
    # A project with a video that gives only its file, as a hand-made one does: its range is
    # read from the video when the project shows.
    if shutil.which("ffmpeg"):
        movie = f"{work}/picture.mp4"
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=25",
                        "-c:v", "libx264", "-pix_fmt", "yuv420p", movie], check=True)
        projects["video"] = f"{work}/Video.seq"
        with open(projects["video"], "w") as out:
            out.write(PROJECT.replace("  <FileList/>", f"  <VideoFile>{movie}</VideoFile>\n  <VideoVolume>1.0</VideoVolume>\n  <FileList/>"))
    store_env = None
    for name, kind, silent, state, needs_store, end, status in CASES:
        if kind not in projects:
            print(f"{ME}: {name}: no ffmpeg to make its video; skipped")
            continue
        if needs_store and store_env is None:
            store_env = start_store(env) or {}
        if needs_store and not store_env:
            print(f"{ME}: {name}: no stand-in store, openssl or xdotool; skipped")
            continue
        code = run_case(name, store_env if needs_store else env, projects[kind], silent, state, end)
        if status is not None and code != status:
            with open(f"{work}/{name}.err", errors="replace") as err:
                print("".join(err.readlines()[-40:]))
            fail(f"{name}: the program ended with {code}, not {status}")


try:
    main()
finally:
    cleanup()
