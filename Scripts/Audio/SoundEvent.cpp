/*
 * Turns a designer's settings into the numbers for one playback. The Pick functions draw the clip,
 * level and pitch from the caller's random source, and GetPlaySeconds takes the pitch already
 * drawn, since pitch changes how long the clip lasts. The object itself keeps nothing between
 * playbacks.
 */
#include "Scripts/Audio/SoundEvent.h"

#include <algorithm>
#include <cmath>

namespace Harrowmark {

namespace {
constexpr float MinimumPitch = 0.01f;
constexpr float ShortestCut = 0.02f;
}  // namespace

bool SoundEvent::HasClip() const {
  return std::any_of(clips.begin(), clips.end(), [](const auto& clip) { return clip != nullptr; });
}

// One pass over the entries: the k-th present one replaces the choice with chance 1/k, which
// leaves every present clip equally likely without counting them first.
Engine::AssetRef<Engine::AudioClip> SoundEvent::PickClip(Engine::Random& random) const {
  // With three present clips the first is taken for certain, then survives with chance 1/2 and
  // 2/3, which is 1/3 in the end.
  Engine::AssetRef<Engine::AudioClip> chosen;
  int present = 0;
  for (const auto& clip : clips) {
    if (!clip) continue;
    ++present;
    if (random.Range(0, present) == 0) chosen = clip;
  }
  return chosen;
}

float SoundEvent::PickVolume(Engine::Random& random) const {
  return std::clamp(volume + random.Range(-volumeVariation, volumeVariation), 0.0f, 1.0f);
}

float SoundEvent::PickPitch(Engine::Random& random) const {
  return std::max(MinimumPitch, pitch + random.Range(-pitchVariation, pitchVariation));
}

float SoundEvent::GetPlaySeconds(const Engine::AudioClip* clip, float appliedPitch) const {
  if (!clip) return -1.0f;
  if (playPortion <= 0.0f || playPortion >= 1.0f) return -1.0f;
  // A clip of 2 seconds at portion 0.25 and pitch 1.25 is cut after 0.4 seconds. The magnitude of
  // the pitch counts, and its floor keeps the divisor above zero.
  const float seconds = clip->Length() * playPortion / std::max(std::fabs(appliedPitch), MinimumPitch);
  return std::max(seconds, ShortestCut);
}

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
