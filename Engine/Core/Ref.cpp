/*
 * Frees a life token when its last holder lets go.
 */
#include "Engine/Core/Ref.h"

namespace Engine {

void LifeToken::Release(LifeToken* t) {
  if (t && --t->holders == 0) delete t;
}

}  // namespace Engine
