// The player's health over small fixture scenes: the daily drain from the elapsed-time
// clock, the drink balance, the advert bonus, death at zero, the catch by an enemy with its
// close-up, "Die" volumes, trap hurts and their fading flash, the retry screen, and the
// start of a level whichever component moves the clock's moment first.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/ButtonShortcut.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/LevelControl.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/EnemyScript.h"
#include "game/frontend/Counnter.h"
#include "game/player/Drinkscript.h"
#include "game/player/LifeTimerCounter.h"
#include "game/player/PlayerHealthScript.h"
#include "support/FrameInput.h"
#include "support/GameDataTest.h"
#include "support/UiFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;
using engine::TicksPerSecond;

namespace {

constexpr float Frame = 1.0f / 60;
constexpr double Day = 86400;
// 2024-03-10 12:30:00 UTC, at +02:00.
constexpr std::int64_t Now = 638456706000000000;

// Stands for the level controller: records the losses the session hands it.
class LossRecorder : public engine::Component, public LevelControl {
public:
    std::vector<int> losses;
    void Awake() override { GameManager::Instance().Register(*this); }
    void OnLevelCheck(int reasonIndex) override { losses.push_back(reasonIndex); }
    void SwitchPlayer(int, bool) override {}
    void SetTimerPaused(bool) override {}
};

// Moves the clock's moment to the present when it starts, as a new run does.
class Restamper : public engine::Component {
public:
    void Start() override { Counnter::instance->savedate(); }
};

// An operation by name, as a button or an animation event calls it.
void Call(engine::Component& target, const char* operation) {
    ASSERT_NE(target.Type(), nullptr);
    EXPECT_TRUE(target.Type()->Call(target, operation)) << operation;
}

// What a fixture scene holds besides the clock and the player, in creation order.
enum class Part { Health, LivesTimer, Restamper };

class HealthTest : public testing_support::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        if (HasFatalFailure()) return;
        Fresh();
    }
    void TearDown() override {
        world.reset();
        GameManager::Instance() = GameManager();
        GameDataTest::TearDown();
    }

    // A fresh process and data folder: no preference, a default save record, no catch.
    void Fresh() {
        world.reset();
        PlayerPrefs::DeleteAll();
        SaveLoad::DeleteProgress();
        SaveData::Instance = SaveData();
        GameManager::Instance() = GameManager();
        PlayerHealthScript::laughcount = 0;
        PlayerHealthScript::HagwenBool = false;
        PlayerHealthScript::GrandpaBool = false;
        LifeTimerCounter::lives = 5;
    }

    // The clock's moment stored `secondsAgo` before now (negative: ahead of now).
    void StoreMomentSecondsAgo(double secondsAgo) {
        clock.Advance(-secondsAgo);
        PlayerPrefs::SetString("lastsavedate1", Counnter::Encode(engine::DateTime::Now()));
        clock.Advance(secondsAgo);
    }
    void StoreBonus(float bonus) {
        SaveData::Instance.HealthIncreaseAd = bonus;
        SaveLoad::SaveProgress();
    }

    static engine::ClipRef Clip(const char* name) {
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = name;
        clip->length = 20;  // longer than any case, so playing means not stopped
        return clip;
    }
    engine::AudioSource* Source(const char* name) {
        auto* source = world->CreateObject(name)->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->clip = Clip(name);
        return source;
    }

    // The level controller, the clock, the HUD, the panels, the sounds, the close-up
    // cameras and the drinking hands, then `parts` in their order; nothing has started.
    void MakeScene(std::vector<Part> parts = {Part::Health}) {
        world = std::make_unique<engine::World>();
        GameObject* controllerObject = world->CreateObject("GameController");
        controllerObject->SetTag("GameController");
        controller = controllerObject->AddComponent<LossRecorder>();
        world->CreateObject("Counnter")->AddComponent<Counnter>();
        bar = world->CreateObject("HealthBar")->AddComponent<engine::Image>();
        timerText = world->CreateObject("TimerText")->AddComponent<engine::Text>();
        daysText = world->CreateObject("DaysText")->AddComponent<engine::Text>();
        secondsText = world->CreateObject("SecondValue")->AddComponent<engine::Text>();
        diePanel = world->CreateObject("DiePanel");
        diePanel->AddComponent<engine::Image>()->color = engine::Color(0.6f, 0, 0, 0.7f);
        diePanel->SetActive(false);
        retryPanel = world->CreateObject("RetryPanel");
        retryPanel->SetActive(false);
        dieSound = Source("DieSound");
        laugh = Source("Hagwenlaoughsound");
        laugh1 = Source("Hagwenlaoughsound1");
        grandpaLaugh = Source("GrandPalaughsound");
        attackAudio = Source("AttackAudio");
        hagwenCam = world->CreateObject("HagwenCam");
        hagwenCam->SetActive(false);
        grandpaCam = world->CreateObject("GrandPaCam");
        grandpaCam->SetActive(false);
        hands = world->CreateObject("DrinkHands")->AddComponent<engine::Animator>();
        hands->parameters.push_back({"Drink", false});
        for (Part part : parts) {
            if (part == Part::Health) MakePlayer();
            if (part == Part::LivesTimer) world->CreateObject("LifeTimer")->AddComponent<LifeTimerCounter>();
            if (part == Part::Restamper) world->CreateObject("NewRun")->AddComponent<Restamper>();
        }
    }
    void MakePlayer() {
        player = world->CreateObject("Player");
        player->SetTag("Player");
        health = player->AddComponent<PlayerHealthScript>();
        health->HealthBarImage = bar;
        health->timerText = timerText;
        health->DaysText = daysText;
        health->SecondValue = secondsText;
        health->DiePanel = diePanel;
        health->RetryPanel = retryPanel;
        health->DieSound = dieSound;
        health->Hagwenlaoughsound = laugh;
        health->Hagwenlaoughsound1 = laugh1;
        health->GrandPalaughsound = grandpaLaugh;
        health->AttackAudio = attackAudio;
        health->DrinkAnim = hands;
        health->hagwencam = hagwenCam;
        health->grandpacam = grandpaCam;
    }
    // An enemy body with that tag at `at`, facing -z (towards a player standing south of it).
    GameObject* MakeEnemy(const char* name, const char* tag, engine::Vec3 at, bool withFace = false) {
        GameObject* enemy = world->CreateObject(name);
        enemy->SetTag(tag);
        enemy->GetTransform().SetPositionAndRotation(at, engine::Math::Euler(0, 180, 0));
        enemy->AddComponent<EnemyScript>();
        if (withFace) {
            GameObject* face = world->CreateObject("Face", &world->CreateObject("Head", &enemy->GetTransform())->GetTransform());
            face->GetTransform().SetLocalPosition(engine::Vec3(0, 1.9f, 0.1f));
        }
        return enemy;
    }
    GameObject* MakeTagged(const char* name, const char* tag) {
        GameObject* object = world->CreateObject(name);
        object->SetTag(tag);
        object->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        return object;
    }
    void Enter(GameObject& volume) { health->OnTriggerEnter(*volume.GetComponent<engine::BoxCollider>()); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(Frame);
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }

    // A retry: the scene made again and started afresh, in the same process.
    void NextScene() {
        MakeScene();
        Frames(10);
    }

    engine::ManualClock clock{Now, 2 * 3600 * TicksPerSecond};
    engine::ScopedClock useClock{clock};
    std::unique_ptr<engine::World> world;
    LossRecorder* controller = nullptr;
    engine::Image* bar = nullptr;
    engine::Text* timerText = nullptr;
    engine::Text* daysText = nullptr;
    engine::Text* secondsText = nullptr;
    GameObject* diePanel = nullptr;
    GameObject* retryPanel = nullptr;
    engine::AudioSource* dieSound = nullptr;
    engine::AudioSource* laugh = nullptr;
    engine::AudioSource* laugh1 = nullptr;
    engine::AudioSource* grandpaLaugh = nullptr;
    engine::AudioSource* attackAudio = nullptr;
    GameObject* hagwenCam = nullptr;
    GameObject* grandpaCam = nullptr;
    engine::Animator* hands = nullptr;
    GameObject* player = nullptr;
    PlayerHealthScript* health = nullptr;
    LogCapture log;
};

TEST_F(HealthTest, HealthSettlesToTheDaysAwayLessTheBalancePlusTheBonusOnce) {
    struct Case {
        const char* what;
        std::optional<double> away;  // seconds since the clock's moment; nullopt: none stored
        int balance;
        float bonus;
        std::vector<float> perFrame;  // health after each frame
    };
    const Case cases[] = {
        {"under a day, nothing owed", 0.9 * Day, 0, 0, {1, 1, 1}},
        {"one death: 0.9 in the next frame", 0, -1, 0, {0.9f, 0.9f, 0.9f}},
        {"three days, a step a frame", 3 * Day + 5, 0, 0, {0.9f, 0.8f, 0.7f, 0.7f, 0.7f}},
        {"three days, one drink owed back", 3 * Day, 1, 0, {0.9f, 0.8f, 0.8f}},
        {"more drinks than days", 2 * Day, 5, 0, {1, 1}},
        {"days and deaths add up", 2 * Day, -2, 0, {0.9f, 0.8f, 0.7f, 0.6f, 0.6f}},
        // The bonus comes in the first frame without a daily step, once.
        {"bonus after the drain", 2 * Day, 0, 0.05f, {0.9f, 0.8f, 0.85f, 0.85f, 0.85f}},
        {"bonus is clamped to a full bar", 0, 0, 0.5f, {1, 1}},
        {"scare doors took some", 0, 0, -0.03f, {0.97f, 0.97f}},
        {"emptied by the days", 12 * Day, 0, 0, {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0, 0, 0, 0}},
        {"emptied, then the bonus", 11 * Day, 0, 0.5f,
         {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0, 0, 0.5f, 0.5f}},
        // Turned back, the clock counts no days but the balance still does.
        {"clock turned back", -2 * Day, -1, 0, {0.9f, 0.9f}},
        // A data folder that never began a run has no moment: no days counted.
        {"no moment stored", std::nullopt, 0, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        if (c.away) StoreMomentSecondsAgo(*c.away);
        if (c.balance != 0) PlayerPrefs::SetInt("playerdrink", c.balance);
        if (c.bonus != 0) StoreBonus(c.bonus);
        MakeScene();
        for (std::size_t i = 0; i < c.perFrame.size(); ++i) {
            Frames(1);
            EXPECT_FLOAT_EQ(health->Health(), c.perFrame[i]) << "frame " << i + 1;
            EXPECT_FLOAT_EQ(bar->FillAmount(), c.perFrame[i]) << "frame " << i + 1;
        }
        EXPECT_TRUE(controller->losses.empty() || health->Health() <= 0);
    }
}

TEST_F(HealthTest, AnEmptyBarLosesTheLevelOnce) {
    StoreMomentSecondsAgo(10 * Day);
    MakeScene();
    Frames(9);
    EXPECT_FLOAT_EQ(health->Health(), 0.1f);
    EXPECT_TRUE(controller->losses.empty());
    Frames(200);
    EXPECT_FLOAT_EQ(health->Health(), 0);
    EXPECT_EQ(controller->losses, std::vector<int>{0});
    EXPECT_EQ(GameManager::Instance().GameStatus, "Loose");
    EXPECT_EQ(log.Count(LogLevel::Warning, "Game loose being called multiple times !"), 0);
}

TEST_F(HealthTest, AYearsLongBacklogLosesAtOnceWhenTheBarIsEmpty) {
    StoreMomentSecondsAgo(3000 * Day);
    MakeScene();
    Frames(13);  // ten steps to empty, the rest passed in one, the bonus, the loss
    EXPECT_FLOAT_EQ(health->Health(), 0);
    EXPECT_EQ(controller->losses, std::vector<int>{0});
}

TEST_F(HealthTest, ClockTextsShowTheTimeWithinTheDayAndTheDays) {
    struct Case {
        double away;
        const char* time;
        const char* days;
    };
    const Case cases[] = {
        {Day + 3600 + 60 + 1, "Time : 01:01:01", "Days : 01"},
        {59.5, "Time : 00:00:59", "Days : 00"},
        {3 * Day + 23 * 3600 + 59 * 60 + 58, "Time : 23:59:58", "Days : 03"},
        {12 * 3600 + 5, "Time : 12:00:05", "Days : 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Fresh();
        StoreMomentSecondsAgo(c.away);
        MakeScene();
        Frames(1);
        EXPECT_EQ(timerText->text, c.time);
        EXPECT_EQ(daysText->text, c.days);
        EXPECT_EQ(secondsText->text, fmt::format("{}", static_cast<float>(c.away)));
    }
}

TEST_F(HealthTest, TheBarIsGreenYellowOrRedByHealth) {
    struct Case {
        int balance;
        engine::Color colour;
    };
    const Case cases[] = {
        {0, engine::Color(0, 1, 0, 1)},          // 1
        {-5, engine::Color(0, 1, 0, 1)},         // 0.5: five steps of 0.1 still read green
        {-6, engine::Color(1, 0.92f, 0.016f, 1)},  // 0.4
        {-7, engine::Color(1, 0.92f, 0.016f, 1)},  // 0.3
        {-8, engine::Color(1, 0, 0, 1)},         // 0.2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        Fresh();
        StoreMomentSecondsAgo(0);
        PlayerPrefs::SetInt("playerdrink", c.balance);
        MakeScene();
        Frames(10);
        EXPECT_EQ(bar->color, c.colour);
    }
}

TEST_F(HealthTest, DrinksGiveBackOnceAScene) {
    struct Case {
        const char* what;
        int balance;  // before the scene
        int drinks;
        float health;  // afterwards
        int stored;    // the balance afterwards
    };
    const Case cases[] = {
        {"a drink after a death", -1, 1, 1, 0},
        {"two deaths, one drink counts", -2, 2, 0.9f, -1},
        {"at full health the balance stays", 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        StoreMomentSecondsAgo(0);
        PlayerPrefs::SetInt("playerdrink", c.balance);
        MakeScene();
        Frames(5);
        for (int i = 0; i < c.drinks; ++i) Call(*health, "PlayerDrinkFunction");
        Frames(2);
        EXPECT_TRUE(hands->GetBool("Drink"));  // the animation plays whenever the first drink is taken
        EXPECT_FLOAT_EQ(health->Health(), c.health);
        EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), c.stored);
        NextScene();
        EXPECT_FLOAT_EQ(health->Health(), 1 - 0.1f * std::max(0, -c.stored));
    }
}

// The drink key reaches the drink through the drink button, so it drinks only while the
// button shows (while a drink is carried).
TEST_F(HealthTest, TheDrinkKeyDrinksThroughTheShownDrinkButtonOnly) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "button shown" : "button hidden");
        Fresh();
        StoreMomentSecondsAgo(0);
        PlayerPrefs::SetInt("playerdrink", -1);
        MakeScene();
        auto source = std::make_unique<testing_support::FrameInput>();
        testing_support::FrameInput* keys = source.get();
        auto* input = world->AddSystem(std::make_unique<engine::InputSystem>(std::move(source)));
        input->State().AddButton({"Drink", {engine::Key::Q}});
        world->AddSystem(std::make_unique<engine::UiSystem>(*world));
        GameObject* canvas = world->CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
        GameObject* button = testing_support::RectObject(*world, "DrinkButton", canvas, {1, 0}, {1, 0}, {-300, 100},
                                                         {150, 150});
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>()->onClick.bindings.push_back(
            {player, "PlayerHealthScript", "PlayerDrinkFunction", std::nullopt});
        button->AddComponent<engine::ButtonShortcut>()->button = "Drink";
        button->SetActive(shown);
        Frames(3);
        EXPECT_FLOAT_EQ(health->Health(), 0.9f);
        keys->next = [](engine::InputState& state) { state.SetKey(engine::Key::Q, true); };
        Frames(1);
        keys->next = [](engine::InputState& state) { state.SetKey(engine::Key::Q, false); };
        Frames(1);
        EXPECT_FLOAT_EQ(health->Health(), shown ? 1.0f : 0.9f);
        EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), shown ? 0 : -1);
    }
}

TEST_F(HealthTest, TheDrinkingHandsLowerDrinkAndPlayTheSound) {
    MakeScene();
    auto* drink = hands->GetGameObject().AddComponent<Drinkscript>();
    drink->DrinkAnim = hands;
    drink->DrinkSound = Source("DrinkSound");
    Frames(1);
    Call(*drink, "DrinkAnimationTrue");
    EXPECT_TRUE(hands->GetBool("Drink"));
    Call(*drink, "DrinkFunction");
    EXPECT_FALSE(hands->GetBool("Drink"));
    EXPECT_TRUE(drink->DrinkSound->IsPlaying());
}

TEST_F(HealthTest, AdvertBonusGrowsToOneAndScareDoorsTakeItBack) {
    StoreMomentSecondsAgo(0);
    PlayerPrefs::SetInt("playerdrink", -3);
    StoreBonus(0.995f);
    MakeScene();
    Frames(5);
    EXPECT_FLOAT_EQ(health->Health(), 1);  // 0.7 and the bonus, clamped
    PlayerPrefs::SetInt("playerdrink", -5);  // (as if two more deaths had been counted elsewhere)
    NextScene();
    EXPECT_FLOAT_EQ(health->Health(), 1);  // 0.5 + 0.995, clamped
    StoreBonus(0.2f);
    NextScene();
    EXPECT_FLOAT_EQ(health->Health(), 0.7f);
    health->IncreaseHealththroughAd();
    EXPECT_FLOAT_EQ(health->Health(), 0.71f);
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    EXPECT_FLOAT_EQ(SaveData::Instance.HealthIncreaseAd, 0.21f);  // saved

    StoreBonus(0.995f);
    health->IncreaseHealththroughAd();
    EXPECT_FLOAT_EQ(SaveData::Instance.HealthIncreaseAd, 1.005f);
    health->IncreaseHealththroughAd();  // at 1 or more, nothing
    EXPECT_FLOAT_EQ(SaveData::Instance.HealthIncreaseAd, 1.005f);
    EXPECT_LE(health->Health(), 1);

    StoreBonus(0);
    NextScene();  // 0.5
    health->DecreaseHealthFunction();
    health->DecreaseHealthFunction();
    EXPECT_FLOAT_EQ(health->Health(), 0.48f);
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    EXPECT_FLOAT_EQ(SaveData::Instance.HealthIncreaseAd, -0.02f);
    NextScene();
    EXPECT_FLOAT_EQ(health->Health(), 0.48f);
}

TEST_F(HealthTest, ACatchShowsTheCatchersCloseUpThenTheRetryScreen) {
    struct Case {
        const char* what;
        float hagwenAt, grandpaAt;  // metres north of the player; 0 for none
        bool hagwenShown, grandpaShown;
    };
    const Case cases[] = {
        {"Hagwen at the player", 1.2f, 0, true, false},
        {"GrandPa at the player", 0, 1.3f, false, true},
        {"both there, the nearer struck", 2.5f, 1.1f, false, true},
        {"a fixed trap, no enemy near", 20, 30, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        StoreMomentSecondsAgo(0);
        MakeScene();
        if (c.hagwenAt > 0) MakeEnemy("Hagwen", "Enemy", engine::Vec3(0, 0, c.hagwenAt));
        if (c.grandpaAt > 0) MakeEnemy("GrandPa", "Enemy1", engine::Vec3(0, 0, c.grandpaAt));
        Frames(2);
        Call(*health, "EnemyAttackHealthDecrease");
        EXPECT_TRUE(attackAudio->IsPlaying());
        EXPECT_TRUE(dieSound->IsPlaying());
        EXPECT_TRUE(diePanel->ActiveSelf());
        EXPECT_TRUE(health->Dead());
        EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), -1);
        EXPECT_EQ(PlayerHealthScript::HagwenBool, c.hagwenShown);
        EXPECT_EQ(PlayerHealthScript::GrandpaBool, c.grandpaShown);
        EXPECT_EQ(laugh->IsPlaying(), c.hagwenShown);  // laughcount 0: the first laugh
        EXPECT_EQ(grandpaLaugh->IsPlaying(), c.grandpaShown);
        Frames(1);
        EXPECT_FLOAT_EQ(health->Health(), 0.9f);
        EXPECT_EQ(hagwenCam->ActiveSelf(), c.hagwenShown);
        EXPECT_EQ(grandpaCam->ActiveSelf(), c.grandpaShown);
        // A second blow, a Die volume or a repeated trap while dying costs nothing more.
        health->EnemyAttackHealthDecrease();
        Enter(*MakeTagged("Pit", "Die"));
        EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), -1);

        Seconds(4.9f);
        EXPECT_TRUE(diePanel->ActiveSelf());
        EXPECT_FALSE(retryPanel->ActiveSelf());
        Seconds(0.2f);
        EXPECT_FALSE(diePanel->ActiveSelf());
        EXPECT_TRUE(retryPanel->ActiveSelf());
        EXPECT_FALSE(PlayerHealthScript::HagwenBool);
        EXPECT_FALSE(PlayerHealthScript::GrandpaBool);
        EXPECT_TRUE(controller->losses.empty());  // a death is not a lost level while health is left

        NextScene();  // the retry
        EXPECT_FLOAT_EQ(health->Health(), 0.9f);
        EXPECT_FALSE(health->Dead());
    }
}

// Where the close-up camera stands: at the model's "CloseUp" marker when it has one (it
// follows the head through the attack), else before its "Face", else before a head's height.
TEST_F(HealthTest, TheCloseUpStandsAtTheMarkerOrBeforeTheFace) {
    enum class Part { CloseUp, Face, None };
    for (Part part : {Part::CloseUp, Part::Face, Part::None}) {
        SCOPED_TRACE(static_cast<int>(part));
        Fresh();
        StoreMomentSecondsAgo(0);
        MakeScene();
        GameObject* hagwen = MakeEnemy("Hagwen", "Enemy", engine::Vec3(0, 0, 1.2f), part == Part::Face);
        // The tag on the model's root; the marker deep in its skeleton.
        GameObject* model = world->CreateObject("Model", &hagwen->GetTransform());
        model->SetTag("Enemy");
        GameObject* head = world->CreateObject("Head", &world->CreateObject("Neck", &model->GetTransform())->GetTransform());
        head->GetTransform().SetLocalPosition(engine::Vec3(0, 1.8f, 0));
        if (part == Part::CloseUp) {
            GameObject* marker = world->CreateObject("CloseUp", &head->GetTransform());
            marker->GetTransform().SetLocalPosition(engine::Vec3(0, 0.05f, 0.5f));
            marker->GetTransform().SetLocalRotation(engine::Math::Euler(5, 180, 0));
        }
        Frames(1);
        health->EnemyAttackHealthDecrease();
        // The head turns in the blow: the camera goes with it.
        head->GetTransform().SetLocalEulerAngles(engine::Vec3(0, 20, 0));
        Frames(1);
        const engine::Transform& cam = hagwenCam->GetTransform();
        if (part == Part::CloseUp) {
            const engine::Transform& marker = *head->GetTransform().Find("CloseUp");
            EXPECT_NEAR(engine::Math::Distance(cam.Position(), marker.Position()), 0, 1e-4f);
            EXPECT_GT(glm::dot(cam.Forward(), marker.Forward()), 0.9999f);
        } else {
            const engine::Vec3 face = part == Part::Face ? hagwen->GetTransform().Find("Head/Face")->Position()
                                                         : hagwen->GetTransform().Position() + engine::Vec3(0, 1.6f, 0);
            EXPECT_NEAR(engine::Math::Distance(cam.Position(), face), PlayerHealthScript::kCloseUpDistance, 1e-3f);
            EXPECT_LT(cam.Position().z, face.z);  // in front of her, on the player's side
            EXPECT_GT(glm::dot(cam.Forward(), engine::Math::Normalized(face - cam.Position())), 0.999f);
        }
    }
}

TEST_F(HealthTest, LaughsTakeTurnsByTheFramesCounted) {
    StoreMomentSecondsAgo(0);
    MakeScene();
    MakeEnemy("Hagwen", "Enemy", engine::Vec3(0, 0, 1));
    Frames(1);
    PlayerHealthScript::laughcount = 3;
    health->EnemyAttackHealthDecrease();
    EXPECT_TRUE(laugh1->IsPlaying());
    EXPECT_FALSE(laugh->IsPlaying());
    Frames(10);
    EXPECT_EQ(PlayerHealthScript::laughcount, 13);
    Seconds(5.1f);
    EXPECT_FALSE(laugh1->IsPlaying());  // the death screen's end stops it
    EXPECT_NEAR(PlayerHealthScript::laughcount, 3 + 300, 1);  // a frame counted while she had just caught him
}

TEST_F(HealthTest, ACatchLeftUnfinishedDoesNotCarryIntoTheNextScene) {
    StoreMomentSecondsAgo(0);
    MakeScene();
    MakeEnemy("Hagwen", "Enemy", engine::Vec3(0, 0, 1));
    Frames(1);
    health->EnemyAttackHealthDecrease();
    Frames(30);  // the failure dialog's retry pressed during the death screen
    NextScene();
    EXPECT_FALSE(PlayerHealthScript::HagwenBool);
    EXPECT_FALSE(hagwenCam->ActiveSelf());
}

TEST_F(HealthTest, ADieVolumeKillsAndFreezesTheFirstEnemyOutsidePractice) {
    struct Case {
        const char* mode;
        bool frozen;
    };
    const Case cases[] = {{"Practice", false}, {"Easy", true}, {"Normal", true}, {"Hard", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Fresh();
        StoreMomentSecondsAgo(0);
        SaveData::Instance.Modes = c.mode;
        SaveLoad::SaveProgress();
        MakeScene();
        auto* first = MakeEnemy("Hagwen", "Enemy", engine::Vec3(0, 0, 30))->GetComponent<EnemyScript>();
        auto* second = MakeEnemy("GrandPa", "Enemy1", engine::Vec3(0, 0, 40))->GetComponent<EnemyScript>();
        GameObject* pit = MakeTagged("Pit", "Die");
        Frames(1);
        Enter(*pit);
        EXPECT_EQ(first->StandCheck, c.frozen);
        EXPECT_EQ(first->StandTimeDelayCheck, !c.frozen);
        EXPECT_FALSE(second->StandCheck);  // only the first one found
        EXPECT_TRUE(diePanel->ActiveSelf());
        EXPECT_TRUE(dieSound->IsPlaying());
        EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), -1);
        EXPECT_FALSE(PlayerHealthScript::HagwenBool);  // no one caught him
        EXPECT_NE(world->Find("Pit"), nullptr);        // the pit stays
        Seconds(5.1f);
        EXPECT_TRUE(retryPanel->ActiveSelf());
        EXPECT_FALSE(diePanel->ActiveSelf());
    }
}

TEST_F(HealthTest, ATrapHurtFlashesRedAndFadesInAboutEightFrames) {
    StoreMomentSecondsAgo(0);
    MakeScene();
    Frames(2);
    GameObject* trap = MakeTagged("Trap", "TrapHurt");
    Enter(*trap);
    EXPECT_EQ(world->Find("Trap"), nullptr);  // taken away at once
    EXPECT_TRUE(diePanel->ActiveSelf());
    EXPECT_TRUE(dieSound->IsPlaying());
    EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), -1);
    const auto* image = diePanel->GetComponent<engine::Image>();
    std::vector<float> alphas;
    while (diePanel->ActiveSelf() && alphas.size() < 20) {
        alphas.push_back(image->color.a);
        Frames(1);
    }
    ASSERT_GE(alphas.size(), 7u);
    ASSERT_LE(alphas.size(), 8u);
    EXPECT_FLOAT_EQ(alphas[0], 0.7f);
    for (std::size_t i = 1; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], alphas[i - 1] - 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(image->color.a, 0.7f);  // ready for the next one
    EXPECT_FLOAT_EQ(image->color.r, 0.6f);  // the colour otherwise as it was
    EXPECT_FALSE(health->Dead());
    EXPECT_FALSE(retryPanel->ActiveSelf());
    Seconds(6);
    EXPECT_FALSE(retryPanel->ActiveSelf());  // a hurt does not end the run
    EXPECT_FLOAT_EQ(health->Health(), 0.9f);
}

TEST_F(HealthTest, TwoTrapsInQuickSuccessionCostTwoSteps) {
    StoreMomentSecondsAgo(0);
    MakeScene();
    Frames(2);
    Enter(*MakeTagged("Trap1", "TrapHurt"));
    Frames(2);
    Enter(*MakeTagged("Trap2", "TrapHurt"));
    EXPECT_EQ(world->Find("Trap1"), nullptr);
    EXPECT_EQ(world->Find("Trap2"), nullptr);
    Frames(20);
    EXPECT_FALSE(diePanel->ActiveSelf());
    EXPECT_FLOAT_EQ(diePanel->GetComponent<engine::Image>()->color.a, 0.7f);
    EXPECT_FLOAT_EQ(health->Health(), 0.8f);
    EXPECT_EQ(PlayerPrefs::GetInt("playerdrink"), -2);
    NextScene();
    EXPECT_FLOAT_EQ(health->Health(), 0.8f);
}

TEST_F(HealthTest, ObjectDownScriptLetsTheBodyFall) {
    MakeScene();
    auto* body = world->CreateObject("Shelf")->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    health->ObjectDownScript(*body);
    EXPECT_FALSE(body->isKinematic);
}

// The lives timer moves the clock's moment to the present in every frame while the lives
// are full, and a new run moves it when it starts: health counts the days away whichever
// of them comes first in the scene.
TEST_F(HealthTest, DaysAreReadBeforeAnythingInTheSameStartMovesTheMoment) {
    struct Case {
        const char* what;
        std::vector<Part> parts;
    };
    const Case cases[] = {
        {"health, then the lives timer", {Part::Health, Part::LivesTimer}},
        {"the lives timer, then health", {Part::LivesTimer, Part::Health}},
        {"a new run's restamp, then health", {Part::Restamper, Part::Health}},
        {"health, then a new run's restamp", {Part::Health, Part::Restamper}},
        {"all three, health last", {Part::LivesTimer, Part::Restamper, Part::Health}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        StoreMomentSecondsAgo(3 * Day + 60);
        MakeScene(c.parts);
        Frames(5);
        EXPECT_FLOAT_EQ(health->Health(), 0.7f);
        EXPECT_EQ(daysText->text, "Days : 03");
        // The moment has been moved to the present all the same.
        EXPECT_LT(Counnter::instance->checkdate(), 1.0f);
    }
}

}  // namespace
