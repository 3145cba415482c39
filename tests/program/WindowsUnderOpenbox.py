#!/usr/bin/env python3
# The program's windows under an X server of its own, driven with real X input (xdotool): the
# real program on the small demo library, its boxes shown.
# - The first start on a fresh account and the demo library, with no store set up, shows one
#   box ("No store is set up ..."), over the main window: no other box, no update window and no
#   login box before the start-up actions end (the log says when).
# - Boxes: the boxes the program shows are the top of the stacking order and have the keyboard
#   focus, also after a click on a window they block: with no window manager the first start's
#   box and the Export dialog over the main window; under openbox the Preferences window's Internet >
#   "Check Now" with no store answering ("Library Updates" and its box over the Preferences
#   window and the main window, the box with the focus, also after a click on each of them).
# - One click opens a combo box's list in a newly opened Export dialog (under openbox).
# - Three starts under openbox give the same window geometry each time, the window's own place
#   and the strips as they were saved.
# Each state is polled for (generous bounds); screenshots go to the folder given.
# Usage: WindowsUnderOpenbox.py <tunewright> <make_demo_library> <screenshot folder>
# Exit 77 (skipped) without Xvfb, xdotool, the X utilities (xwininfo, xprop), ffmpeg or openbox.
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ME = "WindowsUnderOpenbox"

# The one-instance lock lives in /var/tmp for the whole machine (see StartOnDemo.sh).
if not os.environ.get("TW_START_TEST_PRIVATE_VAR_TMP") and shutil.which("unshare") and \
        subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                       stderr=subprocess.DEVNULL).returncode == 0:
    os.environ["TW_START_TEST_PRIVATE_VAR_TMP"] = "1"
    os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                          'mount -t tmpfs tmpfs /var/tmp 2> /dev/null || true; exec "$0" "$@"',
                          sys.executable, os.path.abspath(__file__)] + sys.argv[1:])

for tool in ("Xvfb", "xdotool", "xwininfo", "xprop", "ffmpeg", "openbox"):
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


PREFS = "home/.config/Tunewright/com.tunewright.CuesmithPro.plist"
# A layout of the user's own (first_run_ui 1 takes it): window, upper and lower strip.
LAYOUT = "120 90 1300 850 2 1 0 0 2 520 0 1200"


def fail(text, env=None):
    if env is not None:
        try:
            screenshot(env, f"{shots}/windows_under_openbox_failed.png")
            text += " (screenshot windows_under_openbox_failed.png)"
        except subprocess.CalledProcessError:
            pass
    print(f"{ME}: {text}")
    sys.exit(1)


def cleanup():
    for process in reversed(running):
        if process.poll() is None:
            process.kill()
            process.wait()
    shutil.rmtree(work, ignore_errors=True)


def start_x_server():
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
    return ":" + number.decode().strip()


def run(env, *args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True).stdout


def screenshot(env, path):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-draw_mouse", "0", "-video_size", "1600x1000",
                    "-i", env["DISPLAY"], "-frames:v", "1", path], check=True)


def pixels(env):
    return subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size", "1600x1000",
                           "-i", env["DISPLAY"], "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                          check=True, capture_output=True).stdout


def geometry(env, window):
    fields = {}
    for line in run(env, "xwininfo", "-id", window).splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]), int(fields["Width"]),
            int(fields["Height"]))


def name_of(env, window):
    out = run(env, "xprop", "-id", window, "WM_NAME")
    return out.partition("=")[2].strip().strip('"') if "=" in out else ""


def stacking(env, managed):
    """The program's windows with a title, bottom to top: (id, title)."""
    if managed:
        ids = run(env, "xprop", "-root", "_NET_CLIENT_LIST_STACKING").partition("#")[2].replace(",", " ").split()
    else:
        # The root's children, top first.
        ids = [line.split()[0] for line in run(env, "xwininfo", "-root", "-children").splitlines()
               if line.strip().startswith("0x") and '"' in line]
        ids.reverse()
    named = [(int(i, 16), name_of(env, i)) for i in ids]
    return [(i, n) for i, n in named if n and n not in ("Splash",)]


def focus(env):
    out = run(env, "xdotool", "getwindowfocus").strip()
    return int(out) if out.isdigit() else 0


def wait_for_top(env, managed, title, what, with_focus=True):
    """Waits until a window of the title is the top of the program's windows and (unless told
    otherwise) has the focus, steady for half a second; returns its id. 60 s at most."""
    deadline = time.monotonic() + 60
    steady = 0
    while True:
        order = stacking(env, managed)
        top = order[-1] if order else None
        if top and top[1] == title and (not with_focus or focus(env) == top[0]):
            steady += 1
            if steady >= 5:
                return top[0]
        else:
            steady = 0
        if time.monotonic() > deadline:
            fail(f"{what}: \"{title}\" is not the focused top window; bottom to top {order}, focus {focus(env):#x}", env)
        if running[-1].poll() is not None:
            fail(f"{what}: the program ended early")
        time.sleep(0.1)


def wait_gone(env, managed, window, what):
    deadline = time.monotonic() + 60
    while any(i == window for i, _ in stacking(env, managed)):
        if time.monotonic() > deadline:
            fail(f"{what}: the window stayed", env)
        time.sleep(0.1)


def wait_for_no_splash(env, what):
    """Waits until the start-up splash has gone: for its ten seconds a window manager keeps it
    above every other window, boxes too, and it takes the clicks meant for what lies beneath it
    (a click does not remove it). 60 s at most."""
    deadline = time.monotonic() + 60
    while run(env, "xdotool", "search", "--onlyvisible", "--name", "^Splash$").split():
        if time.monotonic() > deadline:
            fail(f"{what}: the splash is still shown after 60 s", env)
        time.sleep(0.1)


def click(env, x, y):
    run(env, "xdotool", "mousemove", str(x), str(y), "click", "1")


def press_ok(env, managed, window, what, from_right=70, from_bottom=33):
    """Clicks a box's button on its bottom row (OK: 70 px from the right edge) and waits for the box to go."""
    x, y, w, h = geometry(env, hex(window))
    click(env, x + w - from_right, y + h - from_bottom)
    wait_gone(env, managed, window, what)


def close_updates(env, managed, what):
    """Library Updates, when it is still open after its box (its Close button), is closed."""
    time.sleep(1)
    for window, title in stacking(env, managed):
        if title == "Library Updates":
            wait_for_top(env, managed, "Library Updates", what)
            press_ok(env, managed, window, what, from_right=190)


def check_box(env, managed, title, what, blocked=None):
    """The box is the focused top window, and stays it after a click on a window it blocks."""
    box = wait_for_top(env, managed, title, what)
    if blocked is not None:
        order = stacking(env, managed)
        if all(i != blocked for i, _ in order):
            fail(f"{what}: the blocked window {blocked:#x} is no longer shown; bottom to top {order}", env)
        # Near its bottom edge, clear of the box centred over it and of its menu bar.
        x, y, w, h = geometry(env, hex(blocked))
        click(env, x + w // 4, y + h - 30)
        time.sleep(0.5)
        wait_for_top(env, managed, title, f"{what}, after a click on the window it blocks")
    return box


def start(env, log):
    with open(f"{work}/err", "a") as err:
        running.append(subprocess.Popen([program], env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=err,
                                        preexec_fn=ends_with_this_script))


def main_window(env, managed):
    deadline = time.monotonic() + 240
    while time.monotonic() < deadline:
        for i, n in stacking(env, managed):
            # (A window manager may still list the window of a program that has just ended.)
            if n == "Cuesmith Pro" and "Absolute upper-left X" in run(env, "xwininfo", "-id", hex(i)):
                return i
        if running[-1].poll() is not None:
            fail("the program ended early")
        time.sleep(0.1)
    fail("no main window within 240 s", env)


def prepare(env, layout, first_start=False):
    """A home and common folder with the small demo; unless it is a first start (no
    preferences at all), preferences past the first start's help and store connect."""
    shutil.rmtree(env["HOME"], ignore_errors=True)
    shutil.rmtree(env["TW_COMMON_FOLDER"], ignore_errors=True)
    os.makedirs(os.path.dirname(f"{work}/{PREFS}"))
    os.makedirs(env["TW_COMMON_FOLDER"])
    subprocess.run([demo, "--small", env["TW_COMMON_FOLDER"]], check=True, stdout=subprocess.DEVNULL)
    with open(f"{env['TW_COMMON_FOLDER']}/debugoptions.txt", "w") as options:
        options.write("logging=on\n")
    if first_start:
        return
    with open(f"{work}/{PREFS}", "w") as prefs:
        prefs.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n  <dict>\n'
                    "    <key>first_run_ui</key>\n    <integer>1</integer>\n"
                    "    <key>dont_show_store_connect</key>\n    <true/>\n"
                    + (f"    <key>juce_window_positions</key>\n    <string>{layout}</string>\n" if layout else "")
                    + "  </dict>\n</plist>\n")


def start_window_manager(env):
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=ends_with_this_script)
    running.insert(1, manager)
    deadline = time.monotonic() + 30
    while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in run(env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
        if time.monotonic() > deadline:
            fail("openbox did not take the screen")
        time.sleep(0.1)


def quit_program(env, managed):
    process = running[-1]
    process.terminate()
    deadline = time.monotonic() + 60
    while process.poll() is None:
        # The modified project asks to be saved: No (the third button from the right).
        order = stacking(env, managed)
        if order and order[-1][1] == "Cuesmith Pro 6":
            x, y, w, h = geometry(env, hex(order[-1][0]))
            click(env, x + w - 310, y + h - 33)
        if time.monotonic() > deadline:
            # Its end is not what this test is about (StartOnDemo.sh checks it).
            print(f"{ME}: the program did not end within 60 s of SIGTERM; killed")
            screenshot(env, f"{shots}/windows_under_openbox_quit.png")
            process.kill()
            process.wait()
            break
        time.sleep(0.3)
    running.pop()


def log_has(env, text):
    try:
        with open(f"{env['TW_COMMON_FOLDER']}/logfile.txt", errors="replace") as log:
            return text in log.read()
    except FileNotFoundError:
        return False


def first_start_boxes(env, label):
    """A first start with no window manager: every window shown over the main window until the
    start-up actions end (the log's line of the store connection with no store), each box
    checked on top with the focus, also after a click on the window it blocks, and answered
    with OK. The titles of those windows."""
    seen = []
    deadline = time.monotonic() + 240
    while True:
        order = stacking(env, False)
        top = order[-1] if order else None
        if top and top[1] != "Cuesmith Pro":
            if top[1] == "Message" and any(n == "Cuesmith Pro" for _, n in order):
                main = [i for i, n in order if n == "Cuesmith Pro"][0]
                box = check_box(env, False, "Message", f"{label}: the first start's box", blocked=main)
                if not seen:
                    screenshot(env, f"{shots}/windows_first_start.png")
            else:
                box = wait_for_top(env, False, top[1], f"{label}: the first start's {top[1]}")
                screenshot(env, f"{shots}/windows_first_start_{len(seen)}.png")
            seen.append(top[1])
            press_ok(env, False, box, f"{label}: the first start's {top[1]}",
                     from_right=190 if top[1] == "Library Updates" else 70)
            continue
        if log_has(env, "Store: no store is set up; no login at start") and top and top[1] == "Cuesmith Pro":
            return seen
        if time.monotonic() > deadline:
            fail(f"{label}: the start-up actions did not end within 240 s; windows {order}", env)
        if running[-1].poll() is not None:
            fail(f"{label}: the program ended early")
        time.sleep(0.1)


def boxes_round(env, managed, label):
    """The boxes of a start, the Export dialog and, under the window manager, the Preferences
    window's Check Now; the main window's id and the Preferences window's (or None)."""
    prepare(env, None, first_start=not managed)
    if managed:
        # A quiet start first makes the library databases, so that this start shows no boxes
        # of its own: the boxes of the start are those of the round without a window manager.
        start(dict(env, TW_NO_MESSAGE_BOXES="1"), None)
        main_window(env, managed)
        quit_program(env, managed)
        start(env, None)
    else:
        start(env, None)
        # The first start on the demo library with no store: the one box that says so.
        seen = first_start_boxes(env, label)
        if seen != ["Message"] or not log_has(env, "First run: no store address is set"):
            fail(f"{label}: the first start showed {seen}, not the one box of the missing store", env)
    main = main_window(env, managed)
    if not managed:
        # Over the main window: the Export dialog for a placed cue.
        # (The window first listed may be replaced while the window is built: take the one in front.)
        main = wait_for_top(env, managed, "Cuesmith Pro", f"{label}: the main window after the boxes", with_focus=False)
        place_cue_and_export(env, main)
        dialog = check_box(env, managed, "Export Soundtrack", f"{label}: the Export dialog", blocked=main)
        screenshot(env, f"{shots}/windows_{label}_export.png")
        press_ok(env, managed, dialog, f"{label}: the Export dialog", from_right=171, from_bottom=22)   # Cancel
        return main, None
    wait_for_top(env, managed, "Cuesmith Pro", f"{label}: the main window after the boxes")
    # Check Now's box opens where the splash stands.
    wait_for_no_splash(env, f"{label}: the start")
    # (The window first listed may be replaced while the window is built: take the one in front now.)
    main = wait_for_top(env, managed, "Cuesmith Pro", f"{label}: the main window after the splash")
    # The Preferences window's Internet page: Check Now with no store answering.
    run(env, "xdotool", "key", "ctrl+semicolon")
    prefs = wait_for_top(env, managed, "Preferences", f"{label}: the Preferences window")
    x, y, w, h = geometry(env, hex(prefs))
    border = (w - 575) // 2
    top = h - 540 - border
    click(env, x + border + 245, y + top + 35)   # the Internet page's button
    time.sleep(1)
    click(env, x + border + 115, y + top + 75 + 232)   # Check Now
    box = check_box(env, managed, "Message", f"{label}: Check Now's box")
    # A click on each window the box blocks: the main window, the Preferences window and
    # Library Updates.
    for blocked in (main, prefs, main):
        check_box(env, managed, "Message", f"{label}: Check Now's box", blocked=blocked)
    updates = [i for i, n in stacking(env, managed) if n == "Library Updates"]
    if updates:
        check_box(env, managed, "Message", f"{label}: Check Now's box", blocked=updates[0])
    order = [n for _, n in stacking(env, managed)]
    if order[-3:] != ["Preferences", "Library Updates", "Message"]:
        fail(f"{label}: Check Now's windows are not in order over the Preferences window: {order}", env)
    screenshot(env, f"{shots}/windows_{label}_check_now.png")
    press_ok(env, managed, box, f"{label}: Check Now's box")
    close_updates(env, managed, f"{label}: Library Updates after Check Now")
    # The Preferences window's close button, on its title bar of the toolkit's.
    x, y, w, h = geometry(env, hex(prefs))
    click(env, x + w - 18, y + 14)
    wait_gone(env, managed, prefs, f"{label}: the Preferences window")
    return main, prefs


def place_cue_and_export(env, main):
    """The first cue of the search list placed with Insert Clip, then Export (Ctrl+E)."""
    x, y, w, h = geometry(env, hex(main))
    click(env, x + 544, y + 93)
    time.sleep(0.5)
    click(env, x + w - 66, y + 333)
    time.sleep(2)
    run(env, "xdotool", "mousemove", str(x + w // 2), str(y + h - 100))
    run(env, "xdotool", "key", "ctrl+e")


def export_round(env):
    """A new start with its databases made (no boxes at the start): one click on the new Export
    dialog's first combo box opens its list."""
    start(env, None)
    main_window(env, True)
    wait_for_no_splash(env, "the second start")
    # (The window first listed may be replaced while the window is built: take the one in front.)
    main = wait_for_top(env, True, "Cuesmith Pro", "the main window of the second start")
    place_cue_and_export(env, main)
    dialog = wait_for_top(env, True, "Export Soundtrack", "the Export dialog")
    dx, dy, dw, dh = geometry(env, hex(dialog))
    combo = (dx + 230, dy + 20)
    area = (dx + 80, dy + 40, 300, 60)   # below the combo box, where its list opens

    def region(data):
        return b"".join(data[((area[1] + r) * 1600 + area[0]) * 3:((area[1] + r) * 1600 + area[0] + area[2]) * 3]
                        for r in range(area[3]))
    closed = region(pixels(env))
    click(env, *combo)
    deadline = time.monotonic() + 20
    while True:
        now = region(pixels(env))
        share = sum(1 for i in range(0, len(now), 3) if now[i:i + 3] != closed[i:i + 3]) / (len(now) // 3)
        if share > 0.3:
            break
        if time.monotonic() > deadline:
            fail(f"one click on the Export dialog's combo box opened no list ({share:.0%} changed)", env)
        time.sleep(0.2)
    screenshot(env, f"{shots}/windows_export_combo_open.png")
    run(env, "xdotool", "key", "Escape")
    time.sleep(1)
    press_ok(env, True, dialog, "the Export dialog", from_right=171, from_bottom=22)   # Cancel


def geometry_round(env):
    """Three starts under openbox: the same place and size, and the layout line as saved."""
    prepare(env, LAYOUT)
    places = []
    for _ in range(3):
        with open(f"{work}/{PREFS}") as prefs:
            text = prefs.read()
        # No boxes for these starts: they would only come and go.
        env_quiet = dict(env, TW_NO_MESSAGE_BOXES="1")
        start(env_quiet, None)
        previous, now = None, geometry(env, hex(main_window(env, True)))
        deadline = time.monotonic() + 60
        while now != previous or time.monotonic() < deadline - 57:
            if time.monotonic() > deadline:
                fail(f"start {len(places) + 1}: the window does not come to rest", env)
            previous = now
            time.sleep(0.5)
            now = geometry(env, hex(main_window(env, True)))
        places.append(now)
        quit_program(env, True)
        with open(f"{work}/{PREFS}") as prefs:
            saved = prefs.read()
        if LAYOUT not in saved:
            line = [l for l in saved.splitlines() if l.strip().startswith("<string>") and " 2 " in l]
            fail(f"start {len(places)}: the saved layout is not \"{LAYOUT}\" any more: {line}")
    expected = tuple(int(v) for v in LAYOUT.split()[:4])
    if any(p != expected for p in places):
        fail(f"three starts placed the window at {places}, not each at {expected}")


def main():
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ)
    env.update(HOME=f"{work}/home", TW_COMMON_FOLDER=f"{work}/common", TW_AUDIO_DEVICE="Virtual",
               ASAN_OPTIONS="detect_leaks=0")
    # No store is set up: the hosts come from no environment variable.
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "TW_NO_MESSAGE_BOXES", "TW_SHIPPING_HOST", "TW_STAGING_HOST",
                 "TW_TESTING_HOST", "TW_BACKEND_HOST"):
        env.pop(name, None)

    # With no window manager.
    env["DISPLAY"] = start_x_server()
    boxes_round(env, False, "no_window_manager")
    quit_program(env, False)
    for process in running:
        process.kill()
        process.wait()
    running.clear()

    # Under openbox.
    env["DISPLAY"] = start_x_server()
    start_window_manager(env)
    boxes_round(env, True, "openbox")
    quit_program(env, True)
    export_round(env)
    quit_program(env, True)
    geometry_round(env)
    print(f"{ME}: boxes on top with the focus with and without a window manager, one click opens a list, "
          "three starts in one place")


try:
    main()
finally:
    cleanup()
