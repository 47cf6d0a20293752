/*
 * Works out three links in Awake and keeps them in statics, so the static methods can open them
 * without an instance; until an Awake has run they are empty strings.
 */
#include "game/menus/InformationProvider.h"

#include "engine/platform/Application.h"
#include "engine/platform/Links.h"
#include "game/menus/LinkSettings.h"

std::string InformationProvider::rateUsLink;
std::string InformationProvider::moreFunLink;
std::string InformationProvider::privacyPolicyLink;

void InformationProvider::Awake() {
    const LinkSettings& links = LinkSettings::Game();
    // The identifier completes the prefix, which by default ends in "id=", so the order of the two
    // matters.
    rateUsLink = links.storeAppDetails + engine::Application::Identifier();
    moreFunLink = androidMoreFunLink.empty() ? links.moreGames : androidMoreFunLink;
    privacyPolicyLink = androidPrivacyPolicyLink.empty() ? links.privacyPolicy : androidPrivacyPolicyLink;
}

void InformationProvider::RateUs() { engine::Links::Open(rateUsLink); }
void InformationProvider::MoreFun() { engine::Links::Open(moreFunLink); }
void InformationProvider::OpenPrivacyPolicyPage() { engine::Links::Open(privacyPolicyLink); }
