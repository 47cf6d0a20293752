#pragma once
// The game's links for code that reads them statically. The rate link is the store's
// app-details prefix (a setting) followed by the package identifier; the more-games and
// privacy links come from the two android fields, or from the settings where the scene
// leaves them empty. The iOS fields belong to another platform and are not used.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

#include <string>

class InformationProvider : public engine::Component {
public:
    std::string androidMoreFunLink;
    std::string androidPrivacyPolicyLink;
    std::string iOSMoreFunLink;
    std::string iOSPrivacyPolicyLink;
    std::string iOSAppID;

    static std::string rateUsLink;
    static std::string moreFunLink;
    static std::string privacyPolicyLink;

    void Awake() override;

    static void RateUs();
    static void MoreFun();
    static void OpenPrivacyPolicyPage();

    static void Reflect(engine::TypeBuilder<InformationProvider>& t) {
        t.Field("androidMoreFunLink", &InformationProvider::androidMoreFunLink)
            .Field("androidPrivacyPolicyLink", &InformationProvider::androidPrivacyPolicyLink)
            .Field("iOSMoreFunLink", &InformationProvider::iOSMoreFunLink)
            .Field("iOSPrivacyPolicyLink", &InformationProvider::iOSPrivacyPolicyLink)
            .Field("iOSAppID", &InformationProvider::iOSAppID);
    }
};
