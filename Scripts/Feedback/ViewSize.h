#pragma once
#include <cmath>

#include "Engine/Math/Vec3.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

// The height in metres that the main camera's view spans at a point, so that an effect can be
// sized to cover a share of the screen wherever it happens; 0 without a main camera.
inline float ViewHeightAt(Engine::Scene& scene, Engine::Vec3 point) {
  const Engine::Camera* camera = Engine::Camera::Main(scene);
  if (!camera) return 0.0f;
  const float distance = Engine::Distance(camera->Object().Position(), point);
  constexpr float DegreesToRadians = 3.14159265f / 180.0f;
  return 2.0f * distance * std::tan(0.5f * camera->FieldOfView() * DegreesToRadians);
}

}  // namespace Harrowmark
