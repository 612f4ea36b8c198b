#include "Scripts/Enemies/EnemyTypeTemplates.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "Engine/Reflect/Fields.h"
#include "Scripts/Enemies/EnemyUnit.h"

namespace Harrowmark {

EnemyTypeTemplates::EnemyTypeTemplates() = default;
EnemyTypeTemplates::~EnemyTypeTemplates() = default;

void EnemyTypeTemplates::Reset(const Engine::SceneObject* shared) {
  source = shared;
  byType.assign(Engine::EnumNames<EnemyUnitType>::names.size(), nullptr);
  // A new bench: the copies of an older template go with the old one, without hooks.
  bench = std::make_unique<Engine::Scene>("Enemy Type Templates");
}

const Engine::SceneObject& EnemyTypeTemplates::For(const Engine::SceneObject& shared, EnemyUnitType type) {
  if (source.Get() != &shared) Reset(&shared);
  const auto index = static_cast<std::size_t>(type);
  const Engine::SceneObject* models = shared.FindChild(EnemyUnit::ModelsName);
  if (!models || index >= byType.size()) return shared;
  if (const Engine::SceneObject* made = byType[index]) return *made;

  // Adopted without hooks: nothing on the copy runs, and the unused models are freed at once.
  Engine::SceneObject& copy = bench->Adopt(Engine::CloneHierarchy(shared), nullptr, false, /*runHooks=*/false);
  if (Engine::SceneObject* copyModels = copy.FindChild(EnemyUnit::ModelsName)) {
    const std::string_view wanted = Engine::EnumNames<EnemyUnitType>::names[index];
    // The unit shows the first model named after its type, so the others of that name go too.
    bool kept = false;
    for (std::size_t i = copyModels->ChildCount(); i-- > 0;) {
      Engine::SceneObject* model = copyModels->Child(i);
      if (model->Name() != wanted) bench->DestroyImmediate(*model);
    }
    for (std::size_t i = 0; i < copyModels->ChildCount();) {
      Engine::SceneObject* model = copyModels->Child(i);
      if (kept) {
        bench->DestroyImmediate(*model);
        continue;
      }
      kept = true;
      ++i;
    }
  }
  if (EnemyUnit* unit = copy.GetComponent<EnemyUnit>()) unit->unitType = type;
  byType[index] = &copy;
  return copy;
}

}  // namespace Harrowmark
