/*
 * Turns a loaded model into objects in a world. Place walks the node tree from the model's roots,
 * and MakeNode creates one object per node, fills in its components and then recurses into the
 * children. A table indexed by node number remembers which object each node became. Skins need
 * that table complete, so bones are linked in a second pass after the whole tree is made. Template
 * components are not created here: they are collected in the PlacedModel for the caller.
 */
#include "engine/import/ModelPlacement.h"

#include "engine/assets/Model.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Template.h"

namespace engine::ModelPlacement {

namespace {

// Adds the collider the node's hints ask for. A box can be made without a mesh, from hints alone;
// the mesh and convex kinds take their shape from the node's mesh, so without one they are logged
// and skipped.
void AddCollider(GameObject& o, const Model& model, const ModelNode& node) {
    const ImportHints& h = node.hints;
    if (h.collider == ColliderHint::None) return;
    const ModelMesh* mesh = node.mesh >= 0 ? &model.meshes[static_cast<std::size_t>(node.mesh)] : nullptr;
    if (h.collider == ColliderHint::Box) {
        auto* box = o.AddComponent<BoxCollider>();
        if (mesh) {
            // The box starts as the mesh bounds: a minimum of (-1, 0, -1) and a maximum of (1, 4,
            // 1) give the center (0, 2, 0) and the size (2, 4, 2).
            box->SetCenter((mesh->boundsMin + mesh->boundsMax) * 0.5f);
            box->SetSize(mesh->boundsMax - mesh->boundsMin);
        }
        // Applied after the bounds so that an explicit hint wins. Center and size are independent,
        // so one can be hinted while the other still comes from the mesh.
        if (h.hasColliderCenter) box->SetCenter(h.colliderCenter);
        if (h.hasColliderSize) box->SetSize(h.colliderSize);
        box->SetIsTrigger(h.trigger);
        return;
    }
    if (!mesh) {
        Log::Warning("{}: node '{}' asks for a {} collider but has no mesh", model.file, node.path,
                     h.collider == ColliderHint::Mesh ? "mesh" : "convex");
        return;
    }
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    for (const ModelSubmesh& part : mesh->parts) {
        // Each part's indices count from its own first vertex, so they are shifted by the vertices
        // already merged. After a part with 4 vertices, index 2 of the next part becomes 6.
        const int base = static_cast<int>(vertices.size());
        for (const MeshVertex& v : part.mesh->vertices) vertices.push_back(v.position);
        for (std::uint32_t i : part.mesh->indices) triangles.push_back(base + static_cast<int>(i));
    }
    auto* c = o.AddComponent<MeshCollider>();
    c->SetMesh(std::move(vertices), std::move(triangles));
    c->SetConvex(h.collider == ColliderHint::Convex);
    c->SetIsTrigger(h.trigger);
}

// Queues each component entry of the template together with the object it belongs to. A template
// that is invalid or has no component array adds nothing, and the node's object remains as it is.
void AddTemplate(GameObject& o, const Model& model, const ModelNode& node, PlacedModel& out) {
    const Template t = Template::Load(node.hints.templateName);  // logs when missing
    if (!t.Valid()) return;
    const Json& object = t.Object();
    if (!object.contains("components") || !object["components"].is_array()) {
        Log::Warning("{}: node '{}': template '{}' has no components", model.file, node.path, t.Name());
        return;
    }
    for (const Json& c : object["components"]) out.components.emplace_back(&o, c);
}

// Builds the object for one node and then its subtree, parents before children. The index must be
// valid for both model.nodes and byNode, as neither is checked.
GameObject* MakeNode(World& world, Transform& parent, const Model& model, int index, PlacedModel& out,
                     std::vector<GameObject*>& byNode) {
    const ModelNode& node = model.nodes[static_cast<std::size_t>(index)];
    GameObject* o = world.CreateObject(node.name, &parent);
    // Recorded for the bone pass in Place, which looks joints up by node index; out.nodes holds
    // the same objects in creation order instead.
    byNode[static_cast<std::size_t>(index)] = o;
    out.nodes.push_back(o);
    Transform& t = o->GetTransform();
    t.SetLocalPosition(node.position);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    const ImportHints& h = node.hints;
    if (!h.tag.empty()) o->SetTag(h.tag);
    if (!h.layer.empty()) {
        // A negative result means the name is not a layer; the object then keeps the layer it was
        // created with.
        const int layer = Layers::NameToLayer(h.layer);
        if (layer < 0) Log::Warning("{}: node '{}' names the unknown layer \"{}\"", model.file, node.path, h.layer);
        else o->SetLayer(layer);
    }
    if (!h.active) o->SetActive(false);
    if (node.mesh >= 0) {
        auto* r = o->AddComponent<MeshRenderer>();
        r->model = model.name;
        r->modelMesh = node.mesh;
        r->navigationStatic = h.navStatic;
        r->isStatic = h.isStatic;
        // Only the skin's index is stored here. The bones wait for Place, since a joint may be a
        // node that has not been created yet.
        r->modelSkin = node.skin;
    } else if (h.navStatic || h.isStatic) {
        Log::Warning("{}: node '{}' is marked static or navStatic but has no mesh", model.file, node.path);
    }
    AddCollider(*o, model, node);
    if (node.camera >= 0) {
        const ModelCamera& c = model.cameras[static_cast<std::size_t>(node.camera)];
        auto* cam = o->AddComponent<Camera>();
        cam->fieldOfView = c.fieldOfView;
        cam->nearClipPlane = c.nearClip;
        cam->farClipPlane = c.farClip;
    }
    if (node.light >= 0) {
        const ModelLight& l = model.lights[static_cast<std::size_t>(node.light)];
        auto* light = o->AddComponent<Light>();
        light->type = static_cast<LightType>(l.type);
        light->color = l.color;
        light->intensity = l.intensity;
        light->range = l.range;
        light->spotAngle = l.spotAngle;
        light->innerSpotAngle = l.innerSpotAngle;
    }
    if (!h.templateName.empty()) AddTemplate(*o, model, node, out);
    // This node's transform becomes the parent, so each child's local position, rotation and scale
    // apply relative to it.
    for (int child : node.children) MakeNode(world, t, model, child, out, byNode);
    return o;
}

// The function Install registers. When the model fails to load it returns false before anything is
// created, leaving `out` untouched; `error` is handed to the loader for the reason.
bool PlaceByName(GameObject& at, const std::string& name, PlacedModel& out, std::string& error) {
    const auto model = Model::Load(name, &error);
    if (!model) return false;
    Place(at, *model, out);
    return true;
}

}  // namespace

void Place(GameObject& at, const Model& model, PlacedModel& out) {
    World& world = at.GetWorld();
    // One slot per model node, null until MakeNode reaches it. Nodes that no root leads to stay
    // null.
    std::vector<GameObject*> byNode(model.nodes.size(), nullptr);
    world.BeginBuild();
    for (int root : model.roots) MakeNode(world, at.GetTransform(), model, root, out, byNode);
    // Bones once every node exists; a joint outside the scene's nodes stays empty.
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& node = model.nodes[i];
        // MakeNode adds a MeshRenderer only to nodes with a mesh, so this test is also what
        // guarantees that the lookup below finds one.
        if (!byNode[i] || node.skin < 0 || node.mesh < 0) continue;
        auto* r = byNode[i]->GetComponent<MeshRenderer>();
        // Bones keep the order of the skin's joint list, with an empty entry for a joint that has
        // no object, so positions still match. Joints {4, 7, 5} put node 7's object in bones[1].
        for (int joint : model.skins[static_cast<std::size_t>(node.skin)].joints)
            r->bones.emplace_back(byNode[static_cast<std::size_t>(joint)]);
    }
    world.EndBuild();
}

void Install() { SetModelPlacer(&PlaceByName); }

}  // namespace engine::ModelPlacement
