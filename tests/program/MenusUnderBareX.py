#!/usr/bin/env python3
# The menu bar under an X server of its own, driven with real X input (xdotool), first with no
# window manager and then with one (openbox, when installed): the real program on the small demo
# library. A heading clicked opens its menu; Escape closes it and what lay under the menu is
# painted again without the mouse moving; the same heading clicked again, the mouse still not
# moved, opens the menu again. Each state is judged on a screenshot of the X server (ffmpeg's
# x11grab), waited for until it shows (20 s at most). The screenshots go to the folder given.
#
# Under load (two cores shared with busy processes) the toolkit's menu bar sometimes drops the
# heading's click that follows Escape, with and without the window manager, and under openbox a
# menu sometimes stays open after Escape: ctest lists the test as disabled (tests/CMakeLists.txt);
# run it by hand.
# Usage: MenusUnderBareX.py <tunewright> <make_demo_library> <screenshot folder>
# Exit 77 (skipped) without Xvfb, xdotool, the X utilities (xwininfo, xprop) or ffmpeg.
import os
import shutil
import subprocess
import sys
import tempfile
import time

ME = "MenusUnderBareX"

# The one-instance lock lives in /var/tmp for the whole machine (see StartOnDemo.sh).
if not os.environ.get("TW_START_TEST_PRIVATE_VAR_TMP") and shutil.which("unshare") and \
        subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                       stderr=subprocess.DEVNULL).returncode == 0:
    os.environ["TW_START_TEST_PRIVATE_VAR_TMP"] = "1"
    os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                          'mount -t tmpfs tmpfs /var/tmp 2> /dev/null || true; exec "$0" "$@"',
                          sys.executable, os.path.abspath(__file__)] + sys.argv[1:])

for tool in ("Xvfb", "xdotool", "xwininfo", "xprop", "ffmpeg"):
    if not shutil.which(tool):
        print(f"{ME}: {tool} is not installed; skipped")
        sys.exit(77)

program = os.path.realpath(sys.argv[1])
demo = os.path.realpath(sys.argv[2])
shots = os.path.realpath(sys.argv[3])
work = tempfile.mkdtemp()
running = []

# The part of the window (its own coordinates) that the File menu covers when open: below the
# menu bar, clear of the search field, whose caret blinks.
REGION = (10, 80, 140, 120)
# The File heading, in the window's coordinates.
HEADING = (24, 10)


def fail(text):
    print(f"{ME}: {text}")
    sys.exit(1)


def cleanup():
    for process in reversed(running):
        if process.poll() is None:
            process.kill()
            process.wait()
    shutil.rmtree(work, ignore_errors=True)


def start_x_server():
    """An Xvfb of its own on a free display; the display's name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    running.append(server)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(read)
    return ":" + number.decode().strip()


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True, text=True).stdout


def main_window(env, log):
    """The main window's position and size on the screen, once it is shown."""
    deadline = time.monotonic() + 240
    while time.monotonic() < deadline:
        if os.path.exists(log) and "Main window shown" in open(log, errors="replace").read():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Cuesmith Pro$"], env=env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                # xwininfo's absolute place: xdotool's counts a window manager's frame twice.
                info = subprocess.run(["xwininfo", "-id", found[0]], env=env, capture_output=True, text=True).stdout
                fields = {}
                for line in info.splitlines():
                    key, _, value = line.strip().partition(":")
                    fields[key] = value.strip()
                return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]), int(fields["Width"]),
                        int(fields["Height"]))
        if running[-1].poll() is not None:
            fail("the program ended early")
        time.sleep(0.1)
    fail("no main window within 240 s")


def screenshot(env, path=None):
    """The screen's pixels, 1600 x 1000 RGB; written as a picture too when a path is given."""
    command = ["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size", "1600x1000", "-i", env["DISPLAY"],
               "-frames:v", "1"]
    if path:
        subprocess.run(command + [path], check=True)
    return subprocess.run(command + ["-f", "rawvideo", "-pix_fmt", "rgb24", "-"], check=True, capture_output=True).stdout


def region(pixels, window):
    x0, y0 = window[0] + REGION[0], window[1] + REGION[1]
    return b"".join(pixels[((y0 + row) * 1600 + x0) * 3:((y0 + row) * 1600 + x0 + REGION[2]) * 3]
                    for row in range(REGION[3]))


def differing(a, b):
    """The share of pixels that differ between two regions."""
    count = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    return count / (len(a) // 3)


def wait_for(env, window, closed, want_open, what):
    """Waits until the region shows the menu (most of it differs from the closed state) or the
    closed state again (all but a few pixels as they were: a focus mark may have moved); fails
    after 20 s with the last screenshot kept."""
    deadline = time.monotonic() + 20
    while True:
        now = region(screenshot(env), window)
        share = differing(now, closed)
        if (share > 0.5) if want_open else (share < 0.05):
            return
        if time.monotonic() > deadline:
            screenshot(env, f"{shots}/menus_under_bare_x_failed.png")
            fail(f"{what} ({share:.2%} of the region differs from the closed state; "
                 f"screenshot menus_under_bare_x_failed.png)")
        time.sleep(0.1)


def menu_round(env, window, label):
    x, y = window[0] + HEADING[0], window[1] + HEADING[1]
    # Away from the menu bar first: the region's closed state without any heading hovered.
    xdotool(env, "mousemove", str(window[0] + window[2] - 20), str(window[1] + window[3] - 20))
    time.sleep(0.2)
    closed = region(screenshot(env), window)
    xdotool(env, "mousemove", str(x), str(y), "click", "1")
    wait_for(env, window, closed, True, f"{label}: the clicked heading opened no menu")
    screenshot(env, f"{shots}/menus_under_bare_x_{label}_open.png")
    xdotool(env, "key", "Escape")
    wait_for(env, window, closed, False, f"{label}: the menu closed with Escape stayed painted")
    xdotool(env, "click", "1")
    wait_for(env, window, closed, True, f"{label}: the heading clicked again after Escape opened nothing")
    xdotool(env, "key", "Escape")
    wait_for(env, window, closed, False, f"{label}: the menu closed again stayed painted")
    screenshot(env, f"{shots}/menus_under_bare_x_{label}_closed.png")


def main():
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ)
    env.update(DISPLAY=start_x_server(), HOME=f"{work}/home", TW_COMMON_FOLDER=f"{work}/common",
               TW_AUDIO_DEVICE="Virtual", TW_NO_MESSAGE_BOXES="1")
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME"):
        env.pop(name, None)
    os.makedirs(env["HOME"])
    os.makedirs(env["TW_COMMON_FOLDER"])
    subprocess.run([demo, "--small", env["TW_COMMON_FOLDER"]], check=True, stdout=subprocess.DEVNULL)
    with open(f"{env['TW_COMMON_FOLDER']}/debugoptions.txt", "w") as options:
        options.write("logging=on\n")
    log = f"{env['TW_COMMON_FOLDER']}/logfile.txt"
    with open(f"{work}/err", "w") as err:
        running.append(subprocess.Popen([program], env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=err))
    window = main_window(env, log)
    menu_round(env, window, "no_window_manager")

    if not shutil.which("openbox"):
        print(f"{ME}: openbox is not installed (tools/setup.sh); the round with a window manager is skipped")
    else:
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        running.insert(1, manager)
        # The manager has taken the screen once it announces itself on the root window; the
        # window is then framed and may have moved.
        deadline = time.monotonic() + 30
        while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True).stdout:
            if time.monotonic() > deadline:
                fail("openbox did not take the screen")
            time.sleep(0.1)
        previous = None
        window = main_window(env, log)
        while window != previous:
            previous = window
            time.sleep(0.3)
            window = main_window(env, log)
        menu_round(env, window, "openbox")

    program_process = running[-1]
    program_process.terminate()
    if program_process.wait(timeout=120) != 0:
        fail(f"the program ended with {program_process.returncode}")
    print(f"{ME}: menus opened, closed and opened again with and without a window manager")


try:
    main()
finally:
    cleanup()
