#pragma once
// Sounds by name: a recording (<assets>/sounds/<name>.wav) or a generated sound described
// by parameters (<assets>/sounds/<name>.json, at least {"length": seconds}; the rest is
// the generator's, see Synth.h). Either way the samples are in memory once loaded.
#include "engine/scene/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds
    std::string path{};  // the file it was read from
    Json generator{};    // a generated sound's parameters; null for a recording
    int sampleRate = 0;
    int channels = 1;
    std::vector<std::int16_t> samples{};  // interleaved; empty plays as silence
};

using ClipRef = std::shared_ptr<const AudioClip>;

namespace AudioClips {
// The clip of that name (read once, then shared), or nullptr when there is no such sound.
// A file that exists but cannot be read as a sound is logged.
ClipRef Load(const std::string& name);
// Folder whose sounds/ holds the clips; empty goes back to the game's assets folder.
// Forgets the clips read so far.
void SetRoot(std::string root);
}  // namespace AudioClips

// Written as the clip's name (null for none); reading an unknown name is an error.
template <>
struct Codec<ClipRef> {
    static Json Write(const ClipRef& clip, WriteContext&);
    static void Read(const Json& j, ClipRef& clip, ReadContext& r);
};

}  // namespace engine
