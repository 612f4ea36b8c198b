#pragma once

namespace Engine {
// Registers the engine's own component types with the registry; safe to call again.
void RegisterEngineTypes();
}  // namespace Engine
