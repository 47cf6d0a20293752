#pragma once
// Choosing where sound goes when the game starts.
#include "engine/audio/AudioOutput.h"

#include <memory>

namespace engine {

// Headless runs record the commands (nothing is opened). Windowed runs play through the
// default sound device; if none opens, that is logged once and the game runs the same
// without sound.
std::unique_ptr<AudioOutput> MakeAudioOutput(bool headless);

}  // namespace engine
