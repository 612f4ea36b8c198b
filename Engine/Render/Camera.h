#pragma once
#include <string_view>

#include "Engine/Math/Vec2.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Math/Ray.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

// A perspective view from its object along the object's forward axis, up along its up axis.
// The vertical field of view is in degrees; the aspect ratio is the screen's. Viewport
// points run from (0, 0) at the bottom left to (1, 1) at the top right; screen points are
// pixels from the bottom left. The object's scale does not affect the view.
class Camera : public Component {
 public:
  ENGINE_COMPONENT(Camera)
  static constexpr std::string_view MainCameraTag = Engine::MainCameraTag;

  // The first camera in scene order (depth first, parents before children) that is enabled,
  // on an active object tagged "MainCamera" in the scene; null when there is none. Read from
  // the world's list of cameras (SceneRegistries::MainCamera), so null outside a world.
  static Camera* Main(const Scene& scene);

  float FieldOfView() const { return fieldOfView; }
  float NearClipPlane() const { return nearClipPlane; }
  float FarClipPlane() const { return farClipPlane; }
  // Out-of-range values are clamped: a field of view in [1e-5, 179] degrees, a near plane of
  // at least 1e-4 and a far plane beyond the near one.
  void SetFieldOfView(float degrees);
  void SetNearClipPlane(float distance);
  void SetFarClipPlane(float distance);
  // The screen's width over its height; 1 outside a world's scene.
  float Aspect() const;

  // The ray from the near plane through a viewport point, direction of unit length.
  Ray ViewportPointToRay(Vec2 viewport) const;
  Ray ScreenPointToRay(Vec2 screen) const;
  // x, y in viewport units or pixels; z is the depth in front of the camera along its
  // forward axis (negative behind it).
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The world point at depth viewport.z in front of the camera under a viewport point.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;

  void DescribeFields(FieldVisitor& v) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Vec2 ScreenSize() const;
  // Camera-space point at depth 1 under a viewport point.
  Vec3 ViewDirection(Vec2 viewport) const;

  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  ListMembership<Camera> listed;
};

}  // namespace Engine
