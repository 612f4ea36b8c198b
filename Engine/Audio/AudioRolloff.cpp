#include "Engine/Audio/AudioRolloff.h"

namespace Engine {

float DistanceGain(AudioRolloff rolloff, float distance, float minDistance, float maxDistance) {
  if (!(distance > minDistance)) return 1.0f;
  if (!(distance < maxDistance)) return 0.0f;
  if (rolloff == AudioRolloff::Linear) return 1.0f - (distance - minDistance) / (maxDistance - minDistance);
  // minDistance / distance is the natural fall of a point source; taking away its value at
  // the maximum distance and rescaling keeps that shape while meeting silence there.
  if (minDistance <= 0.0f) return 0.0f;
  const float atMaximum = minDistance / maxDistance;
  return (minDistance / distance - atMaximum) / (1.0f - atMaximum);
}

}  // namespace Engine
