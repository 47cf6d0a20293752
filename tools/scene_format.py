#!/usr/bin/env python3
"""Rewrites scene and template files in the house layout: indented JSON in which any value
that fits on one line (up to 100 characters) stays on one line, so files stay readable and
diffs stay small. Usage: tools/scene_format.py FILE..."""
import json
import sys

WIDTH = 100


def render(value, indent, prefix=0):
    """prefix: characters already on the line before the value (a key)."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent + prefix <= WIDTH or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [f"{pad}{json.dumps(k)}: {render(v, indent + 2, len(json.dumps(k)) + 2)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + render(v, indent + 2) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def main(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        with open(path, "w", encoding="utf-8") as f:
            f.write(render(data, 0) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
