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
    return banner;
}

const AdFormatSettings& AdNetworkSettings::For(AdFormat format) const {
    return const_cast<AdNetworkSettings*>(this)->For(format);
}

namespace {

using nlohmann::json;

struct Reader {
    const std::string& source;

    void Bad(const std::string& where, const char* expected) const {
        Log::Warning("{}: '{}' should be {}; the default is kept", source, where, expected);
    }
    void Number(const json& j, const char* key, const std::string& where, double& out, double min, double max) const {
        if (!j.contains(key)) return;
        const json& v = j[key];
        if (!v.is_number() || v.get<double>() < min || v.get<double>() > max) {
            Bad(where + key, max == 1 ? "a number from 0 to 1" : "a number of seconds, 0 or more");
            return;
        }
        out = v.get<double>();
    }
    bool Format(const json& v, AdFormat& out) const {
        if (!v.is_string()) return false;
        const std::string s = v.get<std::string>();
        for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded})
            if (s == FormatName(f)) {
                out = f;
                return true;
            }
        return false;
    }
};

}  // namespace

AdNetworkSettings ReadAdSettings(const json& j, const std::string& source) {
    AdNetworkSettings s;
    if (!j.is_object()) {
        Log::Warning("{}: the advertising settings should be an object; defaults are used", source);
        return s;
    }
    Reader r{source};
    constexpr double kForever = 1e9;
    r.Number(j, "initLatency", "", s.initLatency, 0, kForever);

    if (j.contains("adapters")) {
        const json& list = j["adapters"];
        if (!list.is_array()) {
            r.Bad("adapters", "a list of {\"name\", \"state\"}");
        } else {
            s.adapters.clear();
            for (const json& a : list) {
                if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("state") ||
                    !a["state"].is_number_integer()) {
                    r.Bad("adapters[]", "{\"name\": text, \"state\": 0 or 1}");
                    continue;
                }
                AdapterStatus status{a["name"].get<std::string>(), static_cast<AdapterState>(a["state"].get<int>()), ""};
                if (a.contains("description") && a["description"].is_string())
                    status.description = a["description"].get<std::string>();
                s.adapters.push_back(std::move(status));
            }
        }
    }

    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
        const char* name = FormatName(f);
        if (!j.contains(name)) continue;
        const json& fj = j[name];
        if (!fj.is_object()) {
            r.Bad(name, "an object");
            continue;
        }
        const std::string where = std::string(name) + ".";
        AdFormatSettings& fs = s.For(f);
        r.Number(fj, "loadLatency", where, fs.loadLatency, 0, kForever);
        r.Number(fj, "fillRate", where, fs.fillRate, 0, 1);
        r.Number(fj, "countdown", where, fs.countdown, 0, kForever);
    }

    if (j.contains("reward")) {
        const json& rj = j["reward"];
        if (!rj.is_object()) {
            r.Bad("reward", "{\"amount\", \"type\"}");
        } else {
            if (rj.contains("amount")) {
                if (rj["amount"].is_number()) s.reward.amount = rj["amount"].get<double>();
                else r.Bad("reward.amount", "a number");
            }
            if (rj.contains("type")) {
                if (rj["type"].is_string()) s.reward.type = rj["type"].get<std::string>();
                else r.Bad("reward.type", "text");
            }
        }
    }

    if (j.contains("rewardAfterClose")) {
        if (j["rewardAfterClose"].is_boolean()) s.rewardAfterClose = j["rewardAfterClose"].get<bool>();
        else r.Bad("rewardAfterClose", "true or false");
    }

    // [{"format": "rewarded", "count": 3, "code": 3, "message": "...", "adUnitId": "...", "onShow": false}]
    if (j.contains("failures")) {
        const json& list = j["failures"];
        if (!list.is_array()) r.Bad("failures", "a list");
        else
            for (const json& fj : list) {
                ForcedFailure f;
                if (!fj.is_object() || !fj.contains("format") || !r.Format(fj["format"], f.format)) {
                    r.Bad("failures[]", "an object with a \"format\" of banner, interstitial or rewarded");
                    continue;
                }
                if (fj.contains("count") && fj["count"].is_number_integer()) f.count = fj["count"].get<int>();
                if (fj.contains("code") && fj["code"].is_number_integer())
                    f.error.code = static_cast<AdErrorCode>(fj["code"].get<int>());
                if (fj.contains("message") && fj["message"].is_string()) f.error.message = fj["message"].get<std::string>();
                if (fj.contains("adUnitId") && fj["adUnitId"].is_string()) f.adUnitId = fj["adUnitId"].get<std::string>();
                if (fj.contains("onShow") && fj["onShow"].is_boolean()) f.onShow = fj["onShow"].get<bool>();
                s.failures.push_back(std::move(f));
            }
    }
    return s;
}

AdNetworkSettings ReadAdSettingsFile(const std::string& path) {
    std::string error;
    std::optional<std::string> text = Files::ReadAll(path, &error);
    if (!text) {
        Log::Warning("Advertising settings not read ({}); defaults are used", error);
        return {};
    }
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Log::Warning("{}: not valid JSON; the advertising defaults are used", path);
        return {};
    }
    return ReadAdSettings(j, path);
}

}  // namespace engine::ads
