#pragma once
namespace engine {
// Registers every UI component type (again: no effect).
void RegisterUiTypes();
}
