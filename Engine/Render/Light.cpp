/*
 * Puts lights and environments on the scene's lists while they are enabled, and describes their
 * editable fields to a visitor. RenderList picks from those lists when it gathers a frame; a
 * light's direction comes from its object, not from a field.
 */
#include "Engine/Render/Light.h"

#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

void Light::OnEnabled() { shining.Join(ListOf(*this, &SceneRegistries::lights), *this); }

void Light::OnDisabled() { shining.Leave(); }

void RenderEnvironment::OnEnabled() { applied.Join(ListOf(*this, &SceneRegistries::environments), *this); }

void RenderEnvironment::OnDisabled() { applied.Leave(); }

Vec3 Light::Direction() const { return Object().Forward(); }

void Light::DescribeFields(FieldVisitor& v) {
  Field(v, "color", color);
  Field(v, "intensity", intensity, Min(0));
}

void RenderEnvironment::DescribeFields(FieldVisitor& v) {
  Field(v, "ambientColor", ambientColor);
  Field(v, "skyZenithColor", skyZenithColor);
  Field(v, "skyHorizonColor", skyHorizonColor);
  Field(v, "groundColor", groundColor);
  Field(v, "fogColor", fogColor);
  // These limits don't tie the end to the start; RenderList::UseEnvironment raises the end to at
  // least start + 0.01.
  Field(v, "fogStartDistance", fogStartDistance, Min(0));
  Field(v, "fogEndDistance", fogEndDistance, Min(0));
  Field(v, "fogMaximum", fogMaximum, Range(0, 1));
}

}  // namespace Engine
