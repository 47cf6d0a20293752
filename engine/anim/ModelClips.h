#pragma once
// Where animator controllers find the clips of a model they name. The animation layer sits
// below the model reader, so the reader installs itself here at start-up (EngineTypes).
#include "engine/anim/AnimationClip.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

// The clip of that name among one model's animations, or null.
using ModelClipFinder = std::function<std::shared_ptr<const AnimationClip>(const std::string& clip)>;
// A finder for the model of that name, or an empty function when there is no such model
// (the source has logged why).
using ModelClipSource = std::function<ModelClipFinder(const std::string& model)>;

void SetModelClipSource(ModelClipSource source);
const ModelClipSource& GetModelClipSource();

}  // namespace engine
