/*
 * Picks the sound output: a recorder when headless, otherwise OpenAL, with a silent output to fall
 * back on.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/OpenALOutput.h"
#include "engine/platform/Log.h"

namespace engine {

std::unique_ptr<AudioOutput> MakeAudioOutput(bool headless) {
    if (headless) return std::make_unique<RecordingAudioOutput>();
    std::string error;
    if (auto device = OpenALOutput::OpenDevice(&error)) {
        Log::Info("Sound device: {}", device->DeviceName());
        return device;
    }
    // Static, so later calls in the same process stay quiet.
    static bool told = false;
    if (!told) Log::Warning("No sound: {}; the game runs silent", error);
    told = true;
    return std::make_unique<NullAudioOutput>();
}

}  // namespace engine
