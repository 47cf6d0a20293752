#pragma once
// A DetourCrowd agent set up as engine::NavMeshAgent sets up its own, for the benchmarks that
// step DetourCrowd directly beside our layer. Avoidance is on only while another agent is
// near, as in our layer. The defaults are NavMeshAgent's.
#include <DetourCrowd.h>

inline dtCrowdAgentParams RawAgentParams(bool avoid, float radius = 0.5f, float height = 2.0f, float speed = 3.5f,
                                         float acceleration = 8.0f) {
    dtCrowdAgentParams p{};
    p.radius = radius;
    p.height = height;
    p.maxAcceleration = acceleration;
    p.maxSpeed = speed;
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    (avoid ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
    return p;
}
