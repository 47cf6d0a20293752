#!/usr/bin/env python3
"""Writes the house into the gameplay scene: reads tools/house_layout.json (the storey models,
doors on their hinge markers, fixtures, furniture, items, markers, lights, sounds and view
markers) and replaces the world part of assets/scenes/GamePlay.json with it. The scene's own
objects (the controller, the UI, the levels, the players) stay as they are; the layout's
"place" table moves the existing ones it names (spawn points, items, enemies).

Usage: tools/house_scene.py [LAYOUT [SCENE]]

Layout entries (all positions in plan metres: x east, z north, y up from the group's floor):
  name, id (a fixed id, for objects the scene's own objects refer to; keep them apart from
  firstId's run), model (a model of assets/models), at [x, y, z], face ("N", "E", "S", "W" or a yaw in
  degrees: where the model's front looks), euler [x, y, z] instead of face, tag, layer,
  inactive, box {size, center, trigger} (a BoxCollider), light {...} (a Light's fields),
  sound {clip, volume, loop, min, max, blend} (a looping AudioSource that starts by itself),
  camera (a view marker's look: [yaw, pitch]), components [...] (as in a scene file),
  nodes {NODE: entry} (adds to the model's node of that name: tag, layer, inactive,
  components, nodes, children), children [entries], doors [hinge marker names] (a model's
  hinge markers that get a room door each), mount {NODE: entry} (an entry placed at a
  model's marker node, e.g. a lock on the main door's Mount_OldLock), loose (true or {sound,
  knock}: the item's `node` becomes a loose object, kinematic until picked up or knocked down,
  with a landing volume a little larger than its mesh and a landing sound, by default the one
  the layout's "loose" table gives its model; knock {at, size} adds a "KnockVolume" trigger
  child at `at` in the entry's frame that the player's body knocks the object down with).
"""
import json
import os
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FACES = {"N": 0, "E": 90, "S": 180, "W": -90}


def read_model(name, cache={}):
    """The node tree of assets/models/NAME.glb: {name: (path of names from the root, translation)}."""
    if name not in cache:
        with open(os.path.join(ROOT, "assets", "models", name + ".glb"), "rb") as f:
            data = f.read()
        size = struct.unpack("<I", data[12:16])[0]
        gltf = json.loads(data[20:20 + size])
        nodes = gltf.get("nodes", [])
        found = {}

        def walk(i, path):
            node = nodes[i]
            here = path + [node.get("name", "Node %d" % i)]
            found.setdefault(here[-1], (here, node.get("translation", [0, 0, 0])))
            for c in node.get("children", []):
                walk(c, here)
        scene = gltf.get("scenes", [{}])[gltf.get("scene", 0)]
        for root in scene.get("nodes", []):
            walk(root, [])
        cache[name] = found
    return cache[name]


def node_bounds(name, node, cache={}):
    """The local bounds (min, max) of the mesh on node `node` of assets/models/NAME.glb, in game axes."""
    key = (name, node)
    if key not in cache:
        with open(os.path.join(ROOT, "assets", "models", name + ".glb"), "rb") as f:
            data = f.read()
        size = struct.unpack("<I", data[12:16])[0]
        gltf = json.loads(data[20:20 + size])
        found = next(n for n in gltf["nodes"] if n.get("name") == node)
        lo, hi = [1e9] * 3, [-1e9] * 3
        for prim in gltf["meshes"][found["mesh"]]["primitives"]:
            acc = gltf["accessors"][prim["attributes"]["POSITION"]]
            lo = [min(a, b) for a, b in zip(lo, acc["min"])]
            hi = [max(a, b) for a, b in zip(hi, acc["max"])]
        # The loader mirrors glTF's x into the game's.
        cache[key] = ([-hi[0], lo[1], lo[2]], [-lo[0], hi[1], hi[2]])
    return cache[key]


def merge(into, entry):
    """Adds a node entry to a nodes table, joining what two entries say about one node."""
    for key, value in entry.items():
        if key == "nodes":
            for n, e in value.items():
                merge(into.setdefault("nodes", {}).setdefault(n, {}), e)
        elif key in ("children", "components"):
            into.setdefault(key, []).extend(value)
        else:
            into[key] = value


def at_path(path, entry):
    """A nodes table that reaches the node at `path` (names from the model's root)."""
    table = {path[-1]: entry}
    for name in reversed(path[:-1]):
        table = {name: {"nodes": table}}
    return table


class Builder:
    def __init__(self, layout):
        self.layout = layout
        self.next_id = layout.get("firstId", 1000)
        self.defaults = layout.get("defaults", {})
        self.names = {}
        # Loose objects' nodes count from their own start, so making an object loose moves no
        # other object's id.
        self.next_loose_id = layout.get("loose", {}).get("firstId", 6000)

    def new_id(self):
        i = self.next_id
        self.next_id += 1
        return i

    def yaw(self, face):
        if isinstance(face, str):
            return FACES[face]
        return float(face)

    def transform(self, out, entry, base_y):
        at = entry.get("at")
        if at is not None:
            out["position"] = [round(at[0], 4), round(at[1] + base_y, 4), round(at[2], 4)]
        if "euler" in entry:
            out["euler"] = entry["euler"]
        elif "face" in entry:
            out["euler"] = [0, self.yaw(entry["face"]), 0]
        if "camera" in entry:
            yaw, pitch = entry["camera"]
            out["euler"] = [pitch, yaw, 0]
        if "scale" in entry:
            out["scale"] = entry["scale"]

    def components(self, entry):
        comps = []
        if "box" in entry:
            box = entry["box"]
            fields = {"size": box["size"]}
            if "center" in box:
                fields["center"] = box["center"]
            if box.get("trigger"):
                fields["isTrigger"] = True
            comps.append({"type": "BoxCollider", "fields": fields})
        if "light" in entry:
            fields = dict(self.defaults.get("light", {}))
            fields.update(entry["light"])
            comps.append({"type": "Light", "fields": fields})
        if "sound" in entry:
            s = entry["sound"]
            comps.append({"type": "AudioSource", "fields": {
                "clip": s["clip"], "volume": s.get("volume", 0.5), "loop": s.get("loop", True),
                "playOnAwake": s.get("playOnAwake", True), "spatialBlend": s.get("blend", 1),
                "minDistance": s.get("min", 1), "maxDistance": s.get("max", 12)}})
        comps.extend(entry.get("components", []))
        return comps

    def node_entry(self, name, entry):
        """A child entry that adds to the model node `name`."""
        out = {"name": name}
        if "at" in entry:
            out["position"] = entry["at"]
        if "tag" in entry:
            out["tag"] = entry["tag"]
        if "layer" in entry:
            out["layer"] = entry["layer"]
        if entry.get("inactive"):
            out["active"] = False
        if "id" in entry:
            out["id"] = entry["id"]
        comps = self.components(entry)
        if comps:
            out["components"] = comps
        children = [self.node_entry(n, e) for n, e in entry.get("nodes", {}).items()]
        children += [self.object(c, 0) for c in entry.get("children", [])]
        if children:
            out["children"] = children
        return out

    def object(self, entry, base_y):
        name = entry["name"]
        out = {"id": entry["id"] if "id" in entry else self.new_id(), "name": name}
        if "tag" in entry and "node" not in entry:
            out["tag"] = entry["tag"]
        if "layer" in entry:
            out["layer"] = entry["layer"]
        if entry.get("inactive"):
            out["active"] = False
        self.transform(out, entry, base_y)
        if "model" in entry:
            out["model"] = entry["model"]
        comps = self.components(entry)
        if comps:
            out["components"] = comps
        self.names.setdefault(name, 0)
        self.names[name] += 1
        children = []
        nodes = {}
        for n, e in entry.get("nodes", {}).items():
            merge(nodes.setdefault(n, {}), e)
        model = entry.get("model")
        # An item's or a prop's tag goes on its model's node, which carries the collider.
        if "node" in entry and "tag" in entry:
            merge(nodes.setdefault(entry["node"], {}), {"tag": entry["tag"]})
        if entry.get("loose"):
            merge(nodes.setdefault(entry["node"], {}), self.loose(entry, children))
        # A lamp's own light is replaced by one of the layout's strength.
        if entry.get("lamp"):
            lamp = dict(self.layout["lamp"])
            lamp.update(entry["lamp"])
            path, pos = read_model(model)[lamp.pop("node")]
            light = {k: v for k, v in lamp.items()}
            glow = {"name": "LampLight", "at": pos, "light": light}
            for n, e in at_path(path, {"inactive": True}).items():
                merge(nodes.setdefault(n, {}), e)
            parent = at_path(path[:-1], {"children": [glow]}) if len(path) > 1 else None
            if parent:
                for n, e in parent.items():
                    merge(nodes.setdefault(n, {}), e)
            else:
                entry = dict(entry, children=entry.get("children", []) + [glow])
        if entry.get("floorTag"):
            rule = self.layout["floorTag"]
            for n in read_model(model):
                if any(n.endswith(s) for s in rule["suffixes"]):
                    merge(nodes.setdefault(n, {}), {"tag": rule["tag"]})
        # Doors hang on the model's hinge markers: the leaf's own node gets the tag.
        door = self.layout["door"]
        for i, hinge in enumerate(entry.get("doors", [])):
            leaf = {"name": door["name"] + "_" + hinge.replace("_Hinge", ""), "model": door["model"],
                    "euler": door.get("euler", [0, 0, 0]),
                    "nodes": {door["node"]: {"tag": "Door", "layer": door.get("layer", "Default")}}}
            # The enemies' door volume spans the doorway, beside the leaf on the same hinge.
            hung = [leaf] + ([dict(door["volume"])] if "volume" in door else [])
            merge(nodes.setdefault(hinge, {}), {"children": hung})
        for node, mounted in entry.get("mount", {}).items():
            merge(nodes.setdefault(node, {}), {"children": mounted})
        children += [self.node_entry(n, e) for n, e in nodes.items()]
        children += [self.object(c, base_y if "at" not in entry else 0) for c in entry.get("children", [])]
        if children:
            out["children"] = children
        return out

    def loose(self, entry, children):
        """What makes an item's node a loose object: its body, landing volume and sound; a
        knock volume beside it goes into `children`."""
        rule = self.layout["loose"]
        opts = entry["loose"] if isinstance(entry["loose"], dict) else {}
        node_id = self.next_loose_id
        self.next_loose_id += 1
        lo, hi = node_bounds(entry["model"], entry["node"])
        m = rule["margin"]
        size = [round(b - a + 2 * m, 3) for a, b in zip(lo, hi)]
        center = [round((a + b) / 2, 3) for a, b in zip(lo, hi)]
        clip = opts.get("sound", rule["sounds"][entry["model"]])
        out = {"id": node_id, "box": {"size": size, "center": center, "trigger": True}, "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": True}},
            {"type": "AudioSource", "fields": dict(rule["source"], clip=clip)},
            {"type": "ObjectHitGroundScript", "fields": {"Sound": {"object": node_id, "component": "AudioSource"}}}]}
        if "knock" in opts:
            k = opts["knock"]
            children.append(self.node_entry("KnockVolume", {
                "at": k["at"], "layer": "Ignore Raycast", "box": {"size": k["size"], "trigger": True},
                "components": [{"type": "ObjectColliderScript", "fields": {"rb": {"object": node_id, "component": "Rigidbody"}}}]}))
        return out

    def world(self):
        groups = []
        for group in self.layout["groups"]:
            base_y = group.get("floor", 0)
            g = {"id": self.new_id(), "name": group["name"]}
            g["children"] = [self.object(e, base_y) for e in group["objects"]]
            groups.append(g)
        return {"id": self.new_id(), "name": self.layout["world"], "children": groups}


def find_path(objects, path):
    parts = path.split("/")
    for o in objects:
        if o.get("name") == parts[0]:
            if len(parts) == 1:
                return o
            return find_path(o.get("children", []), "/".join(parts[1:]))
    return None


def main(argv):
    layout_path = argv[1] if len(argv) > 1 else os.path.join(ROOT, "tools", "house_layout.json")
    scene_path = argv[2] if len(argv) > 2 else os.path.join(ROOT, "assets", "scenes", "GamePlay.json")
    with open(layout_path, encoding="utf-8") as f:
        layout = json.load(f)
    with open(scene_path, encoding="utf-8") as f:
        scene = json.load(f)

    builder = Builder(layout)
    world = builder.world()
    objects = [o for o in scene["objects"] if o.get("name") != layout["world"]]
    taken = set()

    def ids(o):
        taken.add(o.get("id"))
        for c in o.get("children", []):
            ids(c)
    for o in objects:
        ids(o)

    def check(o):
        if o["id"] in taken:
            sys.exit(f"house_scene: id {o['id']} of '{o['name']}' is used by the scene; raise firstId")
        for c in o.get("children", []):
            if "id" in c:
                check(c)
    check(world)
    # The world goes right after the controller and the session objects, before the
    # characters, so the house stands when they wake.
    at = next((i for i, o in enumerate(objects) if o.get("name") == layout.get("before", "Enemies")), len(objects))
    objects.insert(at, world)

    for path, entry in layout.get("place", {}).items():
        o = find_path(objects, path)
        if o is None:
            sys.exit(f"house_scene: nothing at '{path}' to place")
        base_y = entry.get("floor", 0)
        for key in ("position", "euler", "rotation"):
            o.pop(key, None)
        builder.transform(o, entry, base_y)
        if "model" in entry:
            o["model"] = entry["model"]
        if "tag" in entry:
            o["tag"] = entry["tag"]
        if "nodes" in entry:
            o["children"] = [c for c in o.get("children", []) if c.get("name") not in entry["nodes"]]
            o["children"] += [builder.node_entry(n, e) for n, e in entry["nodes"].items()]
        if "components" in entry or "box" in entry:
            kept = [c for c in o.get("components", []) if c["type"] not in ("BoxCollider", "Rigidbody")]
            o["components"] = kept + builder.components(entry)

    scene["objects"] = objects
    if "settings" in layout:
        scene["settings"] = layout["settings"]
    with open(scene_path, "w", encoding="utf-8") as f:
        json.dump(scene, f)
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "scene_format.py"), scene_path], check=True)


if __name__ == "__main__":
    main(sys.argv)
