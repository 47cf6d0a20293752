#pragma once
// Animator: named boolean parameters that the game sets and reads. The state machine
// and clips that react to them are driven from data by the animation system.
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimatorParameter {
    std::string name;
    bool value = false;
    static void Reflect(Fields<AnimatorParameter>& f) { f.Field("name", &AnimatorParameter::name).Field("value", &AnimatorParameter::value); }
};

class Animator : public Component {
public:
    // Name of the controller in <assets>/animators/ (used by the animation system).
    std::string controller;
    std::vector<AnimatorParameter> parameters;

    // Setting a parameter the controller does not declare is logged once and ignored,
    // as is reading one (false).
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    static void Reflect(TypeBuilder<Animator>& t) {
        t.Field("controller", &Animator::controller).Field("parameters", &Animator::parameters);
    }

private:
    AnimatorParameter* Find(std::string_view name);
    void ReportMissing(std::string_view name) const;
    mutable std::vector<std::string> reported_;
};

}  // namespace engine
