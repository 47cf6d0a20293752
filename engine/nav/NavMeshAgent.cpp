/*
 * Records what the agent should do and leaves the walking to NavigationSystem. SetDestination
 * stores a snapped goal and raises flags; a later Update passes it to the crowd, then writes back
 * the velocity, distance and path status that the getters report. CalculatePath answers at once
 * and leaves the goal alone.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/platform/Log.h"

namespace engine {

NavMeshAgent::~NavMeshAgent() = default;

NavigationSystem* NavMeshAgent::System() const { return NavigationSystem::Of(GetWorld()); }

// Update calls this every step while there is no crowd, so the flag limits it to one warning until
// a successful Rebuild clears it.
void NavMeshAgent::ReportNoMesh() {
    if (reportedNoMesh_) return;
    reportedNoMesh_ = true;
    Log::Warning("NavMeshAgent on '{}': the scene has no navigation mesh; the agent stays put", Name());
}

void NavMeshAgent::OnEnable() {
    if (NavigationSystem* nav = System()) nav->Register(*this);
    else ReportNoMesh();
}

void NavMeshAgent::OnDisable() {
    if (NavigationSystem* nav = System()) nav->Unregister(*this);
    velocity_ = Vec3(0);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    NavigationSystem* nav = System();
    if (!nav || !nav->HasNavMesh()) {
        ReportNoMesh();
        return false;
    }
    Vec3 onMesh;
    unsigned int ref = 0;
    if (!nav->Snap(target, onMesh, &ref)) {
        // Nothing walkable near the goal: stand rather than walk somewhere arbitrary.
        ResetPath();
        pathStatus_ = NavMeshPathStatus::Invalid;
        return false;
    }
    // Asking again for the goal already being walked to keeps the path in hand.
    if (hasDestination_ && ref == destinationRef_ && glm::distance(onMesh, destination_) < 1e-4f) return true;
    hasDestination_ = true;
    destination_ = onMesh;
    destinationRef_ = ref;
    targetDirty_ = true;
    // Update holds an agent that has arrived, so a new goal must clear this before it can be
    // walked to.
    arrived_ = false;
    pending_ = true;
    remaining_ = glm::distance(GetTransform().Position(), onMesh);
    return true;
}

// The crowd is not told here: the next Update sees no destination and holds the agent.
void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    targetDirty_ = false;
    arrived_ = false;
    pending_ = false;
    remaining_ = 0;
    pathStatus_ = NavMeshPathStatus::Invalid;
}

bool NavMeshAgent::CalculatePath(const Vec3& target, NavMeshPath& path) const {
    path.Clear();
    NavigationSystem* nav = System();
    if (!nav || !nav->HasNavMesh()) {
        const_cast<NavMeshAgent*>(this)->ReportNoMesh();
        return false;
    }
    return nav->CalculatePath(GetTransform().Position(), target, path);
}

bool NavMeshAgent::Warp(const Vec3& position) {
    NavigationSystem* nav = System();
    if (!nav || !nav->HasNavMesh()) {
        ReportNoMesh();
        return false;
    }
    Vec3 onMesh;
    // Failing before ResetPath leaves the current goal and place untouched.
    if (!nav->Snap(position, onMesh, nullptr)) return false;
    ResetPath();
    if (registered_) {
        // Detach must come first: Attach overwrites crowdIndex_, and the old crowd agent could
        // then no longer be removed.
        nav->Detach(*this);
        return nav->Attach(*this, onMesh);
    }
    GetTransform().SetPosition(onMesh);
    placed_ = onMesh;
    return true;
}

float NavMeshAgent::RemainingDistance() const { return hasDestination_ ? remaining_ : 0.0f; }

// pathStatus_ may still describe the previous goal while a search is pending, hence the pending_
// test.
bool NavMeshAgent::HasPath() const { return hasDestination_ && !pending_ && pathStatus_ != NavMeshPathStatus::Invalid; }

bool NavMeshAgent::PathPending() const { return hasDestination_ && pending_; }

}  // namespace engine
