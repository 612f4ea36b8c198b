#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Math/Vec3.h"

namespace Engine {

class AudioClip;

// One playing sound as the backend hears it; 0 is no sound. An id names only its own sound:
// once that sound is over, the id reads as not playing even when its slot plays another.
using SoundId = std::uint64_t;

// Everything about a sound that the engine has already worked out: the backend only plays it.
struct SoundMix {
  // Linear gain with volume, mixer group, distance and listener volume applied.
  float gain = 1.0f;
  // Playback speed, above 0; 1 is the recording's own speed.
  float rate = 1.0f;
  // Where the sound comes from, seen by the listener: unit length, x right, y up, z ahead.
  // Only mono clips are placed; stereo clips play as recorded.
  Vec3 direction{0.0f, 0.0f, 1.0f};
  bool loop = false;
};

// The output device behind the world's audio. Calls come from the frame's thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view Name() const = 0;
  // Starts `clip` from its beginning; 0 when it cannot play. The backend keeps the clip
  // alive while it plays.
  virtual SoundId Start(const std::shared_ptr<const AudioClip>& clip, const SoundMix& mix) = 0;
  virtual void Change(SoundId id, const SoundMix& mix) = 0;
  virtual void Stop(SoundId id) = 0;
  virtual bool IsPlaying(SoundId id) const = 0;
  // Once a frame, after every change of the frame, with the real seconds that frame took.
  virtual void Update(float realDeltaSeconds) = 0;
};

// Plays nothing aloud; sounds advance on the real time given to Update (see AudioBackendNull.h).
std::unique_ptr<AudioBackend> CreateNullAudioBackend();

// OpenAL on the system's default output device, or null with `whyNot` filled when this build
// has no OpenAL or no device opens.
std::unique_ptr<AudioBackend> CreateOpenALAudioBackend(std::string& whyNot);

// What a desktop or browser build plays through: OpenAL when a device opens, else the null
// backend after one warning, so the game runs silently on a machine without a sound card.
std::unique_ptr<AudioBackend> CreateDeviceAudioBackend();

}  // namespace Engine
