#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "Engine/Audio/AudioBackend.h"
#include "Engine/Audio/AudioClip.h"

namespace Engine {

// The backend of headless runs and tests: nothing is heard, but every sound keeps its place
// in the clip on real time, so a sound stops after its clip's length divided by its rate,
// and tests can see what plays, how loud and from where. A sound started during a frame
// begins moving with the next frame's update.
class NullAudioBackend final : public AudioBackend {
 public:
  struct Sound {
    std::shared_ptr<const AudioClip> clip;
    SoundMix mix;
    double seconds = 0.0;  // played so far, in clip time
    bool playing = false;
    bool fresh = false;    // started since the last update
    std::uint32_t generation = 0;
  };

  NullAudioBackend();
  std::string_view Name() const override { return "null"; }
  SoundId Start(const std::shared_ptr<const AudioClip>& clip, const SoundMix& mix) override;
  void Change(SoundId id, const SoundMix& mix) override;
  void Stop(SoundId id) override;
  bool IsPlaying(SoundId id) const override;
  void Update(float realDeltaSeconds) override;

  // Every slot, finished ones included; a slot is reused by later sounds.
  std::span<const Sound> Sounds() const { return sounds; }
  // The sound of an id while it plays, else null.
  const Sound* Find(SoundId id) const;
  int PlayingCount() const;
  int PlayingCount(const AudioClip* clip) const;
  // The latest started sound of `clip` that still plays, or null.
  const Sound* Playing(const AudioClip* clip) const;
  // How many sounds were ever started.
  std::uint64_t StartedCount() const { return started; }

 private:
  Sound* Slot(SoundId id);
  std::vector<Sound> sounds;
  std::vector<std::uint64_t> startOrder;  // per slot: the started count when it began
  std::uint64_t started = 0;
};

}  // namespace Engine
