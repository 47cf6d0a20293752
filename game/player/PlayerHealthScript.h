#pragma once
// The player's health, on the player's body: the bar on the HUD (its fill amount is the
// health, 0..1), the clock texts, deaths, trap hurts, drinks, the advert bonus and the
// jump-scare close-ups of the enemy that caught the player. It also keeps the object that
// made the last noise, for the enemies.
//
// Health is 1 when the scene starts and then settles, one step a frame, to what is
// persisted: 0.1 less for every full day since the elapsed-time clock's stored moment,
// 0.1 less for every death or trap hurt and 0.1 more for every drink (the balance kept
// under the preference "playerdrink"), plus the advert bonus of the save record once.
// Health 0 loses the level.
//
// The clock's elapsed time is read when the component wakes, which for a scene's objects
// is before any component of that scene starts: the lives timer (and a new run) move the
// clock's moment to the present, and whichever of them starts first, the days counted
// here are the days the player was away.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"
#include "game/frontend/Counnter.h"

#include <optional>

namespace engine {
class Rigidbody;
}

class PlayerHealthScript : public engine::Component {
public:
    engine::Ref<engine::Image> HealthBarImage;  // its fill amount is the health
    engine::Ref<engine::Text> timerText;        // hours, minutes, seconds within the day
    engine::Ref<engine::Text> DaysText;         // whole days
    engine::Ref<engine::Text> SecondValue;      // the clock's raw elapsed seconds
    engine::Ref<engine::GameObject> DiePanel;   // the death screen, also a trap hurt's red flash
    engine::Ref<engine::GameObject> RetryPanel;  // the retry screen (the level controller's buttons)
    engine::Ref<engine::AudioSource> DieSound;
    engine::Ref<engine::AudioSource> Hagwenlaoughsound;
    engine::Ref<engine::AudioSource> Hagwenlaoughsound1;
    engine::Ref<engine::AudioSource> GrandPalaughsound;
    engine::Ref<engine::AudioSource> AttackAudio;  // the blow
    engine::Ref<engine::GameObject> TempGameObject;  // the last noise's source; empty at start
    engine::Ref<engine::Animator> DrinkAnim;         // the drinking hands, boolean "Drink"
    engine::Ref<engine::GameObject> hagwencam;       // close-up cameras, framed on the catcher's face
    engine::Ref<engine::GameObject> grandpacam;

    // Process-wide: frames counted while HagwenBool is set (its parity picks the laugh),
    // and who has just caught the player.
    static inline int laughcount = 0;
    static inline bool GrandpaBool = false;
    static inline bool HagwenBool = false;

    // Health changes by these steps; the death screen shows this long (seconds).
    static constexpr float kStep = 0.1f;
    static constexpr float kAdStep = 0.01f;
    static constexpr float kDeathScreenSeconds = 5;
    // An enemy this near the player (metres) when he is caught is the one that caught him.
    static constexpr float kCatchReach = 4;
    // The close-up of an enemy without a "CloseUp" marker: its "Face", or a face this high
    // over its origin (metres), seen from this far in front of it.
    static constexpr float kFaceHeight = 1.6f;
    static constexpr float kCloseUpDistance = 0.55f;
    // The red flash starts again from this opacity.
    static constexpr float kFlashAlpha = 0.7f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // The player is caught: by an enemy's blow (the enemy's attack hook) or a fixed trap.
    void EnemyAttackHealthDecrease();
    // A drink: the first of the scene gives 0.1 back, now and in later scenes.
    void PlayerDrinkFunction();
    // A rewarded advert's reward: 0.01 more, kept in the save record, up to 1 in all.
    void IncreaseHealththroughAd();
    // A scare door's fright: 0.01 less, kept in the save record.
    void DecreaseHealthFunction();
    // Adds the save record's advert bonus to the health.
    void HealthUpdateTextFunction();
    // Lets `body` fall (no longer kinematic).
    void ObjectDownScript(engine::Rigidbody& body);

    float Health() const { return health_; }
    // True from a death until the scene is left: the death screen, then the retry screen.
    bool Dead() const { return dead_; }

    static void Reflect(engine::TypeBuilder<PlayerHealthScript>& t);

private:
    void SetHealth(float value);
    void DailyStep();
    void ShowClock();
    void ShowBarColour();
    void ShowCloseUps();
    void FrameCloseUp(engine::GameObject* camera, engine::GameObject* enemy);
    // A death: the death screen, the sound, the balance one lower, the retry screen later.
    void Die();
    void LowerBalance();
    engine::GameObject* Catcher(std::string_view tag) const;
    Counnter* Clock() const;
    std::optional<double> SecondsAway() const;
    engine::Routine DieTimeDelay();
    engine::Routine TrapHurtTimeDelay();

    float health_ = 1;
    double timeCount = 0;  // seconds since the clock's moment at wake, plus frame time since
    double days = 0;       // whole days in timeCount
    int previousValue = 1;  // next day count at which the daily drain takes a step
    int playerdrink = 0;    // the balance, mirror of the preference "playerdrink"
    int DrinkCheck = 0;     // drinks taken in this scene
    bool HealthIncreaseADCheck = true;
    bool dead_ = false;
    bool lost_ = false;  // the loss has been reported
    std::optional<double> awayAtWake_;  // the clock's elapsed seconds when the component woke
    engine::Ref<engine::GameObject> catcher_;  // the enemy whose face the close-up shows
    mutable bool reportedNoClock_ = false;
};
