#pragma once
namespace engine {
// Registers every sound component type (again: no effect).
void RegisterAudioTypes();
}
