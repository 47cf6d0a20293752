#include "game/enemies/EnemyVoice.h"

#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "game/enemies/EnemyScript.h"

#include <algorithm>

void EnemyVoice::Start() { DrawQuiet(); }

void EnemyVoice::DrawQuiet() {
    const float low = std::max(0.0f, std::min(quietMin, quietMax));
    quietLeft_ = engine::Random::Range(low, std::max(low, quietMax));
}

void EnemyVoice::Say(const engine::ClipRef& clip) {
    engine::AudioSource* source = voice.Get();
    // One-shots, so the sting and a line may overlap.
    if (source && clip && source->IsActiveAndEnabled()) source->PlayOneShot(clip);
}

void EnemyVoice::Update() {
    const EnemyScript* she = enemy.Get();
    if (!she) return;
    const bool chasing = she->FollowPlayerCheck && !she->StandCheck;
    if (chasing && !chasing_) {
        Say(spottedLine);
        Say(chaseSting);
    }
    if (chasing_ && !chasing) DrawQuiet();  // a fresh quiet spell once the chase is over
    chasing_ = chasing;
    if (chasing || she->StandCheck) return;  // a frozen enemy says nothing
    quietLeft_ -= Time().deltaTime;
    if (quietLeft_ > 0) return;
    if (!idleLines.empty())
        Say(idleLines[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(idleLines.size())))]);
    DrawQuiet();
}
