#include "Engine/Audio/AudioBackend.h"
#include "Engine/Audio/AudioLibraryLogs.h"
#include "Engine/Core/Log.h"

#if ENGINE_HAS_OPENAL

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Engine/Audio/AudioClip.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// Emscripten's OpenAL feeds Web Audio from a 25 ms timer on the page: 40 tasks a second on the
// main thread, each walking every source. The sounds here are whole clips, which it schedules in
// full when they start, so all the timer still does is notice that a sound has ended, and the
// backend asks for that itself (SourceState). The page schedules the context once when sound
// comes back, for a sound started while the page was hidden.
EM_JS(void, harrowmark_openal_stop_timer, (int contextId), {
  var context = typeof AL !== 'undefined' && AL.contexts ? AL.contexts[contextId] : null;
  if (context && context.interval) {
    clearInterval(context.interval);
    context.interval = null;
  }
});

// A playing sound made to loop after its clip had run out has nothing scheduled any more; the
// timer would have scheduled the loop, so the backend has the current context scheduled then.
EM_JS(void, harrowmark_openal_schedule, (), {
  if (typeof AL !== 'undefined' && AL.currentCtx && AL.scheduleContextAudio) AL.scheduleContextAudio(AL.currentCtx);
});
#endif

namespace Engine {

namespace {

// The state of a source as of now.
ALint SourceState(ALuint source) {
#ifdef __EMSCRIPTEN__
  // Emscripten's OpenAL moves a source's clock on (and marks an ended sound stopped) only from
  // its timer or when asked where the source is.
  ALfloat where = 0.0f;
  alGetSourcef(source, AL_SEC_OFFSET, &where);
#endif
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

// OpenAL allows a few hundred sources; the game needs under a hundred at its busiest.
constexpr std::size_t MaximumSources = 128;

// The engine works out gain and direction itself (AudioSystem), so OpenAL only pans: every
// source sits at unit distance around the listener with distance attenuation off. OpenAL's
// space is right-handed with -z ahead; ours has +z ahead.
class OpenALBackend final : public AudioBackend {
 public:
  OpenALBackend(ALCdevice* openedDevice, ALCcontext* createdContext) : device(openedDevice), context(createdContext) {
    MakeCurrent();
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, 1.0f);
    slots.reserve(MaximumSources);
    buffers.reserve(64);
  }

  ~OpenALBackend() override {
    MakeCurrent();
    for (Slot& slot : slots) {
      alSourceStop(slot.source);
      alSourcei(slot.source, AL_BUFFER, 0);
      alDeleteSources(1, &slot.source);
    }
    for (CachedBuffer& cached : buffers) alDeleteBuffers(1, &cached.buffer);
    alcMakeContextCurrent(nullptr);
    madeCurrent = nullptr;
    alcDestroyContext(context);
    alcCloseDevice(device);
  }

  std::string_view Name() const override { return "OpenAL"; }

  SoundId Start(const std::shared_ptr<const AudioClip>& clip, const SoundMix& mix) override {
    if (!clip || clip->FrameCount() == 0) return 0;
    MakeCurrent();
    const ALuint buffer = BufferFor(clip);
    if (buffer == 0) return 0;
    Slot* slot = FreeSlot(buffer);
    if (!slot) return 0;
    slot->clip = clip;
    slot->busy = true;
    ++slot->generation;
    // A stopped source keeps its buffer and settings, and playing it starts from the
    // beginning: a reused voice (most sounds in a battle: the same shot again) is told only
    // what differs; a new one everything.
    if (slot->attached != buffer) alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
    slot->attached = buffer;
    Apply(*slot, mix, !slot->told);
    slot->told = true;
    alSourcePlay(slot->source);
    return (static_cast<SoundId>(slot->generation) << 32) | static_cast<SoundId>(slot - slots.data() + 1);
  }

  void Change(SoundId id, const SoundMix& mix) override {
    if (Slot* slot = Find(id)) {
      MakeCurrent();
      Apply(*slot, mix, false);
    }
  }

  void Stop(SoundId id) override {
    if (Slot* slot = Find(id)) {
      MakeCurrent();
      Release(*slot, true);
    }
  }

  bool IsPlaying(SoundId id) const override {
    Slot* slot = const_cast<OpenALBackend*>(this)->Find(id);
    if (!slot) return false;
    MakeCurrent();
    const ALint state = SourceState(slot->source);
    const bool playing = state == AL_PLAYING || state == AL_INITIAL;
    if (playing) slot->seenPlaying = updates;
    return playing;
  }

  void Update(float) override {
    MakeCurrent();
    // Finished sources go back to the pool and let go of their clips. The audio system has just
    // asked after every sound it plays; one seen playing since the last update is asked again
    // at the next (a sound ending in between is let go a frame later, which nobody hears).
    for (Slot& slot : slots) {
      if (!slot.busy || slot.seenPlaying == updates) continue;
      if (SourceState(slot.source) == AL_STOPPED) Release(slot, false);
    }
    ++updates;
  }

 private:
  struct Slot {
    ALuint source = 0;
    std::shared_ptr<const AudioClip> clip;
    std::uint32_t generation = 0;
    bool busy = false;
    // What the source was last told (once `told`), so a change sends only what differs, and the
    // buffer it holds.
    SoundMix sent;
    bool told = false;
    ALuint attached = 0;
    // The update count when IsPlaying last found it playing.
    mutable std::uint64_t seenPlaying = ~std::uint64_t{0};
  };
  struct CachedBuffer {
    std::weak_ptr<const AudioClip> clip;
    const AudioClip* address = nullptr;
    ALuint buffer = 0;
  };

  // Only the backends make OpenAL contexts current, so the one made current last is known
  // without asking the library at every call.
  void MakeCurrent() const {
    if (madeCurrent == context) return;
    alcMakeContextCurrent(context);
    madeCurrent = context;
  }

  Slot* Find(SoundId id) {
    const auto index = static_cast<std::size_t>(id & 0xFFFFFFFFu);
    if (index == 0 || index > slots.size()) return nullptr;
    Slot& slot = slots[index - 1];
    return slot.busy && slot.generation == static_cast<std::uint32_t>(id >> 32) ? &slot : nullptr;
  }

  // An idle voice that holds `buffer` already (the same shot again) needs the fewest calls.
  Slot* FreeSlot(ALuint buffer) {
    Slot* idle = nullptr;
    for (Slot& slot : slots) {
      if (slot.busy) continue;
      if (slot.attached == buffer) return &slot;
      if (!idle) idle = &slot;
    }
    if (idle) return idle;
    if (slots.size() >= MaximumSources) {
      if (!warnedFull) Log::Warning("Audio: every OpenAL source is busy; further sounds are dropped.");
      warnedFull = true;
      return nullptr;
    }
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
      if (!warnedFull) Log::Warning("Audio: OpenAL gives no more sources; further sounds are dropped.");
      warnedFull = true;
      return nullptr;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    slots.push_back({source, nullptr, 0, false, {}, false, 0, ~std::uint64_t{0}});
    return &slots.back();
  }

  // One OpenAL buffer per clip, kept while the clip lives; a clip freed and another made at
  // its address is told apart through the weak reference.
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    for (CachedBuffer& cached : buffers) {
      if (cached.address != clip.get()) continue;
      if (cached.clip.lock() == clip) return cached.buffer;
      // Idle sources may still hold the dead clip's buffer, which cannot be deleted while held.
      for (Slot& slot : slots)
        if (slot.attached == cached.buffer) {
          alSourcei(slot.source, AL_BUFFER, 0);
          slot.attached = 0;
        }
      alDeleteBuffers(1, &cached.buffer);
      cached = buffers.back();
      buffers.pop_back();
      break;
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    const ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip->samples.data(), static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)),
                 clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("Audio: OpenAL refused the clip \"" + clip->ResourcePath() + "\"; it plays silently.");
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    buffers.push_back({clip, clip.get(), buffer});
    return buffer;
  }

  // The director changes every playing sound every frame, mostly to the same values; each
  // call costs (in the browser a looping change even reschedules the source), so only what
  // differs from what the source holds is sent. A fresh sound sends everything.
  static void Apply(Slot& slot, const SoundMix& mix, bool fresh) {
    const float gain = std::max(0.0f, mix.gain);
    const float rate = std::max(0.01f, mix.rate);
    if (fresh || gain != slot.sent.gain) alSourcef(slot.source, AL_GAIN, gain);
    if (fresh || rate != slot.sent.rate) alSourcef(slot.source, AL_PITCH, rate);
    if (fresh || mix.loop != slot.sent.loop) {
      alSourcei(slot.source, AL_LOOPING, mix.loop ? AL_TRUE : AL_FALSE);
#ifdef __EMSCRIPTEN__
      if (!fresh && mix.loop) harrowmark_openal_schedule();
#endif
    }
    const Vec3 d = mix.direction;
    if (fresh || d.x != slot.sent.direction.x || d.y != slot.sent.direction.y || d.z != slot.sent.direction.z)
      alSource3f(slot.source, AL_POSITION, d.x, d.y, -d.z);
    slot.sent = {gain, rate, d, mix.loop};
  }

  // The source keeps its buffer for the next sound; the clip is let go.
  void Release(Slot& slot, bool playing) {
    if (playing) alSourceStop(slot.source);
    slot.clip.reset();
    slot.busy = false;
  }

  ALCdevice* device;
  ALCcontext* context;
  std::vector<Slot> slots;
  std::vector<CachedBuffer> buffers;
  std::uint64_t updates = 0;
  bool warnedFull = false;

 public:
  static inline ALCcontext* madeCurrent = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateOpenALAudioBackend(std::string& whyNot) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    whyNot = "no audio output device could be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    whyNot = "the audio output device gives no playback context";
    return nullptr;
  }
  OpenALBackend::madeCurrent = context;
#ifdef __EMSCRIPTEN__
  // Emscripten's context handles are its context numbers.
  harrowmark_openal_stop_timer(static_cast<int>(reinterpret_cast<std::intptr_t>(context)));
#endif
  return std::make_unique<OpenALBackend>(device, context);
}

}  // namespace Engine

#else

namespace Engine {

std::unique_ptr<AudioBackend> CreateOpenALAudioBackend(std::string& whyNot) {
  whyNot = "this build has no OpenAL";
  return nullptr;
}

}  // namespace Engine

#endif

namespace Engine {

std::unique_ptr<AudioBackend> CreateDeviceAudioBackend() {
  QuietAudioLibraryLogs();
  std::string whyNot;
  if (auto device = CreateOpenALAudioBackend(whyNot)) return device;
  Log::Warning("Audio: " + whyNot + "; the game runs without sound.");
  return CreateNullAudioBackend();
}

}  // namespace Engine
