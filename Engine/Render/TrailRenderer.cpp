/*
 * Keeps the trail's points in a ring buffer: OnAfterFrame drops expired points at the oldest end,
 * then adds the object's position at the newest.
 */
#include "Engine/Render/TrailRenderer.h"

#include "Engine/Core/Time.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

void TrailRenderer::OnEnabled() {
  Clear();
  drawn.Join(ListOf(*this, &SceneRegistries::trails), *this);
}

void TrailRenderer::OnDisabled() { drawn.Leave(); }

void TrailRenderer::DescribeFields(FieldVisitor& v) {
  Field(v, "time", time, Min(0));
  Field(v, "startWidth", startWidth, Min(0));
  Field(v, "endWidth", endWidth, Min(0));
  Field(v, "startColor", startColor);
  Field(v, "endColor", endColor);
  Field(v, "emitting", emitting);
  ReadOnly(v, "PointCount", static_cast<int>(count));
}

void TrailRenderer::Clear() {
  first = 0;
  count = 0;
}

void TrailRenderer::OnAfterFrame() {
  double now = Time().gameTime;
  while (count > 0 && now - points[first].bornAt > time) {
    first = (first + 1) % Capacity;
    --count;
  }
  if (!emitting) return;
  // A full ring gives up its oldest point. With first at 63, first wraps to 0, count falls to 63
  // and the new point lands in slot 63.
  if (count == Capacity) {
    first = (first + 1) % Capacity;
    --count;
  }
  points[(first + count) % Capacity] = {Object().Position(), now};
  ++count;
}

}  // namespace Engine
