#include "Scripts/Enemies/EnemyProjectile.h"

#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

void EnemyProjectile::StopAndHide() {
  launched = false;
  target.Reset();
  settings.reset();
  Object().SetActive(false);
}

void EnemyProjectile::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Engine::RunTimeState(v, "target", target);
  Engine::RunTimeState(v, "launched", launched);
  Engine::RunTimeState(v, "sourceSide", sourceSide);
  // The record is shared with the enemy that fired; the dump names it only.
  Engine::ReadOnly(v, "Settings", settings ? std::string_view(settings->displayName) : std::string_view());
}

}  // namespace Harrowmark
