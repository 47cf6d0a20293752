# The glass bottle of the sandbox room: a lathe of one profile, 0.3 high, base at the origin.
#   blender -b --factory-startup --python-exit-code 1 --python tools/assets/bottle.py -- OUT.glb
import math
import sys

import bpy

out = sys.argv[sys.argv.index("--") + 1]

# (radius, height) from the bottom centre to the top of the lip.
PROFILE = [(0.0, 0.0), (0.045, 0.0), (0.05, 0.01), (0.05, 0.17), (0.045, 0.2), (0.02, 0.235),
           (0.016, 0.25), (0.016, 0.29), (0.019, 0.295), (0.019, 0.3), (0.0, 0.3)]
SEGMENTS = 16

bpy.ops.wm.read_factory_settings(use_empty=True)
verts, faces = [], []
for s in range(SEGMENTS):
    a = 2 * math.pi * s / SEGMENTS
    for r, h in PROFILE:
        verts.append((r * math.cos(a), r * math.sin(a), h))
n = len(PROFILE)
for s in range(SEGMENTS):
    t = (s + 1) % SEGMENTS
    for i in range(n - 1):
        # Counter-clockwise seen from outside (Blender is right-handed, Z up).
        faces.append((s * n + i, t * n + i, t * n + i + 1, s * n + i + 1))
mesh = bpy.data.meshes.new("Bottle")
mesh.from_pydata(verts, [], faces)
mesh.validate()
bpy.ops.object.select_all(action="DESELECT")
obj = bpy.data.objects.new("Bottle", mesh)
bpy.context.scene.collection.objects.link(obj)
bpy.context.view_layer.objects.active = obj
obj.select_set(True)
bpy.ops.object.mode_set(mode="EDIT")
bpy.ops.mesh.remove_doubles(threshold=1e-5)
bpy.ops.mesh.normals_make_consistent(inside=False)
bpy.ops.object.mode_set(mode="OBJECT")
for p in mesh.polygons:
    p.use_smooth = True

glass = bpy.data.materials.new("GreenGlass")
glass.use_nodes = True
bsdf = glass.node_tree.nodes["Principled BSDF"]
bsdf.inputs["Base Color"].default_value = (0.018, 0.052, 0.025, 1.0)  # linear for #24402c
bsdf.inputs["Roughness"].default_value = 0.1
mesh.materials.append(glass)

bpy.ops.export_scene.gltf(filepath=out, export_format="GLB", export_extras=True, export_apply=True,
                          export_materials="EXPORT")
