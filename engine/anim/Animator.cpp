#include "engine/anim/Animator.h"

#include "engine/platform/Log.h"

#include <algorithm>

namespace engine {

AnimatorParameter* Animator::Find(std::string_view name) {
    for (auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

bool Animator::HasParameter(std::string_view name) const {
    return std::any_of(parameters.begin(), parameters.end(), [&](const auto& p) { return p.name == name; });
}

void Animator::ReportMissing(std::string_view name) const {
    if (std::find(reported_.begin(), reported_.end(), name) != reported_.end()) return;
    reported_.emplace_back(name);
    Log::Warning("Animator on '{}' has no parameter '{}'", Name(), name);
}

void Animator::SetBool(std::string_view name, bool value) {
    if (AnimatorParameter* p = Find(name)) p->value = value;
    else ReportMissing(name);
}

bool Animator::GetBool(std::string_view name) const {
    for (auto& p : parameters)
        if (p.name == name) return p.value;
    ReportMissing(name);
    return false;
}

}  // namespace engine
