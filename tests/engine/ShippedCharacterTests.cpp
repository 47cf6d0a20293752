// The committed characters (tools/assets/characters.py) as the game reads them: skins the
// renderer can draw, controllers whose every state finds its clip on the model, the
// parameters the enemy controllers set reaching the poses and their events, and feet that
// stay planted at the clips' own ground speeds.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Model.h"
#include "engine/core/World.h"
#include "engine/EngineTypes.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Counts the events the characters' clips call by name.
class EventLog : public Component {
public:
    std::map<std::string, int> calls;
    void Footstep() { ++calls["FootStepSoundFunction"]; }
    void Hit() { ++calls["PlayerHealthReduceWhenHagwenAttackFunction"]; }
    void Stop() { ++calls["EnemyMvementStopWhenAttackFunction"]; }
    void Sight() { ++calls["SightFunctionActive"]; }
    static void Reflect(TypeBuilder<EventLog>& t) {
        t.Operation("FootStepSoundFunction", &EventLog::Footstep)
            .Operation("PlayerHealthReduceWhenHagwenAttackFunction", &EventLog::Hit)
            .Operation("EnemyMvementStopWhenAttackFunction", &EventLog::Stop)
            .Operation("SightFunctionActive", &EventLog::Sight);
    }
};

struct Character {
    const char* model;
    const char* controller;
    float minHeight, maxHeight;  // bind pose, metres
    float lowest = 0;            // its lowest point: on the floor
};

const Character kCharacters[] = {
    {"hagwen", "Hagwen", 1.85f, 2.05f},
    {"grandpa", "GrandPa", 1.45f, 1.7f},  // stooped
    {"creature", "Creature", 0.5f, 0.9f},  // on all fours
    {"skeleton_scare", "ScareSkeleton", 1.7f, 1.95f, 0.085f},  // hangs from the closet's rail
};

class ShippedCharacters : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterEngineTypes();
        Registry::Get().Register<EventLog>("EventLog");
        Assets::SetRoot(testing_support::ShippedAssets());
        world.AddSystem(std::make_unique<AnimationSystem>());
    }
    void TearDown() override { Log::SetConsole(true); }

    // The character placed as the house places it: the model on the object that carries
    // the animator (and whatever hears its events).
    Animator* Place(const Character& c) {
        std::ofstream(dir.File("S.json")) << R"({"name": "S", "objects": [{"id": 1, "name": "Body", "model": ")"
                                          << c.model << R"(", "components": [{"type": "Animator", "fields": {"controller": ")"
                                          << c.controller << R"("}}, {"type": "EventLog"}]}]})";
        if (!world.LoadSceneNow(dir.File("S.json"))) return nullptr;
        body = world.Find("Body");
        events = body->GetComponent<EventLog>();
        return body->GetComponent<Animator>();
    }
    void Run(float seconds, float dt = 1.0f / 60.0f) {
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) world.Tick(dt);
    }
    Transform* Bone(const std::string& path) { return body->GetTransform().Find(path); }

    testing_support::TempDir dir;
    World world;
    GameObject* body = nullptr;
    EventLog* events = nullptr;
};

TEST_F(ShippedCharacters, SkinsFitTheRendererAndStandOnTheFloor) {
    for (const Character& c : kCharacters) {
        SCOPED_TRACE(c.model);
        std::string error;
        const auto m = Model::Load(c.model, &error);
        ASSERT_TRUE(m) << error;
        ASSERT_EQ(m->skins.size(), 1u);
        const std::size_t joints = m->skins[0].joints.size();
        EXPECT_LE(joints, 48u) << "the renderer skins 48 joint matrices";
        float lo = 1e9f, hi = -1e9f;
        int skinned = 0;
        for (const ModelNode& n : m->nodes) {
            if (n.mesh < 0) continue;
            EXPECT_EQ(n.skin, 0) << n.name;
            EXPECT_EQ(n.parent, -1) << n.name << ": parent transforms do not move a skinned mesh";
            for (const ModelSubmesh& part : m->meshes[static_cast<std::size_t>(n.mesh)].parts) {
                const Mesh& mesh = *part.mesh;
                ASSERT_EQ(mesh.skin.size(), mesh.vertices.size());
                for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
                    const MeshSkinWeights& w = mesh.skin[i];
                    ASSERT_NEAR(w.weights.x + w.weights.y + w.weights.z + w.weights.w, 1, 1e-3) << "vertex " << i;
                    for (int k = 0; k < 4; ++k) {
                        if (w.weights[k] > 0) {
                            ASSERT_LT(w.joints[k], joints) << "vertex " << i;
                        }
                    }
                    lo = std::min(lo, mesh.vertices[i].position.y);
                    hi = std::max(hi, mesh.vertices[i].position.y);
                }
                ++skinned;
            }
        }
        EXPECT_GT(skinned, 0);
        EXPECT_NEAR(lo, c.lowest, 0.03f);
        EXPECT_GE(hi, c.minHeight);
        EXPECT_LE(hi, c.maxHeight);
    }
}

TEST_F(ShippedCharacters, EveryStateFindsItsClipAndKeysOnlyTheModelsJoints) {
    for (const Character& c : kCharacters) {
        SCOPED_TRACE(c.controller);
        const auto controller = AnimatorController::Load(c.controller);
        ASSERT_TRUE(controller);
        const auto m = Model::Load(c.model);
        ASSERT_TRUE(m);
        std::set<std::string> paths;
        for (const ModelNode& n : m->nodes) paths.insert(n.path);
        for (const AnimatorState& s : controller->states) {
            SCOPED_TRACE(s.name);
            ASSERT_TRUE(s.clip) << "no clip";
            EXPECT_GT(s.clip->length, 0.3f);
            for (const AnimationCurve& curve : s.clip->curves) EXPECT_TRUE(paths.count(curve.path)) << curve.path;
            for (const AnimationEvent& e : s.clip->events) {
                EXPECT_GT(e.time, 0) << e.function;
                EXPECT_LE(e.time, s.clip->length) << e.function << " would never fire";
            }
        }
    }
}

TEST_F(ShippedCharacters, ACloseUpMarkerLooksEachHunterInTheFace) {
    for (const Character& c : {kCharacters[0], kCharacters[1], kCharacters[2]}) {
        SCOPED_TRACE(c.model);
        ASSERT_TRUE(Place(c));
        for (const char* state : {"", "Attack"}) {
            SCOPED_TRACE(state);
            Animator* a = body->GetComponent<Animator>();
            if (*state) {
                if (!a->HasParameter(state)) continue;
                a->SetBool("Idle", false);
                a->SetBool(state, true);
                Run(0.6f);  // the blow: the head thrust forward
            }
            const std::string head = body->GetTransform().Children()[0]->GetGameObject().Name() + "/Hips/Spine/Chest/Neck/Head";
            Transform* h = Bone(head);
            Transform* eye = Bone(head + "/CloseUp");
            ASSERT_TRUE(h && eye);
            const Vec3 toHead = h->Position() - eye->Position();
            EXPECT_GT(glm::length(toHead), 0.35f);
            EXPECT_LT(glm::length(toHead), 0.75f);
            EXPECT_GT(glm::dot(glm::normalize(toHead), eye->Forward()), 0.9f) << "turned to the face";
        }
    }
}

// The parameters the enemy and the creature controllers set, what each setting plays, and
// the events its clip calls over the time given.
struct PoseCase {
    const char* controller;
    std::vector<std::pair<const char*, bool>> set;
    float seconds;
    const char* state;
    std::map<std::string, int> calls;
};

TEST_F(ShippedCharacters, ParametersReachThePosesAndTheirEvents) {
    const PoseCase cases[] = {
        {"Hagwen", {{"Idle", false}, {"Walk", true}}, 2.25f, "Walk", {{"FootStepSoundFunction", 4}}},
        {"Hagwen", {{"Idle", false}, {"Run", true}}, 1.45f, "Run", {{"FootStepSoundFunction", 4}}},
        // the blow lands once, then the enemy's stop call ends the attack
        {"Hagwen", {{"Idle", false}, {"Attack", true}}, 1.3f, "Attack",
         {{"PlayerHealthReduceWhenHagwenAttackFunction", 1}, {"EnemyMvementStopWhenAttackFunction", 1}}},
        {"Hagwen", {{"Idle", false}, {"StandIdle", true}}, 1.0f, "StandIdle", {}},
        {"Hagwen", {}, 1.0f, "Idle", {}},
        {"GrandPa", {{"Idle", false}, {"Walk", true}}, 2.45f, "Walk", {{"FootStepSoundFunction", 4}}},
        {"GrandPa", {{"Idle", false}, {"Attack", true}}, 1.3f, "Attack",
         {{"PlayerHealthReduceWhenHagwenAttackFunction", 1}, {"EnemyMvementStopWhenAttackFunction", 1}}},
        {"Creature", {{"isIdle", false}, {"isRunning", true}}, 1.0f, "Run", {{"FootStepSoundFunction", 4}}},
        {"Creature", {{"isIdle", false}, {"isDie", true}}, 1.0f, "Dead", {}},
        // the hit clip hands the sighting back at its end
        {"Creature", {{"HitBody", true}}, 0.97f, "Hit", {{"SightFunctionActive", 1}}},
        {"ScareSkeleton", {{"Scare", true}}, 0.5f, "Scare", {}},
    };
    for (const PoseCase& pc : cases) {
        const Character* c = nullptr;
        for (const Character& k : kCharacters)
            if (std::string(k.controller) == pc.controller) c = &k;
        ASSERT_TRUE(c);
        std::string trace = std::string(pc.controller) + " ->";
        for (const auto& [name, value] : pc.set) trace += std::string(" ") + name + "=" + (value ? "1" : "0");
        SCOPED_TRACE(trace);
        LogCapture log;
        Animator* a = Place(*c);
        ASSERT_TRUE(a);
        for (const auto& [name, value] : pc.set) {
            ASSERT_TRUE(a->HasParameter(name)) << name;
            a->SetBool(name, value);
        }
        Run(pc.seconds);
        EXPECT_EQ(a->CurrentStateName(), pc.state);
        EXPECT_EQ(events->calls, pc.calls);
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "Animator on")) << "a clip keys something the model lacks";
    }
}

TEST_F(ShippedCharacters, TheCreatureLiesDeadUntilToldToStandAndThenIdles) {
    Animator* a = Place(kCharacters[2]);
    ASSERT_TRUE(a);
    a->SetBool("isIdle", false);
    a->SetBool("isDie", true);
    Run(3);
    ASSERT_EQ(a->CurrentStateName(), "Dead");
    const float lying = Bone("Creature/Hips")->Position().y;
    EXPECT_LT(lying, 0.35f) << "down on the floor";
    a->SetBool("AgainStand", true);
    Run(0.1f);
    EXPECT_EQ(a->CurrentStateName(), "StandUp");
    a->SetBool("isDie", false);
    a->SetBool("AgainStand", false);
    Run(2.0f);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    EXPECT_GT(Bone("Creature/Hips")->Position().y, lying + 0.15f) << "up on its limbs again";
}

// The planted foot moves backwards under the body at the speed the body must move for it
// not to slide: the clip's ground speed at playback rate 1 (tools/assets/README.md lists
// them, for matching the agents' speeds).
struct GaitCase {
    Character character;
    const char* idle;       // the parameter that holds it still
    const char* parameter;  // the one that sets it going
    const char* foot;       // the planted end of a limb
    float period;           // seconds a cycle
    float groundSpeed;      // metres a second
};

TEST_F(ShippedCharacters, PlantedFeetMoveAtTheClipsGroundSpeed) {
    const char* biped = "Hips/Thigh_R/Shin_R/Foot_R";
    const GaitCase cases[] = {
        {kCharacters[0], "Idle", "Walk", biped, 1.1f, 1.15f},
        {kCharacters[0], "Idle", "Run", biped, 0.7f, 2.7f},
        {kCharacters[1], "Idle", "Walk", biped, 1.2f, 0.9f},
        {kCharacters[1], "Idle", "Run", biped, 0.8f, 2.2f},
        // the creature's crawl, played 1.6 times as fast for its run
        {kCharacters[2], "isIdle", "isRunning", "Hips/Spine/Chest/UpperArm_R/ForeArm_R/Hand_R", 0.9f / 1.6f, 1.8f},
        {kCharacters[2], "isIdle", "isRunning", "Hips/Thigh_L/Shin_L/Foot_L", 0.9f / 1.6f, 1.8f},
    };
    for (const GaitCase& g : cases) {
        SCOPED_TRACE(std::string(g.character.model) + " " + g.parameter);
        Animator* a = Place(g.character);
        ASSERT_TRUE(a);
        a->SetBool(g.idle, false);
        a->SetBool(g.parameter, true);
        Run(1.0f);  // past the cross-fade
        Transform* foot = Bone(body->GetTransform().Children()[0]->GetGameObject().Name() + "/" + g.foot);
        ASSERT_TRUE(foot);
        // one cycle of the ankle, sampled finely
        const float dt = 1.0f / 240.0f;
        std::vector<Vec3> path;
        for (float t = 0; t < g.period; t += dt) {
            path.push_back(foot->Position());
            world.Tick(dt);
        }
        // The foot is on the floor while it travels back from its front-most to its
        // back-most point: that far in that time is the speed the body moves over it.
        std::size_t front = 0, rear = 0;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i].z > path[front].z) front = i;
            if (path[i].z < path[rear].z) rear = i;
        }
        const std::size_t n = path.size();
        const std::size_t planted = (rear + n - front) % n;
        float downHeight = 0, upHeight = 0;
        for (std::size_t k = 0; k < n; ++k) (k < planted ? downHeight : upHeight) += path[(front + k) % n].y;
        EXPECT_LT(downHeight / planted, upHeight / (n - planted)) << "the foot is lifted to swing forward, not to stand";
        const float back = path[front].z - path[rear].z, down = planted * dt;
        EXPECT_NEAR(back / down, g.groundSpeed, g.groundSpeed * 0.1f) << back << " m in " << down << " s";
    }
}

}  // namespace
