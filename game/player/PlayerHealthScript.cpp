#include "game/player/PlayerHealthScript.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/enemies/EnemyScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

using engine::GameObject;
using engine::PlayerPrefs;
namespace Log = engine::Log;

namespace {

constexpr const char* kBalanceKey = "playerdrink";

void SetActive(const engine::Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

void Play(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.Get()) s->Play();
}

void Stop(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.Get()) s->Stop();
}

// The object called `name` in `root`'s hierarchy, `root` included.
engine::Transform* FindNamed(engine::Transform& root, std::string_view name) {
    if (root.GetGameObject().Name() == name) return &root;
    for (engine::Transform* child : root.Children())
        if (engine::Transform* found = FindNamed(*child, name)) return found;
    return nullptr;
}

// The part of the enemy called `name`: under the tagged object, or under its ancestors that
// carry the same tag (the tag may sit on a part of the character's model).
engine::Transform* FindPart(GameObject& enemy, std::string_view name) {
    for (engine::Transform* t = &enemy.GetTransform(); t; t = t->Parent()) {
        if (engine::Transform* part = FindNamed(*t, name)) return part;
        engine::Transform* up = t->Parent();
        if (!up || up->GetGameObject().Tag() != enemy.Tag()) break;
    }
    return nullptr;
}

// The steps are tenths and hundredths; kept in whole thousandths so that sums of them land
// where they read (five steps of 0.1 in floats leave 0.4999999, which would show yellow).
float Thousandths(float value) { return std::round(value * 1000.0f) / 1000.0f; }

}  // namespace

Counnter* PlayerHealthScript::Clock() const {
    // The last clock to wake, or the scene's own one when this wakes before it does.
    Counnter* clock = Counnter::instance.Get();
    if (!clock) clock = GetWorld().FindObjectOfType<Counnter>();
    if (!clock && !reportedNoClock_) {
        Log::Error("PlayerHealthScript: Counnter does not exist !");
        reportedNoClock_ = true;
    }
    return clock;
}

std::optional<double> PlayerHealthScript::SecondsAway() const {
    Counnter* clock = Clock();
    if (!clock) return std::nullopt;
    // No moment stored yet (a data folder that never began a run): no time has been
    // counted, rather than the clock's two thousand years, which would empty the bar.
    if (!PlayerPrefs::HasKey(clock->savelocation)) return 0.0;
    return clock->checkdate();
}

void PlayerHealthScript::Awake() { awayAtWake_ = SecondsAway(); }

void PlayerHealthScript::Start() {
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    HealthIncreaseADCheck = true;
    SetHealth(1);
    // A new scene: no catch is under way, whatever the last scene was left in.
    HagwenBool = false;
    GrandpaBool = false;
    dead_ = false;
    lost_ = false;
    catcher_ = nullptr;
    DrinkCheck = 0;
    previousValue = 1;

    const double away = awayAtWake_ ? *awayAtWake_ : SecondsAway().value_or(0.0);
    // A stored moment ahead of now (the clock was turned back) counts as no time away;
    // negative time would also skip every frame's drain, bonus and loss test below.
    timeCount = std::max(0.0, away);
    playerdrink = PlayerPrefs::GetInt(kBalanceKey, 0);
}

void PlayerHealthScript::Update() {
    if (engine::Text* text = SecondValue.Get()) {
        if (Counnter* clock = Clock()) text->text = fmt::format("{}", clock->checkdate());
    }
    playerdrink = PlayerPrefs::GetInt(kBalanceKey, 0);
    timeCount += Time().deltaTime;
    if (timeCount > 0) {
        days = std::floor(timeCount / 86400.0);
        DailyStep();
        ShowClock();
    }
    ShowBarColour();
    ShowCloseUps();
}

void PlayerHealthScript::DailyStep() {
    const double due = days - static_cast<double>(playerdrink);  // steps owed: previousValue up to here
    if (due >= previousValue) {
        if (health_ <= 0) {
            // Every further step would leave the bar at 0: pass them all at once, so that a
            // backlog of years does not hold back the loss for hours of frames.
            previousValue = static_cast<int>(std::min(due + 1, static_cast<double>(INT_MAX)));
        } else {
            SetHealth(health_ - kStep);
            ++previousValue;
        }
    } else if (HealthIncreaseADCheck) {
        SetHealth(health_ + SaveData::Instance.HealthIncreaseAd);
        HealthIncreaseADCheck = false;
    } else if (health_ <= 0 && !lost_) {
        // Once: the session ignores a second loss, and asking every frame filled the log.
        lost_ = true;
        GameManager::Instance().GameLoose(0);
    }
}

void PlayerHealthScript::ShowClock() {
    const double whole = std::floor(timeCount);
    const long long s = static_cast<long long>(std::fmod(whole, 60.0));
    long long m = static_cast<long long>(std::floor(timeCount / 60));
    long long h = m / 60;
    const long long d = static_cast<long long>(days);
    if (h > 0) m -= h * 60;
    if (d > 0) h -= d * 24;
    if (engine::Text* text = timerText.Get()) text->text = fmt::format("Time : {:02}:{:02}:{:02}", h, m, s);
    if (engine::Text* text = DaysText.Get()) text->text = fmt::format("Days : {:02}", d);
}

void PlayerHealthScript::ShowBarColour() {
    engine::Image* bar = HealthBarImage.Get();
    if (!bar) return;
    if (health_ >= 0.5f) bar->color = engine::Color(0, 1, 0, bar->color.a);
    else if (health_ >= 0.3f) bar->color = engine::Color(1, 0.92f, 0.016f, bar->color.a);
    else bar->color = engine::Color(1, 0, 0, bar->color.a);
}

void PlayerHealthScript::ShowCloseUps() {
    if (GrandpaBool) {
        SetActive(grandpacam, true);
        FrameCloseUp(grandpacam.Get(), catcher_.Get());
    }
    if (HagwenBool) {
        ++laughcount;
        SetActive(hagwencam, true);
        FrameCloseUp(hagwencam.Get(), catcher_.Get());
    }
}

void PlayerHealthScript::FrameCloseUp(GameObject* camera, GameObject* enemy) {
    if (!camera || !enemy) return;
    engine::Transform& lens = camera->GetTransform();
    // The characters' models carry a "CloseUp" on the head, looking into the face through
    // every clip: the camera stands there.
    if (engine::Transform* marker = FindPart(*enemy, "CloseUp")) {
        lens.SetPositionAndRotation(marker->Position(), marker->Rotation());
        return;
    }
    // Otherwise before the "Face", or a head's height over the body's origin, looking back.
    const engine::Transform& body = enemy->GetTransform();
    engine::Vec3 face = body.Position() + engine::Vec3(0, kFaceHeight, 0);
    engine::Vec3 forward = body.Forward();
    if (engine::Transform* named = FindPart(*enemy, "Face")) {
        face = named->Position();
        forward = named->Forward();
    }
    forward.y = 0;
    forward = engine::Math::Normalized(forward);
    if (forward == engine::Vec3(0)) forward = engine::Math::Forward;
    const engine::Vec3 eye = face + forward * kCloseUpDistance;
    lens.SetPositionAndRotation(eye, engine::Math::LookRotation(face - eye));
}

GameObject* PlayerHealthScript::Catcher(std::string_view tag) const {
    const engine::Vec3 at = GetTransform().Position();
    GameObject* nearest = nullptr;
    float best = kCatchReach;
    for (GameObject* enemy : GetWorld().FindGameObjectsWithTag(tag)) {
        const float distance = engine::Math::Distance(enemy->GetTransform().Position(), at);
        if (distance <= best) {
            best = distance;
            nearest = enemy;
        }
    }
    return nearest;
}

void PlayerHealthScript::EnemyAttackHealthDecrease() {
    // A dead player is not caught again (a second enemy, a trap entered twice): one death,
    // one step off the balance.
    if (dead_) return;
    Play(AttackAudio);
    // Whoever stands at the player caught him; a fixed trap has no face to show.
    GameObject* hagwen = Catcher("Enemy");
    GameObject* grandpa = Catcher("Enemy1");
    const engine::Vec3 at = GetTransform().Position();
    if (hagwen && grandpa) {
        // Both at hand: the nearer one struck.
        if (engine::Math::Distance(hagwen->GetTransform().Position(), at) <=
            engine::Math::Distance(grandpa->GetTransform().Position(), at))
            grandpa = nullptr;
        else
            hagwen = nullptr;
    }
    if (grandpa) {
        GrandpaBool = true;
        catcher_ = grandpa;
        Log::Info("hello1");
        Play(GrandPalaughsound);
    }
    if (hagwen) {
        HagwenBool = true;
        catcher_ = hagwen;
        Play(laughcount % 2 != 0 ? Hagwenlaoughsound1 : Hagwenlaoughsound);
        Log::Info("2");
    }
    Die();
}

void PlayerHealthScript::Die() {
    dead_ = true;
    Play(DieSound);
    SetActive(DiePanel, true);
    LowerBalance();
    StartCoroutine(DieTimeDelay());
}

void PlayerHealthScript::LowerBalance() {
    playerdrink -= 1;
    PlayerPrefs::SetInt(kBalanceKey, playerdrink);
}

void PlayerHealthScript::OnTriggerEnter(engine::Collider& other) {
    GameObject& object = other.GetGameObject();
    if (object.CompareTag("Die") && !dead_) {
        if (SaveData::Instance.Modes != "Practice") {
            if (auto* enemy = GetWorld().FindObjectOfType<EnemyScript>()) {
                enemy->StandCheck = true;
                enemy->StandTimeDelayCheck = false;
            }
        }
        Die();
    }
    if (object.CompareTag("TrapHurt")) {
        GetWorld().Destroy(&object);
        SetActive(DiePanel, true);
        Play(DieSound);
        LowerBalance();
        StartCoroutine(TrapHurtTimeDelay());
    }
}

engine::Routine PlayerHealthScript::DieTimeDelay() {
    co_await engine::WaitForSeconds(kDeathScreenSeconds);
    SetActive(DiePanel, false);
    Stop(Hagwenlaoughsound1);
    SetActive(RetryPanel, true);
    HagwenBool = false;
    GrandpaBool = false;
}

engine::Routine PlayerHealthScript::TrapHurtTimeDelay() {
    GameObject* panel = DiePanel.Get();
    engine::Image* image = panel ? panel->GetComponent<engine::Image>() : nullptr;
    if (image) {
        while (image->color.a >= 0) {
            co_await engine::NextFrame();
            // The panel or its image may have gone while this waited.
            panel = DiePanel.Get();
            image = panel ? panel->GetComponent<engine::Image>() : nullptr;
            if (!image) co_return;
            image->color.a -= 0.1f;
        }
        image->color.a = kFlashAlpha;
    }
    SetActive(DiePanel, false);
    Stop(Hagwenlaoughsound1);
}

void PlayerHealthScript::PlayerDrinkFunction() {
    if (DrinkCheck > 0) return;
    if (engine::Animator* anim = DrinkAnim.Get()) anim->SetBool("Drink", true);
    if (health_ < 1) {
        SetHealth(health_ + kStep);
        playerdrink += 1;
        PlayerPrefs::SetInt(kBalanceKey, playerdrink);
    }
    DrinkCheck += 1;
}

void PlayerHealthScript::IncreaseHealththroughAd() {
    SaveData& save = SaveData::Instance;
    if (save.HealthIncreaseAd >= 1) return;
    save.HealthIncreaseAd += kAdStep;
    SaveLoad::SaveProgress();
    SetHealth(health_ + kAdStep);
}

void PlayerHealthScript::DecreaseHealthFunction() {
    SaveData::Instance.HealthIncreaseAd -= kAdStep;
    SaveLoad::SaveProgress();
    SetHealth(health_ - kAdStep);
}

void PlayerHealthScript::HealthUpdateTextFunction() { SetHealth(health_ + SaveData::Instance.HealthIncreaseAd); }

void PlayerHealthScript::ObjectDownScript(engine::Rigidbody& body) { body.isKinematic = false; }

void PlayerHealthScript::SetHealth(float value) {
    health_ = Thousandths(std::clamp(value, 0.0f, 1.0f));
    if (engine::Image* bar = HealthBarImage.Get()) bar->SetFillAmount(health_);
}

void PlayerHealthScript::Reflect(engine::TypeBuilder<PlayerHealthScript>& t) {
    t.Field("HealthBarImage", &PlayerHealthScript::HealthBarImage)
        .Field("timerText", &PlayerHealthScript::timerText)
        .Field("DaysText", &PlayerHealthScript::DaysText)
        .Field("SecondValue", &PlayerHealthScript::SecondValue)
        .Field("DiePanel", &PlayerHealthScript::DiePanel)
        .Field("RetryPanel", &PlayerHealthScript::RetryPanel)
        .Field("DieSound", &PlayerHealthScript::DieSound)
        .Field("Hagwenlaoughsound", &PlayerHealthScript::Hagwenlaoughsound)
        .Field("Hagwenlaoughsound1", &PlayerHealthScript::Hagwenlaoughsound1)
        .Field("GrandPalaughsound", &PlayerHealthScript::GrandPalaughsound)
        .Field("AttackAudio", &PlayerHealthScript::AttackAudio)
        .Field("TempGameObject", &PlayerHealthScript::TempGameObject)
        .Field("DrinkAnim", &PlayerHealthScript::DrinkAnim)
        .Field("hagwencam", &PlayerHealthScript::hagwencam)
        .Field("grandpacam", &PlayerHealthScript::grandpacam)
        // Working state, written to dumps so that a run can be checked; start sets it anew.
        .Field("health", &PlayerHealthScript::health_)
        .Field("timeCount", &PlayerHealthScript::timeCount)
        .Field("days", &PlayerHealthScript::days)
        .Field("previousValue", &PlayerHealthScript::previousValue)
        .Field("playerdrink", &PlayerHealthScript::playerdrink)
        .Field("DrinkCheck", &PlayerHealthScript::DrinkCheck)
        .Field("HealthIncreaseADCheck", &PlayerHealthScript::HealthIncreaseADCheck)
        .Field("dead", &PlayerHealthScript::dead_);
    // The clock it counts the days by.
    t.Finds(engine::Lookup::Of<Counnter>());
    t.Operation("EnemyAttackHealthDecrease", &PlayerHealthScript::EnemyAttackHealthDecrease)
        .Operation("PlayerDrinkFunction", &PlayerHealthScript::PlayerDrinkFunction)
        .Operation("IncreaseHealththroughAd", &PlayerHealthScript::IncreaseHealththroughAd)
        .Operation("DecreaseHealthFunction", &PlayerHealthScript::DecreaseHealthFunction)
        .Operation("HealthUpdateTextFunction", &PlayerHealthScript::HealthUpdateTextFunction);
}
