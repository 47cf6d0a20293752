#pragma once
// A trap that lies about only for a while: at its start it schedules its own object's
// removal a whole number of seconds later, drawn from the game's one seeded source.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

class DestroyTrap : public engine::Component {
public:
    static constexpr int ShortestSeconds = 20;
    static constexpr int LongestSecondsExcluded = 300;

    void Start() override;

    // The delay drawn at start, in seconds; 0 before.
    int Seconds() const { return seconds_; }

    static void Reflect(engine::TypeBuilder<DestroyTrap>&) {}

private:
    int seconds_ = 0;
};
