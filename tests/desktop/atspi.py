#!/usr/bin/python3
# What a screen reader reads on the test's desktop, through the accessibility bus (AT-SPI, with
# Debian's python3-pyatspi), printed as JSON for the desktop tests:
#
#   atspi.py tree NAME          the nodes of the application NAME that show, depth first:
#                               [{"depth", "role", "name", "states": [...], "extents": [x, y, w, h]}],
#                               or null while there is no such application
#   atspi.py press NAME LABEL [ROLE]
#                               presses (the first action of) the control LABEL that shows in the
#                               application NAME
#   atspi.py tray-menu [LABEL]  opens the menu of the icon in the Xfce panel's tray with a right
#                               click, as a user does, and prints its rows once they have all come:
#                               [{"role", "name", "keys", "showing", "sensitive"}], "keys" being the
#                               key hint ("<Primary>comma"); then chooses the row LABEL, or closes
#                               the menu.
#
# GTK attaches a tray's menu to its icon, so the menu is no child of any window: it is found
# through the events its rows send as they show. Exits 1 with a message when nothing comes.
import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

STATES = ["selected", "checked", "checkable", "pressed", "expandable", "expanded", "focusable",
          "focused", "sensitive", "enabled", "showing", "visible"]


def state_names(node):
    states = node.getState()
    return [name for name in STATES
            if states.contains(getattr(pyatspi, "STATE_" + name.upper()))]


def extents(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        return None


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def tree(name):
    app = application(name)
    if app is None:
        print("null")
        return
    nodes = []

    def walk(node, depth):
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is None:
                continue
            states = state_names(child)
            if "showing" not in states or "visible" not in states:
                continue
            nodes.append({"depth": depth, "role": child.getRoleName(), "name": child.name,
                          "states": states, "extents": extents(child)})
            walk(child, depth + 1)

    walk(app, 0)
    print(json.dumps(nodes, ensure_ascii=False))


def showing_nodes(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING) or not states.contains(pyatspi.STATE_VISIBLE):
            continue
        yield child
        yield from showing_nodes(child)


def press(name, label, role):
    app = application(name)
    if app is None:
        sys.exit("no application named %s" % name)
    for node in showing_nodes(app):
        if node.name == label and (role is None or node.getRoleName() == role):
            node.queryAction().doAction(0)
            return
    sys.exit("no control named %s" % label)


def tray_spot():
    # The Xfce panel's tray is its rightmost plugin: the last narrow box along the panel.
    panel = application("xfce4-panel")
    if panel is None:
        return None
    spots = []

    def walk(node):
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is None:
                continue
            box = extents(child)
            if box and 0 < box[2] <= 64 and box[3] > 0 and box[0] > 0:
                spots.append(box)
            walk(child)

    walk(panel)
    if not spots:
        return None
    box = max(spots, key=lambda b: b[0])
    return box[0] + box[2] // 2, box[1] + box[3] // 2


def rows_of(menu):
    rows = []
    for index in range(menu.childCount):
        child = menu.getChildAtIndex(index)
        if child is None:
            continue
        keys = ""
        try:
            action = child.queryAction()
            if action.nActions > 0:
                # "mnemonic;path;accelerator"
                keys = action.getKeyBinding(0).split(";")[-1]
        except NotImplementedError:
            pass
        states = child.getState()
        rows.append({"role": child.getRoleName(), "name": child.name, "keys": keys,
                     "showing": states.contains(pyatspi.STATE_SHOWING),
                     "sensitive": states.contains(pyatspi.STATE_SENSITIVE)})
    return rows


def tray_menu(label):
    found = {}
    state = {"clicked": 0.0, "clicks": 0, "last": None, "steady": 0, "result": None, "error": None}
    deadline = time.monotonic() + 15

    def on_event(event):
        source = event.source
        if source is None or "menu" in found:
            return
        role = source.getRoleName()
        if role in ("menu item", "check menu item", "radio menu item", "separator"):
            parent = source.parent
            if parent is not None and parent.getRoleName() == "menu":
                found["menu"] = parent

    def click():
        spot = tray_spot()
        if spot is None:
            return False
        subprocess.run(["xdotool", "mousemove", str(spot[0]), str(spot[1]), "click", "3"], check=True)
        state["clicked"] = time.monotonic()
        state["clicks"] += 1
        return True

    def tick():
        now = time.monotonic()
        if now > deadline:
            state["error"] = "the tray's menu did not show"
            pyatspi.Registry.stop()
            return False
        menu = found.get("menu")
        if menu is None:
            # Not open yet: the icon may not be in the tray yet, or the click came too early.
            if state["clicks"] == 0 or now - state["clicked"] > 2:
                click()
            return True
        rows = rows_of(menu)
        if rows and rows == state["last"] and any(row["showing"] for row in rows):
            state["steady"] += 1
        else:
            state["steady"] = 0
        state["last"] = rows
        if state["steady"] < 3:
            return True
        state["result"] = rows
        chosen = False
        if label:
            for index in range(menu.childCount):
                child = menu.getChildAtIndex(index)
                if child is not None and child.name == label and \
                        child.getState().contains(pyatspi.STATE_SHOWING):
                    child.queryAction().doAction(0)
                    chosen = True
                    break
            if not chosen:
                state["error"] = "no row named %s" % label
        if not chosen:
            subprocess.run(["xdotool", "key", "Escape"], check=False)
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing")
    GLib.timeout_add(100, tick)
    pyatspi.Registry.start()
    if state["error"] and state["result"] is None:
        sys.exit(state["error"])
    print(json.dumps(state["result"], ensure_ascii=False))
    if state["error"]:
        sys.exit(state["error"])


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "tree":
        tree(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "press":
        press(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) >= 5 else None)
    elif len(sys.argv) >= 2 and sys.argv[1] == "tray-menu":
        tray_menu(sys.argv[2] if len(sys.argv) >= 3 else None)
    else:
        sys.exit("usage: atspi.py tree NAME | press NAME LABEL [ROLE] | tray-menu [LABEL]")


main()
