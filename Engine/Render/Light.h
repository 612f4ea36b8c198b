#pragma once
#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ComponentList.h"

namespace Engine {

// The sun: a directional light shining along its object's forward axis. The renderer uses
// the first enabled one in scene order; without one it lights the scene from a default
// direction.
class Light : public Component {
 public:
  ENGINE_COMPONENT(Light)

  Rgba color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;

  Vec3 Direction() const;
  void DescribeFields(FieldVisitor& v) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  ListMembership<Light> shining;
};

// The look around the lit objects: ambient light, distance fog and the sky's colours. The
// renderer uses the first enabled one in scene order, else these defaults. Fog blends a
// surface towards the fog colour from `fogStartDistance` to `fogEndDistance` metres from the
// camera, never beyond `fogMaximum`, so distant units still show their colour.
class RenderEnvironment : public Component {
 public:
  ENGINE_COMPONENT(RenderEnvironment)

  Rgba ambientColor{0.42f, 0.46f, 0.52f, 1.0f};
  Rgba skyZenithColor{0.30f, 0.52f, 0.82f, 1.0f};
  Rgba skyHorizonColor{0.74f, 0.83f, 0.90f, 1.0f};
  Rgba groundColor{0.36f, 0.38f, 0.34f, 1.0f};
  Rgba fogColor{0.74f, 0.83f, 0.90f, 1.0f};
  float fogStartDistance = 60.0f;
  float fogEndDistance = 420.0f;
  float fogMaximum = 0.75f;

  void DescribeFields(FieldVisitor& v) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  ListMembership<RenderEnvironment> applied;
};

}  // namespace Engine
