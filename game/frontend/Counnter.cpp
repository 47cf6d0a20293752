/*
 * Measures time away by storing a date as text in the preferences and subtracting it from the
 * present on request. Encode and Decode are the two halves of that format, and checkdate only
 * rewrites the stored date when it cannot be read, so repeated calls keep measuring from the same
 * moment.
 */
#include "game/frontend/Counnter.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include <charconv>

engine::Ref<Counnter> Counnter::instance;

void Counnter::Awake() { instance = this; }

void Counnter::Start() {
    // Claimed again after Awake, so the last component to start wins whatever order they woke in.
    instance = this;
    savelocation = "lastsavedate1";
}

void Counnter::savedate() { engine::PlayerPrefs::SetString(savelocation, Encode(engine::DateTime::Now())); }

float Counnter::checkdate() {
    currentdate = engine::DateTime::Now();
    const std::string text = engine::PlayerPrefs::GetString(savelocation, "1");
    const auto stored = Decode(text);
    if (!stored) {
        engine::Log::Warning("Counnter: the date under \"{}\" cannot be read (\"{}\"); counting from now", savelocation,
                             text);
        // Replacing the unreadable text lets the next call measure from this moment instead of
        // warning again.
        engine::PlayerPrefs::SetString(savelocation, Encode(currentdate));
        differance = 0;
        return 0;
    }
    differance = engine::ElapsedTicks(*stored, currentdate);
    return static_cast<float>(static_cast<double>(differance) / static_cast<double>(engine::TicksPerSecond));
}

std::optional<engine::DateTime> Counnter::Decode(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars takes a minus but not a plus.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12x" stops early and is refused, as are empty text
    // and values beyond 64 bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return engine::DateTime::FromBinary(value);
}

std::string Counnter::Encode(const engine::DateTime& moment) { return std::to_string(moment.ToBinary()); }
