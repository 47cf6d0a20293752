#pragma once
// The external pages the main menu opens, read from assets/settings/links.json:
//
//   {"storeAppDetails": "https://.../details?id=",   the rate button: this + the package id
//    "moreGames": "https://...",                      the maker's games in the store
//    "privacyPolicy": "https://...",
//    "social": "https://..."}                         the maker's social-network page
//
// Members missing or of the wrong kind keep their defaults (the latter with an error line).
#include "engine/platform/JsonRead.h"

#include <string>

struct LinkSettings {
    std::string storeAppDetails = "https://play.google.com/store/apps/details?id=";
    std::string moreGames = "https://play.google.com/store/apps/developer?id=Korvane+Games";
    std::string privacyPolicy = "https://korvane.games/wronghouse/privacy";
    std::string social = "https://www.facebook.com/korvanegames";

    static LinkSettings Read(const engine::Json& json, const std::string& source);
    // A missing or unreadable file gives the defaults with a warning.
    static LinkSettings ReadFile(const std::string& path);
    // The game's own settings file, read on first use.
    static const LinkSettings& Game();
};
