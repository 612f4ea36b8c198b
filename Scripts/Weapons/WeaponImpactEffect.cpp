#include "Scripts/Weapons/WeaponImpactEffect.h"

namespace Harrowmark {

void WeaponImpactEffect::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::Min;
  Field(v, "lifetime", lifetime, Min(0.01));
  Field(v, "startingSize", startingSize, Min(0.01));
  Field(v, "endingSize", endingSize, Min(0));
  Field(v, "surfaceHitColour", surfaceHitColour);
  Field(v, "enemyHitColour", enemyHitColour);
  Field(v, "defeatedEnemyColour", defeatedEnemyColour);
}

}  // namespace Harrowmark
