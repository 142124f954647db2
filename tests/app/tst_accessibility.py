#!/usr/bin/python3
"""The login window as a screen reader sees it through AT-SPI: every control carries the name of
its label or its caption. Run inside an X server and a D-Bus session:
    tst_accessibility.py PROGRAM ADMIN_TOOL
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

EXPECTED = [
    ("combo box", "Login"),
    ("password text", "Hasło"),
    ("push button", "Anuluj"),
]
TITLE = "Logowanie się do systemu"


def find_window(deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name != "KALVESTRA":
                continue
            for window in app:
                if window is not None and window.name == TITLE:
                    return window
        time.sleep(0.2)
    return None


# The rows of a list are its data, not controls: their names are the users themselves.
ROWS = {"table cell", "list item", "menu item"}


def controls(node, found):
    for child in node:
        if child is None:
            continue
        state = child.getState()
        role = child.getRoleName()
        if role in ROWS:
            continue
        if state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING):
            found.append((role, child.name))
        controls(child, found)
    return found


def main():
    program, admin = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as root:
        password = os.path.join(root, "haslo.txt")
        with open(password, "w", encoding="utf-8") as f:
            f.write("kalvestra1\n")
        install = os.path.join(root, "inst")
        subprocess.run([admin, "init", "--root", install, "--initial-password-file", password],
                       check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1")
        shown = subprocess.Popen([program], cwd=os.path.join(install, "PROG"), env=env)
        try:
            window = find_window(time.time() + 30)
            if window is None:
                print("FAIL: the login window did not show up on the accessibility bus")
                return 1
            found = controls(window, [])
            print("controls of the login window:", found)
            missing = [c for c in EXPECTED if c not in found]
            unnamed = [c for c in found if not c[1]]
            if missing or unnamed:
                print("FAIL: missing", missing, "unnamed", unnamed)
                return 1
            print("PASS")
            return 0
        finally:
            shown.terminate()
            try:
                shown.wait(10)
            except subprocess.TimeoutExpired:
                shown.kill()


if __name__ == "__main__":
    sys.exit(main())
