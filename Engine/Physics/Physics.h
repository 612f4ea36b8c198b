#pragma once


// Physics component types for the registry.
namespace Engine::Physics {

// Registers the collider and body component types, so scene files and copies can make them.
void RegisterTypes();

}  // namespace Engine::Physics
