"""A screen reader's view of the game, for accessibility_test.py: a pyatspi
client on the AT-SPI bus of the session it runs in.

    python3 atspi_client.py APP-NAME

Run with the system's Python, where python3-pyatspi lives. It prints one
JSON object a line: {"ready": true} once it listens, then one for every
event of the application it hears:

    {"event": "focus", "name": ...}       a place or widget took the focus
    {"event": "name", "name": ...}        an object's name changed
    {"event": "children", "detail": "add" | "remove", "parent": ..., "name": ...}
                                          a child came or went (by its name)
    {"event": "selected" | "unselected", "name": ...}
                                          a place became the held hand's source, or stopped

and answers each line read from standard input:

    tree      {"tree": [[role, name, focused, selected], ...], "status": ...}
              the children of the list "Card table", and the status bar's name
"""

import json
import sys

import pyatspi
from gi.repository import GLib

APP = sys.argv[1]


def say(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def ours(acc):
    try:
        app = acc.getApplication()
        return app is not None and app.name == APP
    except Exception:
        return False


def find(node, test, depth=0):
    if node is None or depth > 8:
        return None
    if test(node):
        return node
    for child in node:
        found = find(child, test, depth + 1)
        if found is not None:
            return found
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP:
            return app
    return None


def tree():
    app = application()
    table = find(app, lambda n: n.getRoleName() == "list" and n.name == "Card table")
    status = find(app, lambda n: n.getRole() == pyatspi.ROLE_STATUS_BAR)
    places = []
    for item in (table if table is not None else []):
        states = item.getState()
        places.append([item.getRoleName(), item.name, states.contains(pyatspi.STATE_FOCUSED),
                       states.contains(pyatspi.STATE_SELECTED)])
    return {"tree": places, "status": status.name if status is not None else None}


def on_event(event):
    if not ours(event.source):
        return
    kind = event.type
    if kind.startswith("object:state-changed:focused"):
        if event.detail1 == 1:
            say({"event": "focus", "name": event.source.name})
    elif kind.startswith("object:property-change:accessible-name"):
        say({"event": "name", "name": event.source.name})
    elif kind.startswith("object:children-changed"):
        child = event.any_data
        try:
            name = child.name if child is not None else None
        except Exception:  # gone before it could be asked
            name = None
        say({"event": "children", "detail": kind.split(":")[2], "parent": event.source.name, "name": name})
    elif kind.startswith("object:state-changed:selected"):
        say({"event": "selected" if event.detail1 else "unselected", "name": event.source.name})


def on_input(source, condition):
    line = sys.stdin.readline()
    if not line:
        pyatspi.Registry.stop()
        return False
    if line.strip() == "tree":
        try:
            say(tree())
        except Exception as e:  # the application went away meanwhile
            say({"error": str(e)})
    return True


pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused",
                                       "object:state-changed:selected",
                                       "object:property-change:accessible-name", "object:children-changed")
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
GLib.idle_add(lambda: say({"ready": True}) and False)
pyatspi.Registry.start()
