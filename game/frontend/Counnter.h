#pragma once
// Elapsed wall-clock time since a moment kept in the preference store, across restarts.
// Health and the lives timer measure time spent away with it; every new run moves the
// moment to the present.
//
// The moment is stored under `savelocation` as the decimal text of the platform's
// 64-bit binary date-time (engine/platform/DateTime.h): local now, kept as UTC ticks
// with the local marker bit, so the text is negative. The default "1" of a missing key
// is read as one tick after year 1.
#include "engine/core/Component.h"
#include "engine/platform/DateTime.h"
#include "engine/scene/Reflect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Counnter : public engine::Component {
public:
    std::string savelocation = "lastsavedate1";
    engine::DateTime currentdate;     // the moment of the last checkdate
    std::int64_t differance = 0;      // ticks from the stored moment to currentdate, last checkdate

    // The last one to start (or to wake, so that components starting before it in the
    // same frame find it); null once it is destroyed.
    static engine::Ref<Counnter> instance;

    void Awake() override;
    void Start() override;

    // Stores local now under savelocation.
    void savedate();
    // Seconds from the stored moment to now; negative when the clock was set back.
    // A stored text that is not a date counts as now (0), with a warning, and is
    // replaced by now.
    float checkdate();

    // The stored text as a date: a signed 64-bit decimal number (spaces around it and a
    // leading sign allowed) that holds a valid date. Nothing otherwise.
    static std::optional<engine::DateTime> Decode(std::string_view text);
    static std::string Encode(const engine::DateTime& moment);

    static void Reflect(engine::TypeBuilder<Counnter>& t) {
        t.Field("savelocation", &Counnter::savelocation);
        t.Operation("savedate", &Counnter::savedate);
    }
};
