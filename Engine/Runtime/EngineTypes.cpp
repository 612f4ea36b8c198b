#include "Engine/Runtime/EngineTypes.h"

#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/UI/EventDispatcher.h"
#include "Engine/UI/TouchInputModule.h"

namespace Engine {

void RegisterEngineTypes() {
  ComponentRegistry::Register<MeshRenderer>();
  ComponentRegistry::Register<TrailRenderer>();
  ComponentRegistry::Register<Camera>();
  ComponentRegistry::Register<Light>();
  ComponentRegistry::Register<RenderEnvironment>();
  Physics::RegisterTypes();
  ComponentRegistry::Register<EventDispatcher>();
  ComponentRegistry::Register<TouchInputModule>();
}

}  // namespace Engine
