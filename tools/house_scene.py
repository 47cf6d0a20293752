#!/usr/bin/env python3
"""Writes the house into the gameplay scene: reads tools/house_layout.json (the storey models,
doors on their hinge markers, fixtures, furniture, items, markers, lights, sounds and view
markers) and replaces the world part of assets/scenes/GamePlay.json with it. The scene's own
objects (the controller, the UI, the levels, the players) stay as they are; the layout's
"place" table moves the existing ones it names (spawn points, items, enemies).

Usage: tools/house_scene.py [LAYOUT [SCENE]]

Layout entries (all positions in plan metres: x east, z north, y up from the group's floor):
  name, id (kept, for references from the scene's own objects; otherwise numbered from
  firstId), model (a model of assets/models), at [x, y, z], face ("N", "E", "S", "W" or a yaw in
  degrees: where the model's front looks), euler [x, y, z] instead of face, tag, layer,
  inactive, box {size, center, trigger} (a BoxCollider), light {...} (a Light's fields),
  sound {clip, volume, loop, min, max, blend} (a looping AudioSource that starts by itself),
  effect (a ParticleSystem with the fields of that name in the layout's "effects" table),
  effectFields {...} (the effect's fields that differ there),
  camera (a view marker's look: [yaw, pitch]), components [...] (as in a scene file),
  nodes {NODE: entry} (adds to the model's node of that name: tag, layer, inactive,
  components, nodes, children), children [entries], doors [hinge marker names, or
  {"hinge": NAME, "fields": {...}} to change that door's DoorRotationLite fields] (a model's
  hinge markers that get a room door each), mount {NODE: entry} (an entry placed at a
  model's marker node, e.g. a lock on the main door's Mount_OldLock), loose (true or {sound,
  knock}: the item's `node` becomes a loose object, kinematic until picked up or knocked down,
  with a landing volume a little larger than its mesh and a landing sound, by default the one
  the layout's "loose" table gives its model; knock {at, size} adds a "KnockVolume" trigger
  child at `at` in the entry's frame that the player's body knocks the object down with).

A reference in a component's fields may name its object instead of giving an id:
{"object": "Name"} or {"object": "Parent/Child"} (a path of names, each a child of the one
before). It goes to the nearest match: within the smallest entry around the reference that
holds one (so a door's parts find that door's leaf and sounds), else anywhere in the house.
"""
import json
import os
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FACES = {"N": 0, "E": 90, "S": 180, "W": -90}
PLAN_PATH = os.path.join(ROOT, "tools", "assets", "house_plan.json")
# Opening sizes the shell generator uses where the plan gives none.
DOOR = {"w": 0.9, "h": 2.1}
WINDOW = {"w": 1.2, "h": 1.2, "sill": 0.9}


def cut_rects(rect, holes):
    """`rect` [x0, z0, x1, z1] less the `holes`, as rectangles."""
    out = [rect]
    for h in holes:
        kept = []
        for r in out:
            if h[0] >= r[2] or h[2] <= r[0] or h[1] >= r[3] or h[3] <= r[1]:
                kept.append(r)
                continue
            if h[1] > r[1]:
                kept.append([r[0], r[1], r[2], h[1]])
            if h[3] < r[3]:
                kept.append([r[0], h[3], r[2], r[3]])
            z0, z1 = max(r[1], h[1]), min(r[3], h[3])
            if h[0] > r[0]:
                kept.append([r[0], z0, h[0], z1])
            if h[2] < r[2]:
                kept.append([h[2], z0, r[2], z1])
        out = kept
    return out


def room_portals(plan):
    """The rooms of the plan as boxes and the openings between them (doors, arches, windows,
    holes in floors and ceilings, floorless rooms) as thin boxes joining two rooms, or a room
    and the outside (-1): the renderer draws only the rooms a view sees through them."""
    slab, wall_h, ceil_h = plan["slab"], plan["wallHeight"], plan["ceilingHeight"]
    rooms, boxes, portals = [], [], []
    by_floor = {}  # floor height -> [(room index, rect)]
    for st in plan["storeys"]:
        E = st["floor"]
        for r in st["rooms"]:
            i = len(rooms)
            rooms.append("%s/%s" % (st["name"], r["name"]))
            r["_index"] = i
            # Up to the floor above (or well into the roof of the top storey).
            top = E + (ceil_h + slab if not r.get("noCeiling") else wall_h + 1.0)
            for q in [q for rr in (r.get("rects") or [r["rect"]]) for q in cut_rects(rr, r.get("cut", []))]:
                boxes.append({"room": i, "min": [q[0], round(E - slab, 4), q[1]], "max": [q[2], round(top, 4), q[3]]})
                by_floor.setdefault(E, []).append((i, q))

    def room_at(E, x, z):
        for i, q in by_floor.get(round(E, 4), by_floor.get(E, [])):
            if q[0] <= x < q[2] and q[1] <= z < q[3]:
                return i
        return -1

    def add(a, b, lo, hi):
        if a < 0:
            a, b = b, a
        if a >= 0 and a != b:
            portals.append({"from": a, "to": b, "min": [round(v, 4) for v in lo], "max": [round(v, 4) for v in hi]})

    for st in plan["storeys"]:
        E = st["floor"]
        for w in st["walls"]:
            room = next(r for r in st["rooms"] if r["name"] == w["room"])
            rs = room.get("rects") or [room["rect"]]
            b = [min(q[0] for q in rs), min(q[1] for q in rs), max(q[2] for q in rs), max(q[3] for q in rs)]
            t = w.get("t", 0.15)
            along_x = w["side"] in "SN"
            if along_x:
                c = w.get("z", b[1] if w["side"] == "S" else b[3])
            else:
                c = w.get("x", b[0] if w["side"] == "W" else b[2])
            for o in w.get("openings", []):
                d = dict(DOOR if o["kind"] in ("door", "arch") else WINDOW)
                d.update(o)
                v0 = d.get("sill", 0) if o["kind"] == "window" else 0
                u0, u1 = d["at"] - d["w"] / 2, d["at"] + d["w"] / 2
                # The rooms just either side of the wall.
                sides = []
                for sgn in (1, -1):
                    n = c + sgn * (t / 2 + 0.05)
                    sides.append(room_at(E, d["at"], n) if along_x else room_at(E, n, d["at"]))
                if along_x:
                    lo, hi = [u0, E + v0, c - t / 2], [u1, E + v0 + d["h"], c + t / 2]
                else:
                    lo, hi = [c - t / 2, E + v0, u0], [c + t / 2, E + v0 + d["h"], u1]
                add(sides[0], sides[1], lo, hi)
        for r in st["rooms"]:
            rs = r.get("rects") or [r["rect"]]
            # Holes in the floor and floorless rooms open onto the storey below; holes in
            # the ceiling onto the one above (the outside where no room is there).
            downs = rs if r.get("noFloor") else r.get("holes", [])
            for q in downs:
                below = room_at(E - wall_h, (q[0] + q[2]) / 2, (q[1] + q[3]) / 2)
                add(r["_index"], below, [q[0], E - slab, q[1]], [q[2], E, q[3]])
            for q in r.get("ceilingHoles", []):
                above = room_at(E + wall_h, (q[0] + q[2]) / 2, (q[1] + q[3]) / 2)
                add(r["_index"], above, [q[0], E + ceil_h, q[1]], [q[2], E + wall_h, q[3]])
    return {"type": "RoomPortals", "fields": {"rooms": rooms, "boxes": boxes, "portals": portals}}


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
        # Entries with an "id" of their own keep it (scene objects refer to them by it), and
        # the numbering passes them by.
        self.fixed = set()

        def reserve(value):
            if isinstance(value, dict):
                if isinstance(value.get("id"), int):
                    self.fixed.add(value["id"])
                for v in value.values():
                    reserve(v)
            elif isinstance(value, list):
                for v in value:
                    reserve(v)
        reserve(layout.get("groups", layout))
        # Loose objects' nodes count from their own start, so making an object loose moves no
        # other object's id.
        self.next_loose_id = layout.get("loose", {}).get("firstId", 6000)

    def new_id(self):
        while self.next_id in self.fixed:
            self.next_id += 1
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
        if "effect" in entry:
            fields = dict(self.layout["effects"][entry["effect"]])
            fields.update(entry.get("effectFields", {}))
            comps.append({"type": "ParticleSystem", "fields": fields})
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
        self.resolve(out)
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
        for given in entry.get("doors", []):
            hinge = given if isinstance(given, str) else given["hinge"]
            node = json.loads(json.dumps(door.get("leaf", {})))
            node.update({"tag": "Door", "layer": door.get("layer", "Default")})
            if not isinstance(given, str) and "fields" in given:
                for c in node.get("components", []):
                    if c["type"] == "DoorRotationLite":
                        c.setdefault("fields", {}).update(given["fields"])
            leaf = {"name": door["name"] + "_" + hinge.replace("_Hinge", ""), "model": door["model"],
                    "euler": door.get("euler", [0, 0, 0]), "components": door.get("components", []),
                    "nodes": {door["node"]: node}}
            # The enemies' door volume spans the doorway, beside the leaf on the same hinge.
            hung = [leaf] + ([json.loads(json.dumps(door["volume"]))] if "volume" in door else [])
            merge(nodes.setdefault(hinge, {}), {"children": hung})
        for node, mounted in entry.get("mount", {}).items():
            merge(nodes.setdefault(node, {}), {"children": mounted})
        children += [self.node_entry(n, e) for n, e in nodes.items()]
        children += [self.object(c, base_y if "at" not in entry else 0) for c in entry.get("children", [])]
        if children:
            out["children"] = children
        self.resolve(out)
        return out

    def resolve(self, tree, final=False):
        """Turns the references by name inside `tree` that `tree` holds a match for into ids."""
        def find(o, parts):
            if o.get("name") == parts[0]:
                if len(parts) == 1:
                    return o
                for c in o.get("children", []):
                    hit = find_chain(c, parts[1:])
                    if hit:
                        return hit
            for c in o.get("children", []):
                hit = find(c, parts)
                if hit:
                    return hit
            return None

        def find_chain(o, parts):
            if o.get("name") != parts[0]:
                return None
            if len(parts) == 1:
                return o
            for c in o.get("children", []):
                hit = find_chain(c, parts[1:])
                if hit:
                    return hit
            return None

        def fix(value):
            if isinstance(value, dict):
                if isinstance(value.get("object"), str):
                    target = find(tree, value["object"].split("/"))
                    if target is not None:
                        if "id" not in target:
                            target["id"] = self.new_id()
                        value["object"] = target["id"]
                    elif final:
                        sys.exit(f"house_scene: no object '{value['object']}' for a reference")
                for v in value.values():
                    fix(v)
            elif isinstance(value, list):
                for v in value:
                    fix(v)

        def walk(o):
            for c in o.get("components", []):
                fix(c.get("fields", {}))
            for c in o.get("children", []):
                walk(c)
        walk(tree)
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
        world = {"id": self.new_id(), "name": self.layout["world"], "children": groups}
        with open(PLAN_PATH, encoding="utf-8") as f:
            plan = json.load(f)
        groups.append({"id": self.new_id(), "name": "Rooms", "components": [room_portals(plan)]})
        self.resolve(world, final=True)
        return world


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
        if "layer" in entry:
            o["layer"] = entry["layer"]
        if "nodes" in entry:
            o["children"] = [c for c in o.get("children", []) if c.get("name") not in entry["nodes"]]
            o["children"] += [builder.node_entry(n, e) for n, e in entry["nodes"].items()]
        if "components" in entry or "box" in entry:
            # What the entry gives replaces what an earlier run gave, so a run again adds nothing.
            given = {"BoxCollider", "Rigidbody"} | {c["type"] for c in entry.get("components", [])}
            kept = [c for c in o.get("components", []) if c["type"] not in given]
            o["components"] = kept + builder.components(entry)

    scene["objects"] = objects
    if "settings" in layout:
        scene["settings"] = layout["settings"]
    with open(scene_path, "w", encoding="utf-8") as f:
        json.dump(scene, f)
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "scene_format.py"), scene_path], check=True)


if __name__ == "__main__":
    main(sys.argv)
