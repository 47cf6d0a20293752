#include "game/player/LifeTimerCounter.h"

#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/frontend/Counnter.h"

#include <algorithm>
#include <climits>
#include <cmath>

using engine::PlayerPrefs;

int LifeTimerCounter::WholeSeconds(float seconds) {
    if (std::isnan(seconds)) return 0;
    if (seconds >= 2147483648.0f) return INT_MAX;
    if (seconds <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(seconds);
}

Counnter* LifeTimerCounter::FindCounnter() {
    Counnter* clock = Counnter::instance.Get();
    if (!clock && !reportedNoClock_) {
        engine::Log::Error("LifeTimerCounter: Counnter does not exist !");
        reportedNoClock_ = true;
    }
    return clock;
}

void LifeTimerCounter::Show(const std::string& text) {
    if (engine::Text* shown = life_timer.Get()) {
        shown->text = text;
    } else if (!reportedNoText_) {
        engine::Log::Error("LifeTimerCounter: life_timer is not assigned in the inspector !");
        reportedNoText_ = true;
    }
}

void LifeTimerCounter::Start() {
    lives = 5;
    if (Counnter* clock = FindCounnter()) timer = clock->checkdate();
    mint = PlayerPrefs::GetInt("mint", mint);
    // The countdown only ever holds 0..10 minutes; a damaged value outside that would
    // never count down to a life (or overflow), so it is brought back and written back.
    if (mint < 0 || mint > 10) {
        mint = std::clamp(mint, 0, 10);
        PlayerPrefs::SetInt("mint", mint);
    }
}

void LifeTimerCounter::Update() {
    Counnter* clock = FindCounnter();
    if (!clock) return;
    const float dt = Time().deltaTime;

    timer += dt;
    score = WholeSeconds(timer);

    lives = PlayerPrefs::GetInt("lives", lives);
    if (lives <= 0) {
        lives = 0;
        PlayerPrefs::SetInt("lives", lives);
    } else if (lives > 5) {
        lives = 5;
        PlayerPrefs::SetInt("lives", lives);
    }

    if (lives == 5) {
        mint = 0;
        sec = 0;
        clock->savedate();
        timer = 0;
        score = 0;
        timer = clock->checkdate();
        Show("0" + std::to_string(mint) + ":" + std::to_string(sec) + "0");
        return;
    }

    // One step per frame.
    if (score >= 3000) {
        lives = 5;
        PlayerPrefs::SetInt("lives", lives);
        mint = 0;
        PlayerPrefs::SetInt("mint", mint);
        sec = 0;
        clock->savedate();
        timer = 0;
        score = 0;
        timer = clock->checkdate();
    } else if (score >= 600) {
        lives += 1;
        PlayerPrefs::SetInt("lives", lives);
        clock->savedate();
        timer -= 600;
        score = WholeSeconds(timer);
        timer += clock->checkdate();
    } else if (score >= 60) {
        if (mint == 0) {
            lives += 1;
            PlayerPrefs::SetInt("lives", lives);
            mint = 10;
        }
        mint -= 1;
        PlayerPrefs::SetInt("mint", mint);
        clock->savedate();
        timer -= 60;
        score = WholeSeconds(timer);
        timer += clock->checkdate() + dt;
    } else if (score >= 0) {
        sec = 59 - score;
    } else {
        // The stored moment lies ahead: the clock was turned back. No time away counts
        // (no life given or taken); the present becomes the moment and the minute runs
        // again from its start, so the countdown moves instead of waiting for the clock
        // to catch up.
        clock->savedate();
        timer = clock->checkdate();
        score = WholeSeconds(timer);
        sec = 59 - std::max(score, 0);
    }
    Show("0" + std::to_string(mint) + (sec <= 9 ? ":0" : ":") + std::to_string(sec));
}
