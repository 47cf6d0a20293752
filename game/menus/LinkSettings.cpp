/*
 * Builds the link set from a JSON file: Game calls ReadFile, which passes the parsed text to Read,
 * and the struct's own defaults stand in wherever a step yields nothing.
 */
#include "game/menus/LinkSettings.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

LinkSettings LinkSettings::Read(const engine::Json& json, const std::string& source) {
    LinkSettings s;
    engine::ReadPlace at(source);
    engine::ReadMember(json, "storeAppDetails", s.storeAppDetails, at);
    engine::ReadMember(json, "moreGames", s.moreGames, at);
    engine::ReadMember(json, "privacyPolicy", s.privacyPolicy, at);
    engine::ReadMember(json, "social", s.social, at);
    return s;
}

LinkSettings LinkSettings::ReadFile(const std::string& path) {
    std::string error;
    std::optional<std::string> text = engine::Files::ReadAll(path, &error);
    if (!text) {
        engine::Log::Warning("Link settings not read ({}); defaults are used", error);
        return {};
    }
    engine::ReadPlace at(path);
    std::optional<engine::Json> json = engine::ParseJson(*text, at);
    // Text that does not parse gives the same defaults as a file that cannot be read.
    if (!json) return {};
    return Read(*json, path);
}

// The function-local static is filled on the first call and lives until the process ends, so later
// edits to the file show only after a restart.
const LinkSettings& LinkSettings::Game() {
    static const LinkSettings settings = ReadFile(engine::Assets::Path("settings/links.json"));
    return settings;
}
