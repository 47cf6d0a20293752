#include "engine/nav/NavigationSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/SolidGeometry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/platform/Log.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace engine {

static_assert(sizeof(dtPolyRef) == sizeof(unsigned int), "Detour is built with 32-bit polygon references");

namespace {

constexpr int MaxAgents = 128;
constexpr int QueryNodes = 4096;
constexpr int MaxPathPolys = 1024;
constexpr int MaxCorners = 256;
// Within this of the end of its path an agent counts as arrived: Detour's own braking
// only approaches the end, it never quite reaches it.
constexpr float ArriveEpsilon = 0.05f;

struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed && a.collisionQueryRange == b.collisionQueryRange &&
           a.pathOptimizationRange == b.pathOptimizationRange && a.separationWeight == b.separationWeight &&
           a.updateFlags == b.updateFlags;
}

// While an agent holds still its acceleration is this high, so the crowd's next step takes
// all of its speed at once instead of braking it over several steps.
constexpr float HoldingAcceleration = 1.0e6f;
// A goal that moves less than this from the one the crowd walks to keeps the crowd's path.
constexpr float SlideDistance = 1.0f;

bool EndInSight(const dtCrowdAgent& ag) {
    return ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
}

// A turn from `current` towards walking along `flat` (horizontal), by at most `maxDegrees`.
// An upright agent (the usual one: nothing but a yaw) turns by its yaw alone, which is what
// the general turn comes to for it, at a fraction of the cost.
Quat TurnTowards(const Quat& current, const Vec3& flat, float maxDegrees) {
    if (std::abs(current.x) < 1e-6f && std::abs(current.z) < 1e-6f) {
        const float yaw = 2 * std::atan2(current.y, current.w) * Math::Rad2Deg;
        const float delta = Math::DeltaAngle(yaw, std::atan2(flat.x, flat.z) * Math::Rad2Deg);
        return Math::AngleAxis(yaw + std::clamp(delta, -maxDegrees, maxDegrees), Math::Up);
    }
    return Math::RotateTowards(current, Math::LookRotation(flat), maxDegrees);
}

const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* f) { return Vec3(f[0], f[1], f[2]); }

}  // namespace

struct NavigationSystem::Impl {
    std::unique_ptr<NavMesh> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    dtQueryFilter filter;
    std::vector<Ref<NavMeshAgent>> agents;  // enabled agents, in the order they were enabled
    float maxAgentRadius = 0;

    // Stands the agent still where it is, keeping its goal (stopped, arrived) or without one.
    // Its holding parameters take the speed away at the crowd's next step.
    static void Hold(dtCrowd& crowd, NavMeshAgent& a) {
        if (a.hasDestination_) {
            const float zero[3] = {0, 0, 0};
            crowd.requestMoveVelocity(a.crowdIndex_, zero);
        } else {
            crowd.resetMoveTarget(a.crowdIndex_);
        }
        a.holding_ = true;
    }

    // A goal that moved a little (a chaser re-aims at its quarry every frame) is not sent to
    // the crowd at once: a new request throws away the search under way or the path found
    // and starts the agent on Detour's short first guess, so a chaser re-aiming every frame
    // on a house's long paths would never walk a found path. The crowd finishes its search
    // and walks its path until the end comes in sight; then the way left is short and the
    // new goal is handed over, found within the same step.
    static bool KeepsPath(const NavMeshAgent& a, const dtCrowdAgent& ag) {
        if (glm::distance(a.crowdTarget_, a.destination_) >= SlideDistance) return false;
        switch (ag.targetState) {
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH: return true;
        case DT_CROWDAGENT_TARGET_VALID: return !ag.partial && !EndInSight(ag);
        default: return false;
        }
    }

    // Avoidance also keeps an agent a radius away from the mesh's border, which the mesh
    // has already been shrunk by: alone, an agent would then stop short of goals by
    // walls. So it is on only while other agents are about. An agent holding still neither
    // avoids nor keeps apart: it stands, and the others walk round it.
    dtCrowdAgentParams ParamsOf(const NavMeshAgent& a, bool avoid, bool holding) const {
        dtCrowdAgentParams p{};
        p.radius = std::max(a.radius, 0.01f);
        p.height = std::max(a.height, 0.01f);
        p.maxAcceleration = holding ? HoldingAcceleration : std::max(a.acceleration, 0.0f);
        p.maxSpeed = std::max(a.speed, 0.0f);
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (!holding) p.updateFlags |= DT_CROWD_SEPARATION | (avoid ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }
};

NavigationSystem::NavigationSystem(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    impl_->filter.setIncludeFlags(0xffff);
    impl_->filter.setExcludeFlags(0);
}

NavigationSystem::~NavigationSystem() {
    for (auto& ref : impl_->agents)
        if (NavMeshAgent* a = ref.Get()) {
            a->crowdIndex_ = -1;
            a->registered_ = false;
        }
}

bool NavigationSystem::HasNavMesh() const { return impl_->mesh != nullptr; }
const NavMesh* NavigationSystem::Mesh() const { return impl_->mesh.get(); }

int NavigationSystem::AgentCount() const {
    return static_cast<int>(std::count_if(impl_->agents.begin(), impl_->agents.end(),
                                          [](const Ref<NavMeshAgent>& a) { return a && a->IsOnNavMesh(); }));
}

void NavigationSystem::SceneLoaded() { Rebuild(); }

bool NavigationSystem::Rebuild() {
    // The crowd points into the old mesh: agents leave it first and rejoin the new one
    // at their places on the next step.
    for (auto& ref : impl_->agents)
        if (NavMeshAgent* a = ref.Get()) {
            a->crowdIndex_ = -1;
            if (a->hasDestination_) a->targetDirty_ = true;
        }
    impl_->crowd.reset();
    impl_->query.reset();
    impl_->mesh.reset();

    std::vector<Vec3> triangles;
    for (SolidGeometry* g : world_.FindObjectsOfType<SolidGeometry>()) {
        if (!g->IsWalkableGeometry()) continue;
        // what stands under an obstacle the game removes is left out of the mesh
        if (auto* c = dynamic_cast<Component*>(g); c && c->GetGameObject().GetComponentInParent<NavMeshObstacle>())
            continue;
        g->AppendWorldTriangles(triangles);
    }
    const NavMeshSettings settings = NavMeshSettings::FromScene(world_.SceneSettings(), world_.SceneFile());
    const std::string scene = world_.SceneName().empty() ? std::string("(unnamed)") : world_.SceneName();
    if (triangles.empty()) {
        Log::Info("Scene '{}' has no walkable geometry; no navigation mesh", scene);
        return false;
    }
    std::string error;
    impl_->mesh = NavMesh::Build(triangles, settings, &error);
    if (!impl_->mesh) {
        Log::Warning("Scene '{}': no navigation mesh ({})", scene, error);
        return false;
    }

    impl_->query.reset(dtAllocNavMeshQuery());
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh->Detour(), QueryNodes))) {
        Log::Error("Scene '{}': the navigation mesh cannot be searched", scene);
        impl_->query.reset();
        impl_->mesh.reset();
        return false;
    }
    impl_->maxAgentRadius = std::max(settings.agentRadius, 0.5f) * 2.0f;
    impl_->crowd.reset(dtAllocCrowd());
    if (!impl_->crowd || !impl_->crowd->init(MaxAgents, impl_->maxAgentRadius, impl_->mesh->Detour())) {
        Log::Error("Scene '{}': the navigation crowd cannot be set up", scene);
        impl_->crowd.reset();
        impl_->query.reset();
        impl_->mesh.reset();
        return false;
    }
    dtObstacleAvoidanceParams avoid = *impl_->crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    impl_->crowd->setObstacleAvoidanceParams(0, &avoid);
    for (auto& ref : impl_->agents)
        if (NavMeshAgent* a = ref.Get()) a->reportedNoMesh_ = false;
    return true;
}

bool NavigationSystem::Snap(const Vec3& p, Vec3& out, unsigned int* ref) const {
    if (!impl_->query) return false;
    const NavMeshSettings& s = impl_->mesh->Settings();
    // Close first, so that a goal between two storeys goes to the floor it stands on.
    const Vec3 stages[] = {
        Vec3(s.agentRadius + 0.5f, s.agentHeight, s.agentRadius + 0.5f),
        Vec3(4.0f, s.agentHeight * 2.0f, 4.0f),
        Vec3(16.0f, s.agentHeight * 4.0f, 16.0f),
    };
    for (const Vec3& half : stages) {
        dtPolyRef found = 0;
        float nearest[3];
        if (dtStatusSucceed(impl_->query->findNearestPoly(F(p), F(half), &impl_->filter, &found, nearest)) && found) {
            out = V(nearest);
            if (ref) *ref = found;
            return true;
        }
    }
    return false;
}

bool NavigationSystem::SamplePosition(const Vec3& p, float maxDistance, Vec3& hit) const {
    if (!impl_->query || !(maxDistance >= 0)) return false;
    return SamplePosition(p, Vec3(maxDistance, std::max(maxDistance, impl_->mesh->Settings().agentHeight), maxDistance),
                          hit);
}

bool NavigationSystem::SamplePosition(const Vec3& p, const Vec3& half, Vec3& hit) const {
    if (!impl_->query || !(half.x >= 0 && half.y >= 0 && half.z >= 0)) return false;
    dtPolyRef found = 0;
    float nearest[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(F(p), F(half), &impl_->filter, &found, nearest)) || !found)
        return false;
    hit = V(nearest);
    return true;
}

bool NavigationSystem::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const {
    path.Clear();
    Vec3 start, end;
    dtPolyRef startRef = 0, endRef = 0;
    if (!Snap(from, start, &startRef) || !Snap(to, end, &endRef)) return false;
    dtNavMeshQuery& q = *impl_->query;
    dtPolyRef polys[MaxPathPolys];
    int count = 0;
    const dtStatus st = q.findPath(startRef, endRef, F(start), F(end), &impl_->filter, polys, &count, MaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return false;
    Vec3 last = end;
    const bool complete = !dtStatusDetail(st, DT_PARTIAL_RESULT) && polys[count - 1] == endRef;
    if (!complete) {
        // End at the point of the last polygon nearest to the goal.
        float closest[3];
        if (dtStatusFailed(q.closestPointOnPoly(polys[count - 1], F(end), closest, nullptr))) return false;
        last = V(closest);
    }
    float straight[MaxCorners * 3];
    int ncorners = 0;
    if (dtStatusFailed(q.findStraightPath(F(start), F(last), polys, count, straight, nullptr, nullptr, &ncorners,
                                          MaxCorners)))
        return false;
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(V(straight + i * 3));
    path.status = complete ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
    return complete;
}

// ---------------------------------------------------------------- agents

void NavigationSystem::Register(NavMeshAgent& agent) {
    if (agent.registered_) return;
    agent.registered_ = true;
    impl_->agents.emplace_back(&agent);
}

void NavigationSystem::Unregister(NavMeshAgent& agent) {
    Detach(agent);
    agent.registered_ = false;
    std::erase_if(impl_->agents, [&](const Ref<NavMeshAgent>& r) { return !r || r.Get() == &agent; });
}

void NavigationSystem::Detach(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.velocity_ = Vec3(0);
}

bool NavigationSystem::Attach(NavMeshAgent& agent, const Vec3& at) {
    Vec3 onMesh;
    if (!Snap(at, onMesh, nullptr)) {
        if (!agent.reportedOffMesh_)
            Log::Warning("NavMeshAgent on '{}' is not near the navigation mesh; it stays put", agent.Name());
        agent.reportedOffMesh_ = true;
        return false;
    }
    const dtCrowdAgentParams params = impl_->ParamsOf(agent, false, false);
    const int index = impl_->crowd->addAgent(F(onMesh), &params);
    if (index < 0) {
        if (!agent.reportedOffMesh_)
            Log::Warning("NavMeshAgent on '{}': the crowd is full ({} agents); it stays put", agent.Name(), MaxAgents);
        agent.reportedOffMesh_ = true;
        return false;
    }
    agent.reportedOffMesh_ = false;
    agent.crowdIndex_ = index;
    agent.holding_ = false;
    agent.placed_ = onMesh;
    agent.GetTransform().SetPosition(onMesh);
    if (agent.hasDestination_) {
        // From a new place the goal may be far again: walk there, or arrive at once.
        agent.targetDirty_ = true;
        agent.arrived_ = false;
    }
    return true;
}

void NavigationSystem::Update(float dt) {
    std::erase_if(impl_->agents, [](const Ref<NavMeshAgent>& r) { return !r; });
    if (!impl_->crowd) {
        for (auto& ref : impl_->agents) ref->ReportNoMesh();
        return;
    }
    if (!(dt > 0)) return;  // time stands still: nothing walks
    dtCrowd& crowd = *impl_->crowd;

    // Before the step: join, follow hand-made moves, pass on settings and goals.
    for (auto& ref : impl_->agents) {
        NavMeshAgent& a = *ref;
        if (a.crowdIndex_ < 0) {
            if (!Attach(a, a.GetTransform().Position())) continue;
        } else if (glm::distance(a.GetTransform().Position(), a.placed_) > 1e-4f) {
            // Someone moved the object: the agent carries on from there.
            Detach(a);
            if (!Attach(a, a.GetTransform().Position())) continue;
        }
        const dtCrowdAgent& ag = *crowd.getAgent(a.crowdIndex_);
        const bool hold = a.isStopped || !a.hasDestination_ || a.arrived_ || a.speed <= 0;
        const dtCrowdAgentParams params = impl_->ParamsOf(a, ag.nneis > 0, hold);
        if (!SameParams(params, ag.params)) crowd.updateAgentParameters(a.crowdIndex_, &params);

        if (hold) {
            if (!a.holding_) {
                Impl::Hold(crowd, a);
                if (a.hasDestination_ && !a.arrived_) a.targetDirty_ = true;  // walk on when let go
            }
        } else if (a.holding_ || (a.targetDirty_ && !Impl::KeepsPath(a, ag))) {
            crowd.requestMoveTarget(a.crowdIndex_, a.destinationRef_, F(a.destination_));
            a.crowdTarget_ = a.destination_;
            a.pending_ = true;
            a.targetDirty_ = false;
            a.holding_ = false;
        }
    }

    crowd.update(dt, nullptr);

    // After the step: move the objects, measure what is left, stop the ones that arrived.
    for (auto& ref : impl_->agents) {
        NavMeshAgent& a = *ref;
        if (a.crowdIndex_ < 0) continue;
        const dtCrowdAgent& ag = *crowd.getAgent(a.crowdIndex_);
        const Vec3 pos = V(ag.npos);
        a.pending_ = ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                     ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                     ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
        if (ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
            float remaining = 0;
            Vec3 from = pos;
            for (int i = 0; i < ag.ncorners; ++i) {
                const Vec3 c = V(ag.cornerVerts + i * 3);
                remaining += glm::distance(from, c);
                from = c;
            }
            // A goal not handed over yet lies a little beyond the path's end.
            if (a.targetDirty_) remaining += glm::distance(a.crowdTarget_, a.destination_);
            a.remaining_ = remaining;
            a.pathStatus_ = ag.partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
            if (!a.targetDirty_ && EndInSight(ag) && remaining <= std::max(a.stoppingDistance, ArriveEpsilon)) {
                a.arrived_ = true;
                Impl::Hold(crowd, a);
            }
        } else if (ag.targetState == DT_CROWDAGENT_TARGET_FAILED) {
            a.pathStatus_ = NavMeshPathStatus::Invalid;
        } else if (a.pending_) {
            a.remaining_ = glm::distance(pos, a.destination_);
        }
        a.velocity_ = a.holding_ ? Vec3(0) : V(ag.vel);
        a.placed_ = pos;
        Transform& t = a.GetTransform();
        t.SetPosition(pos);
        const Vec3 flat(a.velocity_.x, 0, a.velocity_.z);
        // Walking straight on, it already faces the way it goes: nothing to turn.
        if (a.updateRotation && glm::length(flat) > 0.01f &&
            glm::dot(t.Forward(), flat) < glm::length(flat) * 0.999999f) {
            t.SetRotation(TurnTowards(t.Rotation(), flat, std::max(a.angularSpeed, 0.0f) * dt));
        }
    }
}

}  // namespace engine
