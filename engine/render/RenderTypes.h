#pragma once
namespace engine {
// Registers the rendering component types (again: no effect).
void RegisterRenderTypes();
}
