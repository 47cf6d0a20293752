#pragma once
// Lives from 0 to 5, kept in the preference store and refilled over real time: one life
// every 10 minutes, all of them after 50 minutes away. Shows the time to the next life
// as minutes and seconds; with full lives it shows 00:00 and keeps moving the clock's
// stored moment to the present.
//
// Time comes from Counnter::instance (seconds since its stored moment); every step the
// timer takes (a counted minute, a life granted) moves that moment to now. A long
// absence is worked off one step per frame. A moment that lies ahead (the clock was turned
// back) counts as no time away and is moved to now.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphics.h"
#include "game/frontend/Counnter.h"

#include <string>

class LifeTimerCounter : public engine::Component {
public:
    float timer = 0;                      // seconds since the clock's stored moment, plus frame time
    engine::Ref<engine::Text> life_timer;  // shows the countdown

    // Process-wide, mirrors of the preference keys "lives" and "mint"; sec is not stored.
    static inline int lives = 5;
    static inline int mint = 10;
    static inline int sec = 0;

    void Start() override;
    void Update() override;

    // Whole seconds of a timer value, fraction dropped; values beyond the int range
    // stop at its ends (a missing clock moment means decades away).
    static int WholeSeconds(float seconds);

    static void Reflect(engine::TypeBuilder<LifeTimerCounter>& t) {
        t.Field("timer", &LifeTimerCounter::timer).Field("life_timer", &LifeTimerCounter::life_timer);
        t.Finds(engine::Lookup::Of<Counnter>());  // the clock it counts the time away by
    }

private:
    Counnter* FindCounnter();
    void Show(const std::string& text);

    int score = 0;  // timer in whole seconds
    bool reportedNoClock_ = false;
    bool reportedNoText_ = false;
};
