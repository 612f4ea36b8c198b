#pragma once
#include <cstdint>
#include <vector>

// Building blocks of the game's sounds: noise, oscillators, filters and envelopes, all
// deterministic so that the same recipe always renders the same file.
namespace Synth {

constexpr int SampleRate = 22050;
constexpr double Pi = 3.14159265358979323846;

// Mono samples in -1..1 at SampleRate.
class Buffer {
 public:
  explicit Buffer(double seconds = 0.0);
  std::size_t Size() const { return samples.size(); }
  double Seconds() const { return static_cast<double>(samples.size()) / SampleRate; }
  float& operator[](std::size_t i) { return samples[i]; }
  float operator[](std::size_t i) const { return samples[i]; }
  const std::vector<float>& Samples() const { return samples; }

  // Mixes `other` in from `atSeconds`, growing this buffer when it runs past the end.
  void Mix(const Buffer& other, double atSeconds = 0.0, float gain = 1.0f);
  // Scales so the loudest sample reaches `peak`.
  void Normalize(float peak);
  // A gentle tanh saturation; `drive` 1 leaves quiet material almost untouched.
  void Saturate(float drive);
  void FadeIn(double seconds);
  void FadeOut(double seconds);
  // Folds the last `crossfadeSeconds` over the start and drops them, so the clip repeats
  // without a seam; the result is that much shorter.
  void MakeLoop(double crossfadeSeconds);
  // Removes any constant offset, so the clip starts and ends at rest.
  void RemoveOffset();

 private:
  std::vector<float> samples;
};

// xorshift64*: a fixed sequence per seed.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  // Uniform in -1..1.
  float White();
  // Uniform in 0..1.
  float Unit();
  // Brown-ish: integrated white noise leaking back to 0.
  float Red();

 private:
  std::uint64_t state;
  float red = 0.0f;
};

// Zero-delay-feedback state-variable filter: low, band and high pass of one input.
class Filter {
 public:
  struct Output {
    float low, band, high;
  };
  Output Process(float input, float cutoffHz, float resonance);
  float Low(float input, float cutoffHz, float resonance = 0.7f) { return Process(input, cutoffHz, resonance).low; }
  float Band(float input, float cutoffHz, float resonance = 0.7f) { return Process(input, cutoffHz, resonance).band; }
  float High(float input, float cutoffHz, float resonance = 0.7f) { return Process(input, cutoffHz, resonance).high; }

 private:
  float ic1 = 0.0f, ic2 = 0.0f;
};

// A phase-accumulating oscillator; the frequency may change every sample.
class Oscillator {
 public:
  float Sine(double hz);
  // Band-limited (PolyBLEP) saw and square, so high notes do not alias at 22 kHz.
  float Saw(double hz);
  float Square(double hz, double pulseWidth = 0.5);
  float Triangle(double hz);

 private:
  double Advance(double hz);
  double phase = 0.0;
  double lastIncrement = 0.0;
};

// Envelopes over seconds since the start of a sound.
float Decay(double t, double tau);
// Linear rise over `attack`, then an exponential fall with time constant `tau`.
float AttackDecay(double t, double attack, double tau);
// 0 outside [start, start + length], a raised-cosine bump inside.
float Window(double t, double start, double length);
// From `from` to `to` over `seconds` on a logarithmic scale (how pitch sweeps sound even).
double Sweep(double t, double from, double to, double seconds);

// A struck resonant body: a damped sine of one mode.
float Mode(double t, double hz, double tau);

}  // namespace Synth
