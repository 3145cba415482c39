#!/usr/bin/env python3
# The menu bar under an X server of its own, driven with real X input (xdotool), first with no
# window manager and then with one (openbox, when installed): the real program on the small demo
# library. After each of the states a user meets before reaching for a menu (a menu closed with
# Escape, a cue dragged onto the timeline, the Save dialog cancelled, the store's login box
# cancelled, the About box clicked away), one click on the File heading opens its menu; Escape
# closes it and what lay under the menu is painted again without the mouse moving; the same
# heading clicked again, the mouse still not moved, opens the menu again.
#
# Every step waits for what it needs to see on the screen: a window that the X server shows, or
# a region's pixels (ffmpeg's x11grab), with a generous bound (60 s) so that a loaded two-core
# machine passes as an idle one does. The screenshots go to the folder given.
# Usage: MenusUnderBareX.py <tunewright> <make_demo_library> <screenshot folder>
# Exit 77 (skipped) without Xvfb, xdotool, the X utilities (xwininfo, xprop) or ffmpeg.
import ctypes
import os
import shutil
import signal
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


def ends_with_this_script():
    """Run in each child before it starts: the child is killed when this script ends, however
    it ends (a test runner's kill at its time limit runs no clean-up), so no program or X
    server of the test is left behind."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


# How long any one thing may take to show.
BOUND = 60
SCREEN = (1600, 1000)
# Places in the main window's own coordinates (its size is the layout's default, 1100 x 700).
# The File heading, and the part of the window its menu covers when open: below the menu bar,
# clear of the search field, whose caret blinks.
HEADING = (24, 10)
REGION = (10, 80, 140, 120)
# The Store and Help headings.
STORE_HEADING = (495, 10)
HELP_HEADING = (556, 10)
# The first cue of the search results, and the places of the timeline's lanes where it is
# dropped, one for each round; a dropped cue shows to the right of where it was dropped.
FIRST_CUE = (545, 93)
DROPS = [(600, 490), (300, 490)]
DROPPED = (10, 465, 120, 45)
# The variation box of the search panel's preview, empty until a cue is loaded.
VARIATION = (255, 180, 140, 16)
# Items of the opened menus, from the left end of the heading and the menu's top.
MENU_TOP = 24
SAVE_AS_ITEM = (60, 132)
LOGIN_ITEM = (60, 14)
ABOUT_ITEM = (60, 86)
# Buttons of the dialogs, in their windows' coordinates.
SAVE_DIALOG_CANCEL = (457, 475)
LOGIN_CANCEL = (157, 197)
WELCOME_CONTINUE = (455, 268)
# A menu takes a click on an item only a quarter of a second after it was made.
MENU_SETTLES = 0.3


def fail(text):
    print(f"{ME}: {text}")
    try:
        focus = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], env=ENV, capture_output=True,
                               text=True).stdout.strip()
        print(f"{ME}: the keyboard focus is on the window \"{focus}\"")
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=ENV, capture_output=True,
                               text=True).stdout.split()
        names = [subprocess.run(["xdotool", "getwindowname", w], env=ENV, capture_output=True, text=True).stdout.strip()
                 for w in shown]
        print(f"{ME}: the windows shown: {names}")
        if os.path.exists(f"{work}/err"):
            shutil.copy(f"{work}/err", f"{shots}/menus_under_bare_x_failed_stderr.txt")
            print(f"{ME}: the program's standard error is in menus_under_bare_x_failed_stderr.txt")
        screenshot(ENV, f"{shots}/menus_under_bare_x_failed.png")
        print(f"{ME}: the screen is in menus_under_bare_x_failed.png")
    except Exception:  # noqa: BLE001 - the failure is reported either way
        pass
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
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                               "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, preexec_fn=ends_with_this_script)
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


ENV = dict(os.environ)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=ENV, check=True, capture_output=True, text=True).stdout


def shown_windows(name):
    """The shown windows whose whole name is the one given."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"], env=ENV,
                          capture_output=True, text=True).stdout.split()


def geometry(window_id):
    """A window's place and size on the screen; None once it is gone."""
    # xwininfo's absolute place: xdotool's counts a window manager's frame twice.
    info = subprocess.run(["xwininfo", "-id", window_id], env=ENV, capture_output=True, text=True)
    if info.returncode != 0:
        return None
    fields = {}
    for line in info.stdout.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]), int(fields["Width"]),
            int(fields["Height"]))


def check_program():
    if PROGRAM is not None and PROGRAM.poll() is not None:
        fail(f"the program ended early ({PROGRAM.returncode})")


def wait_for_window(name, what):
    """The geometry of the first shown window of that name, once the X server shows it."""
    deadline = time.monotonic() + BOUND
    while True:
        for window_id in shown_windows(name):
            place = geometry(window_id)
            if place is not None:
                return place
        check_program()
        if time.monotonic() > deadline:
            fail(f"{what}: no window \"{name}\" within {BOUND} s")
        time.sleep(0.05)


def wait_for_no_window(name, what):
    deadline = time.monotonic() + BOUND
    while shown_windows(name):
        check_program()
        if time.monotonic() > deadline:
            fail(f"{what}: the window \"{name}\" is still shown after {BOUND} s")
        time.sleep(0.05)


def main_window():
    """The main window's place and size, once it is shown and stays where it is."""
    deadline = time.monotonic() + BOUND
    place = wait_for_window("Cuesmith Pro", "the main window")
    while True:
        time.sleep(0.3)
        again = wait_for_window("Cuesmith Pro", "the main window")
        if again == place:
            return place
        if time.monotonic() > deadline:
            fail(f"the main window did not stay in one place within {BOUND} s")
        place = again


def screenshot(env, path=None):
    """The screen's pixels, RGB; written as a picture too when a path is given."""
    command = ["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
               f"{SCREEN[0]}x{SCREEN[1]}", "-i", env["DISPLAY"], "-frames:v", "1"]
    if path:
        subprocess.run(command + [path], check=True)
    return subprocess.run(command + ["-f", "rawvideo", "-pix_fmt", "rgb24", "-"], check=True,
                          capture_output=True).stdout


def region(pixels, window, area):
    x0, y0 = window[0] + area[0], window[1] + area[1]
    return b"".join(pixels[((y0 + row) * SCREEN[0] + x0) * 3:((y0 + row) * SCREEN[0] + x0 + area[2]) * 3]
                    for row in range(area[3]))


def differing(a, b):
    """The share of pixels that differ between two regions."""
    count = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
    return count / (len(a) // 3)


def wait_for_pixels(window, area, before, changed, what, share_changed=0.5):
    """Waits until the area shows something else than before (most of it differs, or the share
    given), or the same again (all but a few pixels as they were: a focus mark may have moved)."""
    deadline = time.monotonic() + BOUND
    while True:
        share = differing(region(screenshot(ENV), window, area), before)
        if (share > share_changed) if changed else (share < 0.05):
            return
        check_program()
        if time.monotonic() > deadline:
            fail(f"{what} ({share:.2%} of the region differs from before)")
        time.sleep(0.1)


def settled_region(window, area):
    """The area's pixels once two screenshots in a row show the same."""
    deadline = time.monotonic() + BOUND
    pixels = region(screenshot(ENV), window, area)
    while True:
        time.sleep(0.2)
        again = region(screenshot(ENV), window, area)
        if again == pixels:
            return pixels
        if time.monotonic() > deadline:
            fail(f"the window's area {area} did not come to rest within {BOUND} s")
        pixels = again


def click(x, y):
    xdotool("mousemove", str(x), str(y), "click", "1")


def choose(window, heading, item, what):
    """Opens the menu under a heading of the main window and clicks one of its items."""
    # The menus are drawn inside the window: the part of it below the heading shows the menu.
    area = (heading[0] - 10, 40, 120, 60)
    closed = settled_region(window, area)
    click(window[0] + heading[0], window[1] + heading[1])
    wait_for_pixels(window, area, closed, True, f"{what}: its menu did not open")
    seen = time.monotonic()
    # The menu was made before it was drawn: from here its own clock has run at least as long
    # as ours.
    time.sleep(max(0.0, seen + MENU_SETTLES - time.monotonic()))
    menu = (window[0] + heading[0] - HEADING[0], window[1] + MENU_TOP)
    click(menu[0] + item[0], menu[1] + item[1])


def close_dialog(name, button, what):
    dialog = wait_for_window(name, what)
    click(dialog[0] + button[0], dialog[1] + button[1])
    wait_for_no_window(name, f"{what}, cancelled")


def state_escape(window):
    """Nothing before the round: its own Escape is the state."""


def state_drag_and_drop(window):
    # The cue is chosen first, and dragged once its preview is loaded: a cue dropped before it
    # has loaded is opened from its preview file, which the demo's cues do not have.
    click(window[0] + FIRST_CUE[0], window[1] + FIRST_CUE[1])
    wait_for_pixels(window, VARIATION, EMPTY_VARIATION, True, "the chosen cue's preview did not load", 0.05)
    drop = DROPS.pop(0)
    dropped = (drop[0] + DROPPED[0], DROPPED[1], DROPPED[2], DROPPED[3])
    before = region(screenshot(ENV), window, dropped)
    # Pressed away from the click, so that the two make no double click.
    x, y = window[0] + FIRST_CUE[0] + 60, window[1] + FIRST_CUE[1]
    xdotool("mousemove", str(x), str(y), "mousedown", "1")
    # Through the toolkit's drag threshold in small steps, then across to the lanes.
    steps = 12
    for step in range(1, steps + 1):
        xdotool("mousemove", str(x + (drop[0] - FIRST_CUE[0]) * step // steps),
                str(y + (drop[1] - FIRST_CUE[1]) * step // steps))
        time.sleep(0.02)
    xdotool("mouseup", "1")
    wait_for_pixels(window, dropped, before, True, "the cue dragged onto the timeline did not show there")


def state_save_dialog(window):
    choose(window, HEADING, SAVE_AS_ITEM, "Save As...")
    close_dialog("Save Project", SAVE_DIALOG_CANCEL, "the Save dialog")


def state_login_box(window):
    choose(window, STORE_HEADING, LOGIN_ITEM, "the store's Login...")
    close_dialog("Login", LOGIN_CANCEL, "the login box")


def state_about(window):
    choose(window, HELP_HEADING, ABOUT_ITEM, "About")
    about = wait_for_window("Splash", "the About box")
    click(about[0] + about[2] // 2, about[1] + about[3] // 2)
    wait_for_no_window("Splash", "the About box, clicked")


STATES = [
    ("escape", state_escape),
    ("drag_and_drop", state_drag_and_drop),
    ("save_dialog", state_save_dialog),
    ("login_box", state_login_box),
    ("about", state_about),
]


def menu_round(window, label):
    """One click opens the File menu; Escape closes it; one click opens it again."""
    x, y = window[0] + HEADING[0], window[1] + HEADING[1]
    # Away from the menu bar first: the region's closed state without any heading hovered.
    xdotool("mousemove", str(window[0] + window[2] - 20), str(window[1] + window[3] - 20))
    closed = settled_region(window, REGION)
    click(x, y)
    wait_for_pixels(window, REGION, closed, True, f"{label}: the clicked heading opened no menu")
    screenshot(ENV, f"{shots}/menus_under_bare_x_{label}_open.png")
    xdotool("key", "Escape")
    wait_for_pixels(window, REGION, closed, False, f"{label}: the menu closed with Escape stayed painted")
    xdotool("click", "1")
    wait_for_pixels(window, REGION, closed, True, f"{label}: the heading clicked again after Escape opened nothing")
    xdotool("key", "Escape")
    wait_for_pixels(window, REGION, closed, False, f"{label}: the menu closed again stayed painted")


EMPTY_VARIATION = None


def all_states(manager):
    global EMPTY_VARIATION
    window = main_window()
    if EMPTY_VARIATION is None:
        EMPTY_VARIATION = region(screenshot(ENV), window, VARIATION)
    for name, state in STATES:
        state(window)
        menu_round(window, f"{manager}_after_{name}")
    screenshot(ENV, f"{shots}/menus_under_bare_x_{manager}.png")


PROGRAM = None


def start_program(env, silent):
    global PROGRAM
    log = f"{env['TW_COMMON_FOLDER']}/logfile.txt"
    if os.path.exists(log):
        os.remove(log)
    env = dict(env)
    if silent:
        env["TW_NO_MESSAGE_BOXES"] = "1"
    with open(f"{work}/err", "a") as err:
        PROGRAM = subprocess.Popen([program], env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=err,
                                   preexec_fn=ends_with_this_script)
    running.append(PROGRAM)
    deadline = time.monotonic() + 4 * BOUND
    while not (os.path.exists(log) and "Main window shown" in open(log, errors="replace").read()):
        check_program()
        if time.monotonic() > deadline:
            fail(f"no main window within {4 * BOUND} s")
        time.sleep(0.1)


def stop_program():
    """Ends the program as the desktop does at log-out, and checks that it ended well."""
    global PROGRAM
    PROGRAM.terminate()
    code = PROGRAM.wait(timeout=4 * BOUND)
    if code != 0:
        fail(f"the program ended with {code}")
    PROGRAM = None


def kill_program():
    """Ends the program with its changed project unsaved (the first start's end was checked)."""
    global PROGRAM
    PROGRAM.kill()
    PROGRAM.wait()
    PROGRAM = None


def main():
    os.makedirs(shots, exist_ok=True)
    ENV.update(DISPLAY=start_x_server(), HOME=f"{work}/home", TW_COMMON_FOLDER=f"{work}/common",
               TW_AUDIO_DEVICE="Virtual")
    # No session bus either: nothing of the desktop's (a keyring's prompt) answers for the user.
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "TW_NO_MESSAGE_BOXES", "DBUS_SESSION_BUS_ADDRESS"):
        ENV.pop(name, None)
    # A store is set up, at an address that never resolves: a start without one greets with no
    # login box.
    ENV["TW_SHIPPING_HOST"] = "store.invalid"
    os.makedirs(ENV["HOME"])
    os.makedirs(ENV["TW_COMMON_FOLDER"])
    subprocess.run([demo, "--small", ENV["TW_COMMON_FOLDER"]], check=True, stdout=subprocess.DEVNULL)
    with open(f"{ENV['TW_COMMON_FOLDER']}/debugoptions.txt", "w") as options:
        options.write("logging=on\n")

    # A first start without message boxes builds the catalogue (a first start tells of that in a
    # box); the second is the user's, with its dialogs. It greets with the store's login box.
    start_program(ENV, silent=True)
    stop_program()
    start_program(ENV, silent=False)
    # The splash screen stays on top of the welcome for a while.
    wait_for_window("Welcome to Cuesmith Pro 6", "the store's welcome")
    wait_for_no_window("Splash", "the splash screen")
    close_dialog("Welcome to Cuesmith Pro 6", WELCOME_CONTINUE, "the store's welcome")
    all_states("no_window_manager")

    if not shutil.which("openbox"):
        print(f"{ME}: openbox is not installed (tools/setup.sh); the rounds with a window manager are skipped")
    else:
        manager = subprocess.Popen(["openbox", "--sm-disable"], env=ENV, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, preexec_fn=ends_with_this_script)
        running.insert(1, manager)
        # The manager has taken the screen once it announces itself on the root window; the
        # window is then framed and may have moved.
        deadline = time.monotonic() + BOUND
        while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=ENV, capture_output=True, text=True).stdout:
            if time.monotonic() > deadline:
                fail("openbox did not take the screen")
            time.sleep(0.1)
        all_states("openbox")

    kill_program()
    print(f"{ME}: after Escape, a drag and drop, the Save dialog, the login box and About, one click opened "
          f"the menu, with and without a window manager")


try:
    main()
finally:
    cleanup()
