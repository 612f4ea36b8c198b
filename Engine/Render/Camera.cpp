/*
 * Projects world points to the viewport or screen and back for a perspective camera. The
 * conversions rest on ViewDirection, which gives the camera-space point at depth 1 under a
 * viewport point: the ray and world-point methods scale and rotate it, and WorldToViewportPoint
 * divides by it. The screen variants add only a rescale by ScreenSize. Enabling joins the scene's
 * camera list and disabling leaves it, while Main asks the scene's registries for the current one.
 */
#include "Engine/Render/Camera.h"

#include <cmath>

#include "Engine/Math/MathUtil.h"
#include "Engine/Platform/Device.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {

constexpr float MinimumFieldOfView = 1e-5f;
constexpr float MaximumFieldOfView = 179.0f;
constexpr float MinimumNearPlane = 1e-4f;

}  // namespace

Camera* Camera::Main(const Scene& scene) {
  const SceneRegistries* registries = scene.Services().registries;
  return registries ? static_cast<Camera*>(registries->MainCamera()) : nullptr;
}

void Camera::OnEnabled() { listed.Join(ListOf(*this, &SceneRegistries::cameras), *this); }

void Camera::OnDisabled() { listed.Leave(); }

void Camera::SetFieldOfView(float degrees) {
  // NaN and infinity are not clamped but replaced by the default of 60 degrees.
  fieldOfView = std::isfinite(degrees) ? Clamp(degrees, MinimumFieldOfView, MaximumFieldOfView) : 60.0f;
}

void Camera::SetNearClipPlane(float distance) {
  nearClipPlane = std::isfinite(distance) && distance > MinimumNearPlane ? distance : MinimumNearPlane;
  // Keeps the far plane beyond the near one: with far at 1000, a near plane of 2000 moves far to
  // 4000.
  if (farClipPlane <= nearClipPlane) farClipPlane = nearClipPlane * 2.0f;
}

void Camera::SetFarClipPlane(float distance) {
  farClipPlane = std::isfinite(distance) && distance > nearClipPlane ? distance : nearClipPlane * 2.0f;
}

Vec2 Camera::ScreenSize() const {
  Scene* scene = SceneOrNull();
  const Device* device = scene ? scene->Services().device : nullptr;
  // Without a device the screen counts as 1 by 1, so screen points equal viewport points and the
  // aspect is 1.
  if (!device) return {1.0f, 1.0f};
  return {static_cast<float>(device->ScreenWidth()), static_cast<float>(device->ScreenHeight())};
}

float Camera::Aspect() const {
  Vec2 size = ScreenSize();
  return size.x > 0.0f && size.y > 0.0f ? size.x / size.y : 1.0f;
}

Vec3 Camera::ViewDirection(Vec2 viewport) const {
  // The clamp keeps the half angle below 90 degrees, where the tangent blows up. At 60 degrees
  // tanY is about 0.577, and a 16:9 screen makes tanX about 1.026.
  float tanY = std::tan(Clamp(fieldOfView, MinimumFieldOfView, MaximumFieldOfView) * 0.5f * DegToRad);
  float tanX = tanY * Aspect();
  return {(viewport.x * 2.0f - 1.0f) * tanX, (viewport.y * 2.0f - 1.0f) * tanY, 1.0f};
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  const SceneObject& o = Object();
  Quat rotation = o.Rotation();
  Vec3 view = ViewDirection(viewport);
  float nearPlane = nearClipPlane > MinimumNearPlane ? nearClipPlane : MinimumNearPlane;
  // The origin scales the unnormalised view, whose z is 1, so it lies at depth nearPlane under
  // every viewport point; normalising first would bend the plane into a sphere.
  return {o.Position() + rotation * (view * nearPlane), Normalized(rotation * view)};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  Vec2 size = ScreenSize();
  return ViewportPointToRay({screen.x / size.x, screen.y / size.y});
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const SceneObject& o = Object();
  Vec3 local = o.Rotation().Inverse() * (world - o.Position());
  Vec3 unit = ViewDirection({1.0f, 1.0f});  // the half extents of the view at depth 1
  // A point in the camera's own plane has no projection; a tiny depth keeps it finite.
  float depth = std::fabs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
  // Behind the camera the negative depth mirrors x and y, so callers must check z, which is the
  // true depth without the tiny-depth substitution.
  return {0.5f + 0.5f * local.x / (depth * unit.x), 0.5f + 0.5f * local.y / (depth * unit.y), local.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 viewport = WorldToViewportPoint(world);
  Vec2 size = ScreenSize();
  return {viewport.x * size.x, viewport.y * size.y, viewport.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const SceneObject& o = Object();
  return o.Position() + o.Rotation() * (ViewDirection({viewport.x, viewport.y}) * viewport.z);
}

void Camera::DescribeFields(FieldVisitor& v) {
  Field(v, "fieldOfView", fieldOfView, Range(MinimumFieldOfView, MaximumFieldOfView));
  Field(v, "nearClipPlane", nearClipPlane, Min(MinimumNearPlane));
  Field(v, "farClipPlane", farClipPlane, Min(MinimumNearPlane));
}

}  // namespace Engine
