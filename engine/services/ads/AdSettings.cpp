/*
 * Turns the advertising settings' JSON into an AdNetworkSettings. Reading starts from a
 * default-built struct and overwrites it member by member, so one bad value does not cost the rest
 * of the file. A single ReadPlace runs through the whole read: the FieldScopes tell it which
 * member is being read, and its error count shows whether a list entry came through intact.
 * Entries with an error are dropped whole.
 */
#include "engine/services/ads/AdSettings.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace engine::ads {

AdFormatSettings& AdNetworkSettings::For(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return banner;
        case AdFormat::Interstitial: return interstitial;
        case AdFormat::Rewarded: return rewarded;
    }
    // Reached only by a value outside the three cases; it gets the banner settings.
    return banner;
}

// Casting const away relies on the other overload only picking a member; it must not start writing
// to the object.
const AdFormatSettings& AdNetworkSettings::For(AdFormat format) const {
    return const_cast<AdNetworkSettings*>(this)->For(format);
}

AdNetworkSettings ReadAdSettings(const Json& j, const std::string& source) {
    AdNetworkSettings s;
    ReadPlace at(source);
    if (!j.is_object()) {
        at.Fail("the advertising settings should be an object; defaults are used");
        return s;
    }
    constexpr Within<double> kSeconds{0, 1e9};
    constexpr Within<double> kShare{0, 1};
    ReadMember(j, "initLatency", s.initLatency, at, kSeconds);

    if (const Json* list = ListMember(j, "adapters", at)) {
        FieldScope adapters(at, "adapters");
        // A list in the file replaces the default adapters instead of adding to them, so if every
        // entry is rejected none remain.
        s.adapters.clear();
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& a = (*list)[i];
            FieldScope entry(at, i);
            AdapterStatus status;
            int state = 0;
            if (!a.is_object()) {
                at.Fail("expected {\"name\": text, \"state\": 0 or 1}");
                continue;
            }
            // Comparing counts after the reads, instead of stopping at the first error, lets one
            // pass report every bad member of the entry.
            const int errorsBefore = at.errors;
            ReadRequired(a, "name", status.name, at);
            ReadRequired(a, "state", state, at, Within(0, 1));
            ReadMember(a, "description", status.description, at);
            if (at.errors != errorsBefore) continue;
            status.state = static_cast<AdapterState>(state);
            s.adapters.push_back(std::move(status));
        }
    }

    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
        const char* name = FormatName(f);
        const Json* fj = ObjectMember(j, name, at);
        if (!fj) continue;
        FieldScope format(at, name);
        AdFormatSettings& fs = s.For(f);
        ReadMember(*fj, "loadLatency", fs.loadLatency, at, kSeconds);
        ReadMember(*fj, "fillRate", fs.fillRate, at, kShare);
        ReadMember(*fj, "countdown", fs.countdown, at, kSeconds);
    }

    if (const Json* rj = ObjectMember(j, "reward", at)) {
        FieldScope reward(at, "reward");
        ReadMember(*rj, "amount", s.reward.amount, at);
        ReadMember(*rj, "type", s.reward.type, at);
    }
    ReadMember(j, "rewardAfterClose", s.rewardAfterClose, at);

    // [{"format": "rewarded", "count": 3, "code": 3, "message": "...", "adUnitId": "...", "onShow": false}]
    if (const Json* list = ListMember(j, "failures", at)) {
        FieldScope failures(at, "failures");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& fj = (*list)[i];
            FieldScope entry(at, i);
            if (!fj.is_object() || !fj.contains("format")) {
                at.Fail("expected an object with a \"format\" of banner, interstitial or rewarded");
                continue;
            }
            const int errorsBefore = at.errors;
            // The defaults fill what an entry omits: {"format": "rewarded"} alone fails one load,
            // of any rewarded unit, with the no-fill error.
            ForcedFailure f;
            {
                FieldScope field(at, "format");
                // The index of the matching name is cast straight to AdFormat, so this list must
                // keep the enum's order.
                const int format = ReadChoice(fj["format"], {FormatName(AdFormat::Banner), FormatName(AdFormat::Interstitial),
                                                             FormatName(AdFormat::Rewarded)}, at);
                if (format >= 0) f.format = static_cast<AdFormat>(format);
            }
            int code = static_cast<int>(f.error.code);
            ReadMember(fj, "count", f.count, at);
            // AlreadyShowing is the upper bound, so an error code added after it would be refused
            // until this range is changed.
            if (ReadMember(fj, "code", code, at, Within(0, static_cast<int>(AdErrorCode::AlreadyShowing))))
                f.error.code = static_cast<AdErrorCode>(code);
            ReadMember(fj, "message", f.error.message, at);
            ReadMember(fj, "adUnitId", f.adUnitId, at);
            ReadMember(fj, "onShow", f.onShow, at);
            // A failure read in part would fail something other than what was asked.
            if (at.errors == errorsBefore) s.failures.push_back(std::move(f));
        }
    }
    return s;
}

// An unreadable file is warned about here, while text that does not parse is left to ParseJson,
// which is given the place to report at. Both return the defaults.
AdNetworkSettings ReadAdSettingsFile(const std::string& path) {
    std::string error;
    std::optional<std::string> text = Files::ReadAll(path, &error);
    if (!text) {
        Log::Warning("Advertising settings not read ({}); defaults are used", error);
        return {};
    }
    ReadPlace at(path);
    std::optional<Json> j = ParseJson(*text, at);
    if (!j) return {};
    return ReadAdSettings(*j, path);
}

}  // namespace engine::ads
