#pragma once
// A player that plays through the input map alone: it turns with "Mouse X" / "Mouse Y",
// walks with "Horizontal" / "Vertical" and presses the action buttons ("Use", "Drop", "Door",
// "Lock") when their on-screen buttons show. What it knows is what a player who has played
// before knows and sees: the navigation mesh, the route's steps and the fixtures' places,
// the prompts and buttons on screen, and an item once the camera has it in sight.
//
// Each frame (a poll of the input source) reads like a table of contents: find the body,
// let go of last frame's presses, then the step's phase (walk to the item, pick it up,
// carry it to the fixture, work it) and the walk along the path.
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMeshPath.h"
#include "game/autoplay/AutoplayRoute.h"

#include <string>
#include <vector>

class DetectObjectThroughRayCast;

namespace autoplay {

class AutoplayPlayer : public engine::InputSource {
public:
    explicit AutoplayPlayer(Route route);

    void Poll(const engine::World& world, double realTime, engine::InputState& state) override;

    bool Finished() const { return step_ >= steps_.size(); }
    // One line: the route, the steps done, and where the player is stuck if it is.
    std::string Report() const;
    const std::vector<std::string>& StepsDone() const { return done_; }

private:
    enum class Phase { Fetch, PickUp, Carry, Work, Leave };

    void NextStep(const std::string& outcome);
    void Press(engine::InputState& state, const char* button);
    // Walks towards `goal` over the mesh; true once within `reach` metres of it.
    bool WalkTo(const engine::World& world, const engine::Vec3& goal, float reach, engine::InputState& state,
                double realTime);
    // Turns the body and tilts the camera towards `point`; true when the eye is on it.
    bool LookAt(const engine::Vec3& point, engine::InputState& state, bool turnBody);
    // Opens a shut door in the way and climbs through a window where the mesh ends.
    void PassDoorsAndWindows(engine::InputState& state, double realTime, bool blocked);
    void StandStill(engine::InputState& state);
    // The body's place and what the eye is on, for a report of where it got stuck.
    std::string Where(const DetectObjectThroughRayCast& scope) const;
    bool Stuck(double realTime) const { return bestTime_ >= 0 && realTime - bestTime_ > kStuckSeconds; }
    static constexpr double kStuckSeconds = 10;

    Route route_;
    std::vector<RouteStep> steps_;
    std::size_t step_ = 0;
    Phase phase_ = Phase::Fetch;
    std::vector<std::string> done_;
    std::vector<std::string> skipped_;
    std::vector<std::string> picked_;  // the items' tags, in the order picked up

    engine::GameObject* body_ = nullptr;
    engine::GameObject* eye_ = nullptr;
    std::vector<std::string> pressed_;  // held for one frame, let go at the next poll

    engine::NavMeshPath path_;
    engine::Vec3 pathGoal_{0, 0, 0};
    double pathTime_ = -1;
    double phaseTime_ = 0;   // when the phase began
    double lastDoor_ = -10;  // when the door key was last pressed
    double lastDrop_ = -10;
    engine::Vec3 progressAt_{0, 0, 0};
    double progressTime_ = 0;
    int unstick_ = 0;
    double bestTime_ = -1;  // when the goal was last come nearer to
    float bestDistance_ = 0;
    std::string carried_;  // the tag of what it picked up last
};

}  // namespace autoplay
