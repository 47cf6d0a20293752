#pragma once
// Registers every component type the engine provides (once; later calls do nothing).
namespace engine {
void RegisterEngineTypes();
}
