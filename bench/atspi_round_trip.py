#!/usr/bin/python3
"""Accessibility round trips to a window that animates: what a screen reader meets.

usage: atspi_round_trip.py TARVEL3D SECONDS [PEER_COMMAND...]

Starts the application (and then the peer, a plain Qt Quick 3D window, when given) with Qt's
accessibility bridge on, finds its window on the accessibility bus, and for SECONDS asks each of
its accessible objects in turn where it is on screen, one call at a time (extents are never
cached on the client's side, so every call is a round trip to the application's GUI thread).
Prints the median and 95th percentile of one round trip and the time one walk over every object
takes. Runs inside a private D-Bus session (dbus-run-session), which starts the accessibility bus
on demand.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import pyatspi


def find_application(pid, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:  # an application going away while we look
                pass
        time.sleep(0.2)
    raise SystemExit(f"no accessible application with process {pid} after {timeout} s")


def objects_of(root):
    found = []
    stack = [root]
    while stack:
        node = stack.pop()
        found.append(node)
        stack.extend(child for child in node if child is not None)
    return found


def component_of(node):
    try:
        return node.queryComponent()
    except NotImplementedError:
        return None


def measure(command, seconds, label):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_CONFIG_HOME=tempfile.mkdtemp(), XDG_DATA_HOME=tempfile.mkdtemp())
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        app = find_application(process.pid, 30)
        time.sleep(4)  # past the first frames, into steady animation
        objects = [node for node in objects_of(app) if component_of(node) is not None]
        trips, walks = [], []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            walk_start = time.monotonic()
            for node in objects:
                component = component_of(node)
                start = time.monotonic()
                component.getExtents(pyatspi.DESKTOP_COORDS)
                trips.append((time.monotonic() - start) * 1000)
            walks.append((time.monotonic() - walk_start) * 1000)
        trips.sort()
        print(f"accessibility round trip, {label}: median {statistics.median(trips):.1f} ms, "
              f"p95 {trips[int(0.95 * (len(trips) - 1))]:.1f} ms; one walk over "
              f"{len(objects)} objects {statistics.median(walks):.0f} ms")
    finally:
        process.terminate()
        process.wait(10)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    seconds = float(sys.argv[2])
    measure([sys.argv[1]], seconds, "Tarvel 3D")
    if len(sys.argv) > 3:
        measure(sys.argv[3:], seconds, "plain Qt Quick 3D stage")


if __name__ == "__main__":
    main()
