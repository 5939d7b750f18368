#!/usr/bin/env python3
"""Checks that each target's sources include only the headers of the
targets it links, directly or through what those link in turn.

    check_layers.py LAYERS.tsv SOURCE-DIR

LAYERS.tsv has one line per target: name, folder, sources and link
libraries (CMake lists), as the build's configuration wrote them.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_graph(path):
    targets = {}
    with open(path) as f:
        for line in f:
            name, folder, sources, links = line.rstrip("\n").split("\t")
            targets[name] = {
                "folder": folder,
                "sources": [s for s in sources.split(";") if s and not s.endswith("-NOTFOUND")],
                "links": [l for l in links.split(";") if l and not l.endswith("-NOTFOUND")],
            }
    return targets


def reachable(targets, name):
    seen, todo = set(), [name]
    while todo:
        for link in targets[todo.pop()]["links"]:
            if link in targets and link not in seen:
                seen.add(link)
                todo.append(link)
    return seen


def main():
    targets = read_graph(sys.argv[1])
    root = os.path.abspath(sys.argv[2])
    owner = {}  # header path from the root -> the target that lists it
    for name, t in targets.items():
        for s in t["sources"]:
            path = os.path.relpath(os.path.join(t["folder"], s), root)
            if path.endswith(".h"):
                owner[path] = name

    failures, checked = 0, 0
    for name, t in targets.items():
        allowed = reachable(targets, name) | {name}
        for s in t["sources"]:
            path = os.path.join(t["folder"], s)
            if not path.startswith(root) or not os.path.exists(path):
                continue  # generated sources
            with open(path) as f:
                for header in INCLUDE.findall(f.read()):
                    checked += 1
                    if header.endswith(".moc"):
                        continue
                    if header not in owner:
                        failures += 1
                        print("%s: %s includes %s, which no target lists" % (name, s, header))
                    elif owner[header] not in allowed:
                        failures += 1
                        print("%s: %s includes %s of %s, which it does not link" % (name, s, header, owner[header]))
    print("%d passed, %d failed" % (checked - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
