/*
 * Enters the engine's built-in component types into ComponentRegistry through one call.
 * RegisterEngineTypes names the render, audio and UI types itself and hands the physics types over
 * to Physics::RegisterTypes.
 */
#include "Engine/Runtime/EngineTypes.h"

#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventDispatcher.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/Outline.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/TextLabel.h"
#include "Engine/UI/Toggle.h"
#include "Engine/UI/TouchInputModule.h"

namespace Engine {

// The list is kept by hand: a new engine component needs its header included above and its own
// Register line here, or this call leaves it out of the registry.
void RegisterEngineTypes() {
  ComponentRegistry::Register<MeshRenderer>();
  ComponentRegistry::Register<TrailRenderer>();
  ComponentRegistry::Register<Camera>();
  ComponentRegistry::Register<AudioSource>();
  ComponentRegistry::Register<AudioListener>();
  ComponentRegistry::Register<Light>();
  ComponentRegistry::Register<RenderEnvironment>();
  // Physics components are listed in the physics module, so a new one is added there and not here.
  Physics::RegisterTypes();
  ComponentRegistry::Register<EventDispatcher>();
  ComponentRegistry::Register<TouchInputModule>();
  ComponentRegistry::Register<Canvas>();
  ComponentRegistry::Register<LayoutRect>();
  ComponentRegistry::Register<Image>();
  ComponentRegistry::Register<TextLabel>();
  ComponentRegistry::Register<Outline>();
  ComponentRegistry::Register<Button>();
  ComponentRegistry::Register<Toggle>();
  ComponentRegistry::Register<Slider>();
}

}  // namespace Engine
