#!/usr/bin/env python3
"""Fails when includes of the stand-in's platform side go round in a circle.

Two graphs are checked, both built from the #include "..." lines of every
.h and .cpp file under the folder given (standin/platform):

  files  - a file includes a header; no header may come back to itself
           through its own includes;
  parts  - a header and its source are one node (view.h and view.cpp are
           "view"), and each folder below the platform folder (exports/,
           script/) is one part; a node includes another when one of its
           files includes one of the other's headers. A circle here means
           two parts lean on each other, e.g. a part including view.h,
           which includes every part.

Includes are resolved against the folder's parent (standin/), so
"platform/view.h" names standin/platform/view.h; includes that lead outside
the platform folder (the core, the engine interface, system headers) are
not followed. Every circle found is printed; the exit status is 1 if there
is one, else 0.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def platform_files(root):
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith(('.h', '.cpp')):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')


def file_graph(root):
    base = os.path.dirname(os.path.abspath(root))
    prefix = os.path.basename(os.path.abspath(root)) + '/'
    graph = {}
    for path in platform_files(root):
        with open(os.path.join(root, path), encoding='utf-8') as source:
            text = source.read()
        targets = []
        for included in INCLUDE.findall(text):
            if included.startswith(prefix) and os.path.isfile(os.path.join(base, included)):
                targets.append(included[len(prefix):])
        graph[path] = sorted(set(targets))
    return graph


def part_of(path):
    folder, name = os.path.split(path)
    return folder if folder else os.path.splitext(name)[0]


def part_graph(files):
    graph = {}
    for path, targets in files.items():
        edges = graph.setdefault(part_of(path), set())
        edges.update(part_of(target) for target in targets if part_of(target) != part_of(path))
    return {node: sorted(edges) for node, edges in graph.items()}


def circles(graph):
    """Every elementary circle reached by a depth-first walk, each once."""
    found, seen = [], set()
    state = {}  # node -> 1 on the walk's path, 2 done

    def walk(node, path):
        state[node] = 1
        path.append(node)
        for target in graph.get(node, []):
            if state.get(target) == 1:
                circle = path[path.index(target):] + [target]
                key = frozenset(circle)
                if key not in seen:
                    seen.add(key)
                    found.append(circle)
            elif state.get(target) is None:
                walk(target, path)
        path.pop()
        state[node] = 2

    for node in sorted(graph):
        if state.get(node) is None:
            walk(node, [])
    return found


def main():
    if len(sys.argv) != 2:
        print('usage: include-graph.py standin/platform', file=sys.stderr)
        return 2
    root = sys.argv[1]
    files = file_graph(root)
    if not files:
        print(f'include-graph: no sources under {root}', file=sys.stderr)
        return 2
    failed = False
    for kind, graph in (('files', files), ('parts', part_graph(files))):
        for circle in circles(graph):
            failed = True
            print(f'include circle ({kind}): ' + ' -> '.join(circle))
    if not failed:
        print(f'include-graph: {len(files)} files, {len(part_graph(files))} parts, no circle')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
