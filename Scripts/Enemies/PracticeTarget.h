#pragma once
#include <functional>

#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Core/IDamageable.h"

namespace Harrowmark {

// The target that opens every battle: shot down, it tells its one listener once and removes
// its own object.
class PracticeTarget : public Engine::Component, public IDamageable {
 public:
  ENGINE_COMPONENT(PracticeTarget)

  using DestroyedCallback = std::function<void(PracticeTarget* target)>;

  float health = 1.0f;

  float Health() const { return health; }
  bool IsDestroyed() const { return destroyed; }

  void Configure(DestroyedCallback onDestroyed);
  void TakeDamage(float amount) override;

  void DescribeFields(Engine::FieldVisitor& v) override;

 private:
  DestroyedCallback destroyedCallback;
  bool destroyed = false;
};

}  // namespace Harrowmark
