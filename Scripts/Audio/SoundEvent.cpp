#include "Scripts/Audio/SoundEvent.h"

namespace Harrowmark {

void SoundEvent::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::Range;
  Field(v, "clips", clips);

  Field(v, "volume", volume, Range(0, 1));
  Field(v, "volumeVariation", volumeVariation, Range(0, 0.5));
  Field(v, "pitch", pitch, Range(0.1, 3));
  Field(v, "pitchVariation", pitchVariation, Range(0, 0.5));

  Field(v, "playPortion", playPortion, Range(0, 1));

  Field(v, "positional", positional);
  Field(v, "minDistance", minDistance);
  Field(v, "maxDistance", maxDistance);
  Field(v, "rolloff", rolloff);

  Field(v, "loop", loop);
  Field(v, "maxConcurrent", maxConcurrent, Range(1, 16));
  Field(v, "mixerGroup", mixerGroup);
}

}  // namespace Harrowmark
