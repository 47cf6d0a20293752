#pragma once
// What an enemy says, from where she stands: now and then a line while she patrols (a laugh,
// humming), and the moment she starts a chase a growl with the chase sting. Everything goes
// through her own placed source, so it falls off with distance and is muffled by walls.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

#include <vector>

class EnemyScript;

class EnemyVoice : public engine::Component {
public:
    engine::Ref<EnemyScript> enemy;
    engine::Ref<engine::AudioSource> voice;
    std::vector<engine::ClipRef> idleLines;  // one at random after each quiet spell on patrol
    engine::ClipRef spottedLine;             // as a chase begins
    engine::ClipRef chaseSting;              // with it
    float quietMin = 10, quietMax = 25;      // seconds between lines on patrol

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<EnemyVoice>& t) {
        t.Field("enemy", &EnemyVoice::enemy)
            .Field("voice", &EnemyVoice::voice)
            .Field("idleLines", &EnemyVoice::idleLines)
            .Field("spottedLine", &EnemyVoice::spottedLine)
            .Field("chaseSting", &EnemyVoice::chaseSting)
            .Field("quietMin", &EnemyVoice::quietMin)
            .Field("quietMax", &EnemyVoice::quietMax);
    }

private:
    void Say(const engine::ClipRef& clip);
    void DrawQuiet();

    bool chasing_ = false;
    float quietLeft_ = 0;
};
