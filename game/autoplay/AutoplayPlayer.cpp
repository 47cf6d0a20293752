#include "game/autoplay/AutoplayPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Cursor.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "game/interaction/DetectObjectThroughRayCast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace autoplay {

using engine::GameObject;
using engine::Vec3;

namespace {

// How near the body's origin comes to what it picks up or works: inside the probe's pick
// range (2 m) and use range (1.25 m), both measured from origin to origin.
constexpr float kPickReach = 1.8f;
constexpr float kUseReach = 1.1f;
// Within this much of an item out of reach, the player looks for the drawer it lies in.
constexpr float kDrawerReach = 2.6f;
// Seconds a phase may last before the step is given up as stuck.
constexpr double kStepPatience = 90;
constexpr double kWorkPatience = 4;

float Across(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Degrees from `from` to `to` about the vertical, in (-180, 180].
float YawError(const Vec3& from, const Vec3& to) {
    const float a = std::atan2(from.x, from.z), b = std::atan2(to.x, to.z);
    float d = (b - a) * 180.0f / 3.14159265f;
    while (d > 180) d -= 360;
    while (d <= -180) d += 360;
    return d;
}

std::string Place(const Vec3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

bool Shows(const engine::Ref<GameObject>& button) {
    const GameObject* o = button.Get();
    return o && o->ActiveInHierarchy();
}

GameObject* FirstActiveWithTag(const engine::World& world, const std::string& tag) {
    for (GameObject* o : world.FindGameObjectsWithTag(tag))
        if (o->ActiveInHierarchy()) return o;
    return nullptr;
}

}  // namespace

AutoplayPlayer::AutoplayPlayer(Route route) : route_(route), steps_(StepsOf(route)) {}

std::string AutoplayPlayer::Where(const DetectObjectThroughRayCast& scope) const {
    std::string text = Place(body_->GetTransform().Position());
    // What the player reads on screen there.
    if (const engine::Text* prompt = scope.WhatINeed.Get(); prompt && !prompt->text.empty())
        text += ", reading \"" + prompt->text + "\"";
    return text;
}

void AutoplayPlayer::Press(engine::InputState& state, const char* button) {
    state.SetButton(button, true);
    pressed_.emplace_back(button);
}

void AutoplayPlayer::StandStill(engine::InputState& state) {
    state.SetAxis("Vertical", 0);
    state.SetAxis("Horizontal", 0);
}

void AutoplayPlayer::NextStep(const std::string& outcome) {
    const RouteStep& s = steps_[step_];
    if (outcome.empty()) done_.push_back(s.name);
    else skipped_.push_back(s.name + " (" + outcome + ")");
    engine::Log::Info("Autoplay: {}{}", s.name, outcome.empty() ? ": done" : ": " + outcome);
    ++step_;
    phase_ = Phase::Fetch;
    phaseTime_ = -1;
    pathTime_ = -1;
    bestTime_ = -1;
}

std::string AutoplayPlayer::Report() const {
    std::string text = std::string("Autoplay ") + RouteName(route_) + ": " + std::to_string(done_.size()) + " of " +
                       std::to_string(steps_.size()) + " steps done";
    for (const std::string& p : picked_) text += "; picked up: " + p;
    for (const std::string& d : done_) text += "; done: " + d;
    for (const std::string& s : skipped_) text += "; stuck: " + s;
    if (step_ < steps_.size()) text += "; at: " + steps_[step_].name;
    return text;
}

bool AutoplayPlayer::LookAt(const Vec3& point, engine::InputState& state, bool turnBody) {
    if (!eye_) return false;
    const engine::Transform& eye = eye_->GetTransform();
    const Vec3 to = point - eye.Position();
    const Vec3 forward = eye.Forward();
    // Proportional turning: a mouse pushed further for a larger error, never a jump.
    const float yaw = YawError(forward, to);
    const float wantPitch = std::atan2(to.y, std::hypot(to.x, to.z)) * 180.0f / 3.14159265f;
    const float pitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
    const float pitchError = wantPitch - pitch;
    state.SetAxis("Mouse X", turnBody ? std::clamp(yaw / 40.0f, -0.6f, 0.6f) : 0.0f);
    state.SetAxis("Mouse Y", std::clamp(pitchError / 40.0f, -0.4f, 0.4f));
    return std::abs(yaw) < 3 && std::abs(pitchError) < 3;
}

void AutoplayPlayer::PassDoorsAndWindows(engine::InputState& state, double realTime, bool blocked) {
    auto* probe = DetectObjectThroughRayCast::instance.Get();
    if (!probe || !eye_ || realTime - lastDoor_ < 1.5) return;
    // Where the mesh ends at a window the way on is through it (the garden is reached so).
    if (path_.status != engine::NavMeshPathStatus::Complete &&
        (Shows(probe->WindowEnterButton) || Shows(probe->WindowOutButton))) {
        Press(state, "Use");
        lastDoor_ = realTime;
        pathTime_ = -1;
        return;
    }
    // A leaf is only worked when it stops the walk: the same key closes an open one.
    if (!blocked || !Shows(probe->DoorOpenButton)) return;
    // Only a leaf that stands in the way: the same key would close an open one.
    // The probe rests on the leaf in the way (the door button shows for it); a leaf just
    // worked is given time to swing.
    if (realTime - lastDoor_ < 3) return;
    Press(state, "Door");
    lastDoor_ = realTime;
}

bool AutoplayPlayer::WalkTo(const engine::World& world, const Vec3& goal, float reach, engine::InputState& state,
                            double realTime) {
    const Vec3 at = body_->GetTransform().Position();
    if (glm::distance(at, goal) <= reach) {
        StandStill(state);
        return true;
    }

    auto* nav = engine::NavigationSystem::Of(const_cast<engine::World&>(world));
    if (nav && (pathTime_ < 0 || realTime - pathTime_ > 0.5 || Across(pathGoal_, goal) > 0.3f)) {
        engine::NavMeshPath path;
        // A partial path still leads towards the goal, as far as the mesh goes.
        nav->CalculatePath(at, goal, path);
        if (!path.corners.empty()) path_ = path;
        pathGoal_ = goal;
        pathTime_ = realTime;
    }
    // The first corner not yet reached; the goal itself past the last one.
    Vec3 next = goal;
    // The first corner is where the path starts, not a place to go.
    std::size_t nextIndex = path_.corners.size();
    for (std::size_t i = 1; i < path_.corners.size(); ++i)
        if (Across(path_.corners[i], at) > 0.35f) {
            next = path_.corners[i];
            nextIndex = i;
            break;
        }
    // Coming no nearer along the path for a while is being stuck, however the feet shuffle.
    float left = glm::distance(at, next);
    for (std::size_t i = nextIndex; i + 1 < path_.corners.size(); ++i)
        left += glm::distance(path_.corners[i], path_.corners[i + 1]);
    if (bestTime_ < 0 || left < bestDistance_ - 0.3f) {
        bestDistance_ = left;
        bestTime_ = realTime;
    }
    const Vec3 look = {next.x, eye_ ? eye_->GetTransform().Position().y : at.y, next.z};
    LookAt(look, state, true);
    const float yaw = YawError(body_->GetTransform().Forward(), next - at);
    state.SetAxis("Vertical", std::abs(yaw) < 25 ? 1.0f : std::abs(yaw) < 60 ? 0.3f : 0.0f);

    // Stuck on a corner or a leg of furniture: step aside, then back off.
    if (glm::distance(at, progressAt_) > 0.4f) {
        progressAt_ = at;
        progressTime_ = realTime;
        unstick_ = 0;
    } else if (realTime - progressTime_ > 1.5) {
        ++unstick_;
        progressTime_ = realTime;
        pathTime_ = -1;
    }
    state.SetAxis("Horizontal", unstick_ % 2 ? 1.0f : unstick_ > 0 && unstick_ % 4 == 2 ? -1.0f : 0.0f);
    if (unstick_ > 2) Press(state, "Jump");
    PassDoorsAndWindows(state, realTime, realTime - progressTime_ > 0.7);
    return false;
}

void AutoplayPlayer::Poll(const engine::World& world, double realTime, engine::InputState& state) {
    for (const std::string& b : pressed_) state.SetButton(b, false);
    pressed_.clear();
    auto* probe = DetectObjectThroughRayCast::instance.Get();
    if (!probe || !probe->GetGameObject().ActiveInHierarchy()) return;  // not in play (a menu, a film)
    body_ = &probe->GetGameObject();
    engine::Camera* camera = probe->cam.Get();
    eye_ = camera ? &camera->GetGameObject() : nullptr;
    // As a player clicks into the window to look around.
    if (engine::Cursor::LookWanted() && !engine::Cursor::Locked()) engine::Cursor::SetLocked(true);
    if (Finished()) {
        StandStill(state);
        state.SetAxis("Mouse X", 0);
        state.SetAxis("Mouse Y", 0);
        return;
    }
    if (phaseTime_ < 0) phaseTime_ = realTime;
    const RouteStep& s = steps_[step_];
    const bool holding = Shows(probe->DropButton);

    // What is still in hand from the step before is put down first (the old key stays in
    // hand after the padlock, for one).
    if (phase_ == Phase::Fetch && !s.item.empty() && holding && carried_ != s.item) {
        StandStill(state);
        if (realTime - lastDrop_ > 1) {
            Press(state, "Drop");
            lastDrop_ = realTime;
        }
        return;
    }
    if (phase_ == Phase::Fetch && (s.item.empty() || holding)) phase_ = Phase::Carry;
    if (phase_ == Phase::Fetch || phase_ == Phase::PickUp) {
        GameObject* item = FirstActiveWithTag(world, s.item);
        if (!item) return NextStep("no " + s.item + " in the house yet");
        const Vec3 place = item->GetTransform().Position();
        if (realTime - phaseTime_ > kStepPatience || Stuck(realTime))
            return NextStep("could not get to the " + s.item + ", stuck at " + Where(*probe));
        const bool arrived = WalkTo(world, place, kPickReach, state, realTime);
        const float away = glm::distance(body_->GetTransform().Position(), place);
        if (!arrived && away > kDrawerReach) return;
        // Close by, the eye goes to the item: it may lie in a drawer that opens first.
        if (arrived) phase_ = Phase::PickUp;
        const bool onIt = LookAt(place, state, true);
        if (Shows(probe->DrawOpenButton) && realTime - lastDoor_ > 1.5) {
            Press(state, "Use");
            lastDoor_ = realTime;
            return;
        }
        if (onIt && Shows(probe->PickButton)) {
            Press(state, "Use");
            bestTime_ = -1;
            carried_ = s.item;
            picked_.push_back(s.item);
            engine::Log::Info("Autoplay: picked up the {}", s.item);
            phase_ = Phase::Carry;
            phaseTime_ = realTime;
        }
        return;
    }
    if (phase_ == Phase::Carry || phase_ == Phase::Work) {
        GameObject* fixture = FirstActiveWithTag(world, s.fixture);
        if (!fixture) return NextStep("no " + s.fixture + " to go to");
        const Vec3 place = fixture->GetTransform().Position();
        if (realTime - phaseTime_ > kStepPatience || Stuck(realTime))
            return NextStep("could not get to the " + s.fixture + ", stuck at " + Where(*probe));
        if (!WalkTo(world, place, s.button.empty() ? 1.5f : kUseReach, state, realTime)) return;
        if (s.button.empty()) return NextStep("");
        if (phase_ == Phase::Carry) {
            bestTime_ = -1;
            phase_ = Phase::Work;
            phaseTime_ = realTime;
        }
        const bool onIt = LookAt(place, state, true);
        engine::Ref<GameObject> button = s.button == "Lock" ? probe->LockButton : probe->DoorOpenButton;
        if (onIt && Shows(button)) {
            Press(state, s.button.c_str());
            return NextStep("");
        }
        if (realTime - phaseTime_ > kWorkPatience) {
            // The key does not work here (yet): put the item down for the next one.
            if (holding) Press(state, "Drop");
            return NextStep("the " + s.button + " button did not show at the " + s.fixture);
        }
    }
}

}  // namespace autoplay
