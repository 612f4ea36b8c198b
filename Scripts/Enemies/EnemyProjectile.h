#pragma once
#include <memory>

#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Scripts/Data/EnemyUnitSettings.h"
#include "Scripts/Player/PlayerBase.h"

namespace Harrowmark {

// One pooled enemy shot. For now it can only be put to rest, which is all the game manager's
// clean-up asks of it; launching and flight arrive with the enemy shots.
class EnemyProjectile : public Engine::Component {
 public:
  ENGINE_COMPONENT(EnemyProjectile)

  BattlefieldSide SourceSide() const { return sourceSide; }
  const std::shared_ptr<const EnemyUnitSettings>& Settings() const { return settings; }

  // Forgets its target and record and hides its scene object.
  void StopAndHide();

  void DescribeFields(Engine::FieldVisitor& v) override;

 private:
  Engine::Ref<PlayerBase> target;
  std::shared_ptr<const EnemyUnitSettings> settings;
  bool launched = false;
  BattlefieldSide sourceSide = BattlefieldSide::Road;
};

}  // namespace Harrowmark
