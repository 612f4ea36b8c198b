#pragma once
#include <memory>
#include <vector>

#include "Engine/Core/Ref.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Data/BattlefieldTypes.h"

namespace Harrowmark {

// Lean copies of the shared enemy template, one per unit type, each carrying only its own
// type's model: the shared template holds every type's model, and a spawn that copied them
// all would build and carry about twenty times the objects it shows. Each copy is made once,
// at the first spawn of its type, from the template it was asked with; a different template
// starts them afresh. The copies live in a bench scene of their own that never runs hooks.
class EnemyTypeTemplates {
 public:
  EnemyTypeTemplates();
  ~EnemyTypeTemplates();
  EnemyTypeTemplates(const EnemyTypeTemplates&) = delete;
  EnemyTypeTemplates& operator=(const EnemyTypeTemplates&) = delete;

  // The shared template as a unit of this type is made from it: the template itself when it
  // has no models to choose from or the type is not one of the enumerated ones.
  const Engine::SceneObject& For(const Engine::SceneObject& shared, EnemyUnitType type);

 private:
  void Reset(const Engine::SceneObject* shared);

  Engine::Ref<const Engine::SceneObject> source;
  std::unique_ptr<Engine::Scene> bench;
  std::vector<const Engine::SceneObject*> byType;
};

}  // namespace Harrowmark
