#pragma once
// The two mediation networks the advertising network reaches, and the one consent call
// each of them takes. The network notes the consent in force with every request.
namespace engine::ads {

class BeaconMediation {
public:
    static void SetGdprConsent(bool consent);
};

enum class HearthDataUse { NonBehavioral, Behavioral };

class HearthMediation {
public:
    static void SetDataUse(HearthDataUse use);
};

}  // namespace engine::ads
