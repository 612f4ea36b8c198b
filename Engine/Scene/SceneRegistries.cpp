#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

namespace {

std::size_t DepthOf(const SceneObject& object) {
  std::size_t depth = 0;
  for (const SceneObject* o = object.Parent(); o; o = o->Parent()) ++depth;
  return depth;
}

}  // namespace

bool ComesBefore(const SceneObject& a, const SceneObject& b) {
  // Lift the deeper one to the other's depth; if they meet, the ancestor comes first. Else lift
  // both until they are siblings (or roots) and compare their places.
  const SceneObject* x = &a;
  const SceneObject* y = &b;
  std::size_t dx = DepthOf(a), dy = DepthOf(b);
  for (; dx > dy; --dx) x = x->Parent();
  for (; dy > dx; --dy) y = y->Parent();
  if (x == y) return DepthOf(a) < DepthOf(b);
  while (x->Parent() != y->Parent()) {
    x = x->Parent();
    y = y->Parent();
  }
  return x->SiblingIndex() < y->SiblingIndex();
}

Component* SceneRegistries::MainCamera() const {
  return FirstInSceneOrder(cameras.Components(), [](const Component& camera) {
    return !camera.IsPendingDestroy() && camera.Object().CompareTag(MainCameraTag);
  });
}

}  // namespace Engine
