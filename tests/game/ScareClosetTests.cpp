// The scare closets: the probe sets the closet animator's flag, the door bursts open and its
// animation event plays the stinger, drops the flag and sends the skeleton out; as the door
// creeps shut the skeleton withdraws. The closet reloads the record from the save at start.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/doors/helloscript.h"
#include "support/GameDataTest.h"
#include "support/WorldSteps.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct ClosetCase {
    const char* controller;
    const char* flag;
};

class ScareClosetTest : public testing_support::GameDataTest, public ::testing::WithParamInterface<ClosetCase> {};

TEST_P(ScareClosetTest, TheDoorBurstsOpenTheSkeletonLungesAndBothGoBack) {
    SaveData::Instance.Coins = 40;
    ASSERT_TRUE(SaveLoad::SaveProgress());
    SaveData::Instance.Coins = 3;  // not saved: the closet's start reads the file again

    World world;
    world.AddSystem(std::make_unique<AnimationSystem>());
    GameObject* root = world.CreateObject("ScareCloset");
    GameObject* closet = world.CreateObject("Closet", &root->GetTransform());
    GameObject* door = world.CreateObject("Door", &closet->GetTransform());
    GameObject* bones = world.CreateObject("Skeleton", &closet->GetTransform());
    auto* doorAnim = root->AddComponent<Animator>();
    doorAnim->controller = GetParam().controller;
    auto* boneAnim = bones->AddComponent<Animator>();
    boneAnim->controller = "ScareSkeletonLunge";
    auto* scare = root->AddComponent<helloscript>();
    scare->DoorSAnimation = doorAnim;
    scare->SkeletonAnim = boneAnim;
    world.Tick(0.02f);
    EXPECT_EQ(SaveData::Instance.Coins, 40);

    doorAnim->SetBool(GetParam().flag, true);  // what the probe does
    testing_support::RunFor(world, 0.3, 0.02f);
    EXPECT_FALSE(doorAnim->GetBool(GetParam().flag));
    EXPECT_TRUE(boneAnim->GetBool("SkeletonAnimaton"));
    EXPECT_LT(Math::DeltaAngle(0, Math::EulerAngles(door->GetTransform().LocalRotation()).y), -60);
    EXPECT_GT(bones->GetTransform().LocalPosition().z, 0.2f);

    testing_support::RunFor(world, 5, 0.02f);
    EXPECT_FALSE(boneAnim->GetBool("SkeletonAnimaton"));
    EXPECT_NEAR(Math::DeltaAngle(0, Math::EulerAngles(door->GetTransform().LocalRotation()).y), 0, 1e-3f);
    EXPECT_NEAR(bones->GetTransform().LocalPosition().z, -0.02f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Closets, ScareClosetTest,
                         ::testing::Values(ClosetCase{"ScareDoorS", "NewDoor"}, ClosetCase{"ScareDoorSS", "NewDoorSS"}));

}  // namespace
