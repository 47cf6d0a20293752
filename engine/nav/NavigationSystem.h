#pragma once
// The navigation service of the frame. When a scene loads it builds the navigation mesh
// from every walkable SolidGeometry of the scene (with the scene's "navigation" settings),
// and once per frame, in game time, it steps the crowd that moves every NavMeshAgent.
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshPath.h"

#include <memory>
#include <vector>

namespace engine {

class NavMeshAgent;

class NavigationSystem : public System {
public:
    explicit NavigationSystem(World& world);
    ~NavigationSystem() override;

    // The system of a world, or nullptr when it has none.
    static NavigationSystem* Of(World& world) { return world.GetSystem<NavigationSystem>(); }

    void SceneLoaded() override;
    void Update(float dt) override;

    // Builds the mesh again from the live scene. Agents stay where they are and head on
    // to their destinations on the new mesh. False when the scene has nothing to walk on
    // (agents then stay put).
    bool Rebuild();
    bool HasNavMesh() const;
    const NavMesh* Mesh() const;

    // Nearest point of the mesh to `p`, searching up to `maxDistance` away horizontally.
    bool SamplePosition(const Vec3& p, float maxDistance, Vec3& hit) const;
    // The same within a box of these half sizes round `p` (across, up and down, across).
    bool SamplePosition(const Vec3& p, const Vec3& halfExtents, Vec3& hit) const;
    // A path over the mesh, found at once. The ends are moved to the nearest points of
    // the mesh first. True only when the path is complete.
    bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const;

    int AgentCount() const;

private:
    friend class NavMeshAgent;
    struct Impl;
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    // Nearest point for an agent's position or goal: a close search first, then wider.
    bool Snap(const Vec3& p, Vec3& out, unsigned int* ref) const;
    void Detach(NavMeshAgent& agent);
    bool Attach(NavMeshAgent& agent, const Vec3& at);

    World& world_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
