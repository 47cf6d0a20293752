#pragma once
// An agent that walks its object over the navigation mesh: it is a DetourCrowd agent of
// the scene's NavigationSystem. The agent owns the object's position while it is on the
// mesh (moving the object by hand counts as a warp to that point) and turns the object
// to face where it is going.
//
//   agent->SetDestination(goal);      // off the mesh: the nearest point on it
//   agent->isStopped = true;          // halts at once; false walks on to the same goal
//   if (!agent->CalculatePath(p, path)) { /* p cannot be reached */ }
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/scene/Reflect.h"

namespace engine {

class NavigationSystem;

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;             // top speed, units per second
    float angularSpeed = 120.0f;    // turning, degrees per second
    float acceleration = 8.0f;      // units per second squared
    float stoppingDistance = 0.0f;  // the agent halts this far (along the path) from its goal
    float radius = 0.5f;            // room it keeps from other agents
    float height = 2.0f;
    bool isStopped = false;         // true holds the agent where it is; its goal is kept
    bool updateRotation = true;     // turn the object towards the direction of travel

    ~NavMeshAgent() override;

    // Sends the agent to the point of the mesh nearest to `target`. False when there is
    // no mesh or nothing walkable near the target (the agent then stands still).
    bool SetDestination(const Vec3& target);
    Vec3 Destination() const { return destination_; }
    // Forgets the goal; the agent stands where it is.
    void ResetPath();
    // A path from the agent to `target`, found now; true only when it is complete.
    bool CalculatePath(const Vec3& target, NavMeshPath& path) const;
    // Moves the agent at once to the mesh point nearest to `position`, dropping its goal.
    bool Warp(const Vec3& position);

    Vec3 Velocity() const { return velocity_; }
    // Distance along the path to the goal; the straight distance while the path is found.
    float RemainingDistance() const;
    bool HasPath() const;
    bool PathPending() const;
    NavMeshPathStatus PathStatus() const { return pathStatus_; }
    bool IsOnNavMesh() const { return crowdIndex_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<NavMeshAgent>& t) {
        t.Field("speed", &NavMeshAgent::speed)
            .Field("angularSpeed", &NavMeshAgent::angularSpeed)
            .Field("acceleration", &NavMeshAgent::acceleration)
            .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
            .Field("radius", &NavMeshAgent::radius)
            .Field("height", &NavMeshAgent::height)
            .Field("isStopped", &NavMeshAgent::isStopped)
            .Field("updateRotation", &NavMeshAgent::updateRotation);
    }

private:
    friend class NavigationSystem;
    NavigationSystem* System() const;
    void ReportNoMesh();

    int crowdIndex_ = -1;
    bool registered_ = false;
    bool hasDestination_ = false;
    bool targetDirty_ = false;  // the crowd has not been given the current goal yet
    bool arrived_ = false;
    bool pending_ = false;      // the crowd is still searching for the path
    bool holding_ = false;      // the crowd was told to stand still
    bool reportedNoMesh_ = false;
    bool reportedOffMesh_ = false;
    Vec3 destination_{0};
    Vec3 crowdTarget_{0};       // the goal the crowd was last sent to
    unsigned int destinationRef_ = 0;
    Vec3 placed_{0};            // where the agent last put its object
    Vec3 velocity_{0};
    float remaining_ = 0;
    NavMeshPathStatus pathStatus_ = NavMeshPathStatus::Invalid;
};

}  // namespace engine
