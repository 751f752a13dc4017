#!/usr/bin/python3
"""Tarvel 3D as a person drives it.

Starts the real application on the X display given in DISPLAY, drives it only with X input
events (xdotool: key presses, clicks, drags) and reads what a person would see through the
accessibility bus (AT-SPI), never by calling into the application. Each journey ends by
checking that the rig's keys still act; a screenshot of the screen is written after each.

The test brings up its own services: a private D-Bus session bus, on which the AT-SPI bus
launcher and registry are started on demand, all in a process group of their own that is ended
afterwards. The application's stores and reels go to a temporary directory. Run it inside a
private network namespace (unshare -n): the hub sheet fetches the live-ops catalog, and there it
finds no network and shows the built-in catalog; the DMX journey starts a private olad there (as
root, which it needs to run olad as the olad user).

usage: tarvel_journeys.py --app PATH/tarvel3d [--shots DIR]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from concurrent.futures import ThreadPoolExecutor

# The application answers slowly while the stage renders in software: every wait is for a
# state, polled, with bounds that leave it tens of seconds.
PATIENCE = 90.0
# A person does not press one key twice within the router's debounce of 0.14 s.
SAME_KEY_PACE = 0.25

# The share code of the blueprint titled "Golden Arena" (preset "Golden Arena", bpm 128, the
# live-sync flag on, no nodes).
WORKED_EXAMPLE_CODE = (
    "OV3D-442434DD-XcuxCsIwFAXQX5E7Z6mTZBMK4g-4iENqbjWavISXdCr9dwPi4n7Oijm6R4VdMWV55UVhmy7cDN5BP"
    "Cw8Z0rlUSkOBpI9O7_eDIpTl9io314S7LA_9FmUle089n3K0VN2v13vTyZ36SVk6dyghRb5D7cP")

INCH = '"'
CUES = {"1": "Electric Festival", "2": "Golden Arena", "3": "Ultraviolet Club"}
SHEETS = [
    # pill button's accessible name, the sheet's title
    ("Hands-Free Offline Voice", "Hands-Free Voice"),
    ("Export 9:16 Viral Reel", "Halvory 3D"),
    ("Share 3D Blueprint or Live Room", "3D Blueprint Share"),
    ("Living Ecosystem Portals & Daily Contracts", "Orvane Ecosystem"),
    ("Orvane Studio Pass", "Studio Pass"),
]


class JourneyFailure(Exception):
    pass


def require(condition, message):
    if not condition:
        raise JourneyFailure(message)


# --- services -------------------------------------------------------------------------------


class SessionBus:
    """A private D-Bus session bus on a socket file (reachable from any network namespace). The
    AT-SPI bus launcher, its bus and the registry are activated on it when first asked for, and
    stay in its process group, which stop() ends."""

    def __init__(self, directory):
        self.socket = os.path.join(directory, "session-bus")
        # The AT-SPI bus it starts puts its socket in the runtime directory: ours.
        env = dict(os.environ, XDG_RUNTIME_DIR=directory)
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             "--address=unix:path=" + self.socket],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True,
            env=env)
        line = self.process.stdout.readline().strip()
        require(line, "the private D-Bus session bus did not start")
        self.address = line

    def stop(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


# --- the person at the keyboard and mouse ---------------------------------------------------


class Person:
    def __init__(self):
        self.last_press = {}

    def key(self, name):
        since = time.monotonic() - self.last_press.get(name, 0.0)
        if since < SAME_KEY_PACE:
            time.sleep(SAME_KEY_PACE - since)
        run("xdotool", "key", name)
        self.last_press[name] = time.monotonic()

    def click(self, x, y, repeat=1):
        run("xdotool", "mousemove", "--sync", str(x), str(y))
        run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1")

    def type_text(self, text):
        run("xdotool", "type", "--delay", "15", text)

    def drag(self, start, end, steps=12, while_held=None):
        """Presses at `start`, moves to `end` in steps, calls `while_held` before releasing."""
        run("xdotool", "mousemove", "--sync", str(start[0]), str(start[1]))
        run("xdotool", "mousedown", "1")
        try:
            for i in range(1, steps + 1):
                x = round(start[0] + (end[0] - start[0]) * i / steps)
                y = round(start[1] + (end[1] - start[1]) * i / steps)
                run("xdotool", "mousemove", "--sync", str(x), str(y))
            if while_held:
                while_held()
        finally:
            run("xdotool", "mouseup", "1")


# --- what the person sees, through the accessibility bus --------------------------------------

# AT-SPI state bits (the first word of GetState) and the screen coordinate type.
STATE_ENABLED = 8
STATE_SHOWING = 25
SCREEN_COORDS = 0
ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Node:
    """One accessible object as read in one pass: where it lives and what it showed."""

    def __init__(self, bus, path, window):
        self.bus, self.path, self.window = bus, path, window
        self.name, self.role, self.states, self.children = "", "", 0, []

    def has(self, state):
        return bool(self.states & (1 << state))


class Screen:
    """Reads the application's accessible objects over the accessibility bus. The application
    answers requests between frames of its busy stage, so a pass over the tree sends the
    requests for a whole level of the tree at once rather than one by one."""

    def __init__(self, session_address, pid):
        try:
            from gi.repository import Gio, GLib  # noqa: PLC0415
        except ImportError as error:
            raise JourneyFailure("python3-gi is missing: " + str(error))
        self.Gio, self.GLib = Gio, GLib
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        try:
            session = Gio.DBusConnection.new_for_address_sync(session_address, flags, None, None)
            # Starts the AT-SPI bus launcher on the private session bus.
            address = self._call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                 "GetAddress", None, "(s)")[0]
            self.bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        except GLib.Error as error:
            raise JourneyFailure("the accessibility bus did not start (at-spi2-core): "
                                 + error.message)
        self.pid = pid
        self.pool = ThreadPoolExecutor(max_workers=64)

    def _call(self, connection, name, path, interface, method, args, reply):
        result = connection.call_sync(
            name, path, interface, method, args,
            self.GLib.VariantType(reply) if reply else None,
            self.Gio.DBusCallFlags.NONE, 60000, None)
        return result.unpack() if result is not None else None

    def call(self, node, interface, method, args=None, reply=None):
        return self._call(self.bus, node.bus, node.path, interface, method, args, reply)

    def prop(self, node, interface, name):
        return self.call(node, PROPERTIES, "Get", self.GLib.Variant("(ss)", (interface, name)),
                         "(v)")[0]

    def application(self):
        registry = Node("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", None)
        for bus, path in self.call(registry, ACCESSIBLE, "GetChildren", None, "(a(so))")[0]:
            try:
                pid = self._call(self.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                 self.GLib.Variant("(s)", (bus,)), "(u)")[0]
            except self.GLib.Error:  # an application that has just gone
                continue
            if pid == self.pid:
                return Node(bus, path, None)
        return None

    def _read(self, node):
        node.name = self.prop(node, ACCESSIBLE, "Name")
        node.role = self.call(node, ACCESSIBLE, "GetRoleName", None, "(s)")[0]
        node.states = self.call(node, ACCESSIBLE, "GetState", None, "(au)")[0][0]
        if node.has(STATE_SHOWING):
            node.children = self.call(node, ACCESSIBLE, "GetChildren", None, "(a(so))")[0]
        return node

    def showing(self):
        """Every showing accessible of the application, the application's windows first."""
        app = self.application()
        if app is None:
            return []
        windows = self.call(app, ACCESSIBLE, "GetChildren", None, "(a(so))")[0]
        level = [Node(bus, path, w) for w, (bus, path) in enumerate(windows)]
        found = []
        while level:
            read = list(self.pool.map(self._read, level))
            shown = [node for node in read if node.has(STATE_SHOWING)]
            found.extend(shown)
            level = [Node(bus, path, node.window) for node in shown
                     for bus, path in node.children]
        return found

    def names(self, window=None):
        return [node.name for node in self.showing() if window is None or node.window == window]

    def find(self, name, window=None, role=None):
        for node in self.showing():
            if node.name == name and (window is None or node.window == window) and \
                    (role is None or node.role == role):
                return node
        return None

    def windows(self):
        app = self.application()
        return 0 if app is None else len(self.call(app, ACCESSIBLE, "GetChildren", None,
                                                   "(a(so))")[0])

    def wait(self, what, predicate, bound=PATIENCE):
        """Reads the screen until `predicate` gives a true value, which is returned."""
        deadline = time.monotonic() + bound
        last_error = None
        while time.monotonic() < deadline:
            try:
                value = predicate()
                if value:
                    return value
            except self.GLib.Error as error:  # the tree changed under us; read it again
                last_error = error
        detail = f" (last error: {last_error})" if last_error else ""
        raise JourneyFailure(f"waited {bound:.0f} s for {what}; showing: {self.names()}{detail}")

    def wait_name(self, name, window=None, role=None):
        return self.wait(repr(name) + " on screen", lambda: self.find(name, window, role))

    def wait_gone(self, name, window=None):
        self.wait(repr(name) + " gone", lambda: self.find(name, window) is None)

    def extents(self, node):
        return self.call(node, "org.a11y.atspi.Component", "GetExtents",
                         self.GLib.Variant("(u)", (SCREEN_COORDS,)), "((iiii))")[0]

    def centre(self, node):
        x, y, w, h = self.extents(node)
        return x + w // 2, y + h // 2

    def value(self, node):
        return self.prop(node, "org.a11y.atspi.Value", "CurrentValue")


# --- the journeys ---------------------------------------------------------------------------


class Journeys:
    def __init__(self, screen, person, shots, reels):
        self.screen = screen
        self.person = person
        self.shots = shots
        self.reels = reels

    # State as the window shows it.

    def stacks(self, window=None):
        """The stack count the readings badge shows."""
        for name in self.screen.names(window):
            if name.endswith(" Dual-18" + INCH) and not name.startswith("WYSIWYG"):
                return int(name.split(" ")[0])
        return None

    def banner_starting(self, prefix, window=None):
        for name in self.screen.names(window):
            if name.startswith(prefix):
                return name
        return None

    def click_named(self, name, window=None, repeat=1):
        node = self.screen.wait_name(name, window)
        self.person.click(*self.screen.centre(node), repeat=repeat)

    def click_stage(self, window=0):
        """A click on the live stage, in the empty middle of the window."""
        stage = self.screen.wait_name("Live stage", window)
        x, y, w, h = self.screen.extents(stage)
        self.person.click(x + w // 2, y + h // 2)

    def press_space_expecting(self, stacks, window=None):
        self.person.key("space")
        self.screen.wait(f"{stacks} stacks after space", lambda: self.stacks(window) == stacks)
        banner = f"WYSIWYG Spawned {stacks} Dual-18{INCH} Sub Stacks · {106 + 2 * stacks} dB SPL"
        self.screen.wait_name(banner, window)
        self.screen.wait_name(f"{106 + 2 * stacks} dB", window)

    def press_cue(self, key, window=None):
        self.person.key(key)
        self.screen.wait(f"the {CUES[key]} cue after {key}",
                         lambda: self.banner_starting(f"Cue Active: {CUES[key]} · ", window))

    def next_stacks(self, stacks):
        return 2 if stacks >= 8 else stacks + 2

    def keys_still_act(self, window=None):
        stacks = self.screen.wait("the stack reading", lambda: self.stacks(window))
        self.press_space_expecting(self.next_stacks(stacks), window)
        # After the spawn's banner, a cue's banner shows only if the key acted.
        self.press_cue("2", window)

    def screenshot(self, name):
        path = os.path.join(self.shots, name + ".png")
        run("import", "-window", "root", path)
        print(f"  screenshot: {path}")
        return path

    # 1. Launch, space three times, then 1, 2, 3: the badge and banner follow.
    def launch_and_keys(self):
        self.screen.wait_name("Main Festival Rig · 116 dB SPL · 128 BPM")
        self.screen.wait_name("4 Dual-18" + INCH)
        self.screen.wait_name("114 dB")
        self.click_stage()
        for stacks in (6, 8, 2):
            self.press_space_expecting(stacks)
        for key in ("1", "2", "3"):
            self.press_cue(key)
        self.keys_still_act()

    # 2. Each of the five sheets opened and closed, with Done and with Escape.
    def sheets(self):
        for button, title in SHEETS:
            for close in ("Done", "Escape"):
                self.click_named(button)
                self.screen.wait_name(title, role="heading")
                if close == "Done":
                    self.click_named("Done")
                else:
                    self.person.key("Escape")
                self.screen.wait(f"the {title} sheet closed", lambda: self.screen.find(
                    title, role="heading") is None)
                self.keys_still_act()

    # The reel rendered from the application shows the user's rig, not the abstract backdrop.
    def reel_shows_the_rig(self):
        self.press_cue("3")
        self.click_named("Export 9:16 Viral Reel")
        self.click_named("Render 9:16 Reel Now")
        self.screen.wait("the reel rendered", lambda: self.screen.find("CLIP READY"), bound=600)
        clips = [f for f in os.listdir(self.reels) if f.startswith("Orvane_Reel_")]
        require(len(clips) == 1, f"one reel in {self.reels}, found {clips}")
        violet = backdrop_pixels(os.path.join(self.reels, clips[0]))
        require(violet > 2000,
                f"the reel's middle frame shows the stage's violet backdrop ({violet} pixels)")
        self.screenshot("2b-reel-rendered")
        self.person.key("Escape")
        self.screen.wait_gone("CLIP READY")
        self.keys_still_act()

    # 3. The tempo slider, then the haze slider, dragged: they sit on their steps while dragged.
    def sliders(self):
        def drag(name, low, high, fraction, on_step):
            """Drags the slider's handle (where its value puts it on the range the dock gives
            it) to `fraction` of its width."""
            slider = self.screen.wait_name(name)
            x, y, w, h = self.screen.extents(slider)
            before = self.screen.value(slider)
            start_x = x + round(w * (before - low) / (high - low))
            seen = []

            def read_while_held():
                seen.append(self.screen.wait(f"{name} moved", lambda: (
                    abs(self.screen.value(slider) - before) > 1e-9 and self.screen.value(slider))))

            self.person.drag((start_x, y + h // 2), (x + round(w * fraction), y + h // 2),
                             steps=17, while_held=read_while_held)
            require(on_step(seen[0]), f"{name} is on a step while dragged: {seen[0]!r}")
            return seen[0]

        tempo = drag("Tempo", 80, 175, 0.537, lambda v: v == round(v))
        self.screen.wait_name(f"{int(tempo)} BPM")
        haze = drag("Haze", 0.2, 1.0, 0.313, lambda v: abs(v * 20 - round(v * 20)) < 1e-9)
        self.screen.wait_name(f"Haze {round(haze * 100)}%")
        self.keys_still_act()

    # 4. The worked example's code typed into the share sheet's import field and loaded. Its
    # digits never reach the rig.
    def import_code(self):
        self.press_space_expecting(self.next_stacks(self.stacks()))
        self.press_cue("1")
        stacks = self.stacks()
        self.click_named("Share 3D Blueprint or Live Room")
        # The import field sits below the fold of the half-height sheet: drag its handle up.
        handle = self.screen.wait_name("Expand sheet")
        x, y = self.screen.centre(handle)
        self.person.drag((x, y), (x, y - 200), steps=8)
        self.screen.wait_name("Shrink sheet")
        self.click_named("Paste OV3D-... share code")
        # Keys the rig knows, typed into the field first; then the code replaces them, with the
        # spaces around it that a paste often brings.
        self.person.type_text("1 2 3 ")
        self.screen.wait("the load button enabled",
                         lambda: self.screen.find("Load 3D Scene").has(STATE_ENABLED))
        require(self.banner_starting("Cue Active: Electric Festival · "),
                "typing in the import field left the cue alone")
        require(self.stacks() == stacks, "typing a space in the import field spawned no stack")
        self.person.key("ctrl+a")
        self.person.type_text(" " + WORKED_EXAMPLE_CODE + " ")
        self.screenshot("4a-code-typed")
        self.click_named("Load 3D Scene")
        # The toast lasts 3.4 s; the banner stays.
        self.screen.wait_name("Loaded 3D Blueprint: Golden Arena")
        self.screen.wait_name("Synced Stage Rig: Golden Arena")
        self.screen.wait_gone("3D Blueprint Share")
        self.keys_still_act()

    # 5. Ctrl+N: the keys of the second window drive the same rig; then it is closed.
    def second_window(self):
        self.person.key("ctrl+n")
        self.screen.wait("a second window", lambda: self.screen.windows() == 2)
        self.screen.wait("the second window's stage",
                         lambda: self.screen.find("Live stage", window=1))
        self.click_stage(window=1)
        before = self.stacks(window=0)
        self.press_space_expecting(self.next_stacks(before), window=1)
        # The first window shows the same rig.
        self.screen.wait("the first window following",
                         lambda: self.stacks(window=0) == self.next_stacks(before))
        self.press_cue("3", window=1)
        self.screen.wait("the first window's banner", lambda: self.banner_starting(
            "Cue Active: Ultraviolet Club · ", window=0))
        self.screenshot("5a-second-window")
        self.person.key("ctrl+w")
        self.screen.wait("the second window closed", lambda: self.screen.windows() == 1)
        self.click_stage(window=0)
        self.keys_still_act(window=0)


    # 6. DMX from a console: the control says olad is missing; a private olad comes up and the
    # control finds it; frames from OLA's streaming client turn the whole rig red and the banner
    # counts them; silence holds the look; switching DMX off gives the rig back to its cue.
    def dmx_from_console(self):
        self.press_cue("1")
        cue_red = red_share(self.screenshot("6a-cue"))
        self.click_named("DMX")
        self.screen.wait_name("DMX · olad Not Running")
        hint = self.screen.wait("the hint on starting olad", lambda: self.banner_starting(
            "OLA's daemon olad is not running: start it with"))
        require("sudo service olad start" in hint, f"the hint says how to start olad: {hint!r}")
        self.screenshot("6b-no-olad")

        with PrivateOlad(self.shots) as olad, olad.console() as console:
            self.screen.wait_name("DMX · No Signal")
            # Every head red at full, yokes turned across the stage and tilted into a fan; wash
            # and backdrop red; haze full.
            frame = []
            for head in range(6):
                frame += [192, 70 + 23 * head, 255, 255, 0, 0]
            frame += [255, 255, 0, 0, 255, 0, 0, 255]
            console.send(frame)
            self.screen.wait("the banner counting frames", lambda: (self.banner_starting(
                "DMX Live · Universe 1 · ") or "").endswith(" fps"))
            self.screen.wait_name("DMX Live")
            red = red_share(self.screenshot("6c-console-red"))
            require(red > cue_red + 0.03,
                    f"the console turned the rig red ({red:.3f} of the screen, {cue_red:.3f} "
                    "under the cue)")
            # The cue keys still act on the rig underneath (the cue shows once DMX is off), but
            # the console keeps the look.
            self.person.key("3")
            console.stop()
            self.screen.wait_name("DMX Signal Lost · Universe 1 · Holding Last Look")
            held = red_share(self.screenshot("6d-signal-lost"))
            require(held > cue_red + 0.03, f"the look held after the signal was lost ({held:.3f})")
            self.click_named("DMX · Signal Lost")
            self.screen.wait_name("DMX Off · Cue Active: Ultraviolet Club")
            self.screen.wait_name("DMX")
            self.screen.wait("the cue's colours back", lambda: red_share(
                self.screenshot("6e-dmx-off")) < cue_red + 0.01)
        self.keys_still_act()


class PrivateOlad:
    """olad as the olad user, in the namespace this test runs in (started by
    scripts/services/olad-private.sh), stopped on leaving; OLA's streaming client as the
    console."""

    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                          "scripts", "services", "olad-private.sh")

    def __init__(self, shots):
        self.dir = tempfile.mkdtemp(prefix="olad-private.")
        os.chmod(self.dir, 0o755)
        self.log = os.path.join(shots, "olad-private.log")

    def _call(self, function):
        with open(self.log, "a") as log:
            return subprocess.run(
                ["bash", "-c", f'source "$0" && {function} "$1"', self.SCRIPT, self.dir],
                stdout=log, stderr=subprocess.STDOUT).returncode

    def __enter__(self):
        if self._call("olad_private_start") != 0:
            self._call("olad_private_stop")
            raise JourneyFailure(f"the private olad did not start; see {self.log}")
        return self

    def __exit__(self, *exc):
        self._call("olad_private_stop")
        shutil.rmtree(self.dir, ignore_errors=True)

    def console(self):
        return Console()


class Console:
    """Streams one frame to universe 1 twenty times a second, as a lighting desk repeats its
    output, until stopped."""

    def __init__(self):
        self.process = subprocess.Popen(["ola_streaming_client", "-u", "1"],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        text=True)
        self.frame = None
        self.running = True
        self.pool = ThreadPoolExecutor(max_workers=1)
        self.pool.submit(self._stream)

    def _stream(self):
        while self.running:
            if self.frame:
                try:
                    self.process.stdin.write(",".join(map(str, self.frame)) + "\n")
                    self.process.stdin.flush()
                except BrokenPipeError:
                    return
            time.sleep(0.05)

    def send(self, frame):
        self.frame = frame

    def stop(self):
        self.running = False
        self.pool.shutdown(wait=True)
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=20)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def red_share(shot):
    """The share of the screenshot's pixels that are plainly red."""
    raw = subprocess.run(["convert", shot, "-resize", "320x", "-depth", "8", "rgb:-"],
                         check=True, stdout=subprocess.PIPE).stdout
    red = sum(1 for i in range(0, len(raw) - 2, 3)
              if raw[i] > 120 and raw[i + 1] < 70 and raw[i + 2] < 70)
    return red / (len(raw) // 3)


def backdrop_pixels(clip):
    """Pixels of the middle frame of `clip` near the Ultraviolet Club backdrop colour."""
    frame = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", clip, "-vf", "select=eq(n\\,45)", "-frames:v", "1",
         "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
        check=True, stdout=subprocess.PIPE).stdout
    require(len(frame) == 1080 * 1920 * 3, f"a 1080x1920 frame from the reel ({len(frame)} bytes)")
    count = 0
    for i in range(0, len(frame), 3 * 7):
        r, g, b = frame[i], frame[i + 1], frame[i + 2]
        if abs(r - 56) < 16 and abs(g - 20) < 16 and abs(b - 107) < 16:
            count += 1
    return count * 7


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="the tarvel3d binary")
    parser.add_argument("--shots", default="journey-shots", help="where screenshots go")
    parser.add_argument("--only", nargs="*", help="run only these journeys (1, 2, 2b, 3, 4, 5, 6)")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        print("FAIL: no X display (DISPLAY is unset); run under scripts/with-xvfb")
        return 1
    for tool in ("xdotool", "import", "convert", "dbus-daemon", "ffmpeg", "olad",
                 "ola_streaming_client"):
        if shutil.which(tool) is None:
            print(f"FAIL: {tool} is missing (scripts/install-deps installs it)")
            return 1
    if not os.access(args.app, os.X_OK):
        print(f"FAIL: no application at {args.app}")
        return 1
    os.makedirs(args.shots, exist_ok=True)

    home = tempfile.mkdtemp(prefix="tarvel-journeys.")
    reels = os.path.join(home, "tmp")
    os.makedirs(reels)
    bus = None
    app = None
    try:
        bus = SessionBus(home)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        env = dict(os.environ,
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_RUNTIME_DIR=home,
                   TMPDIR=reels,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_QPA_PLATFORM="xcb")
        app = subprocess.Popen([args.app], env=env, stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(args.shots, "tarvel3d.log"), "w"))
        screen = Screen(bus.address, app.pid)
        journeys = Journeys(screen, Person(), args.shots, reels)
        steps = [
            ("1-launch-and-keys", journeys.launch_and_keys),
            ("2-sheets", journeys.sheets),
            ("2b-reel", journeys.reel_shows_the_rig),
            ("3-sliders", journeys.sliders),
            ("4-import-code", journeys.import_code),
            ("5-second-window", journeys.second_window),
            ("6-dmx", journeys.dmx_from_console),
        ]
        for name, journey in steps:
            if args.only and name.split("-")[0] not in args.only:
                continue
            print(f"journey {name}")
            started = time.monotonic()
            try:
                journey()
            finally:
                journeys.screenshot(name)
            require(app.poll() is None, "the application is still running")
            print(f"  passed in {time.monotonic() - started:.1f} s")
        print("all journeys passed")
        return 0
    except JourneyFailure as failure:
        print(f"FAIL: {failure}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        if app is not None and app.poll() is None:
            app.terminate()
            try:
                app.wait(timeout=20)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        if bus is not None:
            bus.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
