/*
 * Renders sound one sample at a time and then shapes whole clips in place. Noise, filters and
 * oscillators carry state from call to call, so each voice needs its own object and one call per
 * output sample, in order. Envelopes, sweeps and modes are pure functions of the time in seconds
 * and may be evaluated in any order.
 */
#include "Tools/harrowmark-synth/Synth.h"

#include <algorithm>
#include <cmath>

namespace Synth {

// Adding 0.5 before the cast rounds to the nearest sample: 0.1 s gives 2205. A negative length
// gives an empty buffer.
Buffer::Buffer(double seconds) : samples(static_cast<std::size_t>(std::max(0.0, seconds) * SampleRate + 0.5), 0.0f) {}

void Buffer::Mix(const Buffer& other, double atSeconds, float gain) {
  const auto offset = static_cast<std::size_t>(std::max(0.0, atSeconds) * SampleRate + 0.5);
  if (offset + other.Size() > samples.size()) samples.resize(offset + other.Size(), 0.0f);
  // Sums are not limited here, so overlapping sounds may go beyond -1..1 until a later step scales
  // or clamps them.
  for (std::size_t i = 0; i < other.Size(); ++i) samples[offset + i] += other[i] * gain;
}

void Buffer::Normalize(float peak) {
  float loudest = 0.0f;
  for (float s : samples) loudest = std::max(loudest, std::fabs(s));
  // Silence has no peak to scale from, and dividing by it would fill the clip with invalid values.
  if (loudest <= 0.0f) return;
  const float scale = peak / loudest;
  for (float& s : samples) s *= scale;
}

void Buffer::Saturate(float drive) {
  // Dividing by tanh(drive) keeps full scale at full scale: with drive 2, an input of 1 stays 1
  // while 0.1 rises to about 0.2.
  const float norm = std::tanh(drive);
  for (float& s : samples) s = std::tanh(s * drive) / norm;
}

void Buffer::FadeIn(double seconds) {
  const auto n = std::min(samples.size(), static_cast<std::size_t>(seconds * SampleRate));
  for (std::size_t i = 0; i < n; ++i) samples[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void Buffer::FadeOut(double seconds) {
  const auto n = std::min(samples.size(), static_cast<std::size_t>(seconds * SampleRate));
  for (std::size_t i = 0; i < n; ++i) samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void Buffer::MakeLoop(double crossfadeSeconds) {
  // Capping at half the clip keeps the head and the tail from overlapping.
  const auto n = std::min(samples.size() / 2, static_cast<std::size_t>(crossfadeSeconds * SampleRate));
  if (n == 0) return;
  const std::size_t tail = samples.size() - n;
  // Equal-power crossfade: the tail fades out over the head fading in.
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(n);
    const auto in = static_cast<float>(std::sin(x * Pi / 2.0));
    const auto out = static_cast<float>(std::cos(x * Pi / 2.0));
    samples[i] = samples[i] * in + samples[tail + i] * out;
  }
  // Sample 0 now holds the old samples[tail], so jumping from the last kept sample to the start
  // continues the original wave.
  samples.resize(tail);
}

void Buffer::RemoveOffset() {
  if (samples.empty()) return;
  double sum = 0.0;
  for (float s : samples) sum += s;
  const auto mean = static_cast<float>(sum / static_cast<double>(samples.size()));
  for (float& s : samples) s -= mean;
}

float Noise::White() { return Unit() * 2.0f - 1.0f; }

float Noise::Unit() {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  const std::uint64_t bits = state * 0x2545F4914F6CDD1Dull;
  // The top 24 bits fit a float exactly, so the result can be 0 but stays just below 1.
  return static_cast<float>(bits >> 40) / static_cast<float>(1ull << 24);
}

float Noise::Red() {
  // The leak bounds the sum at 0.15 / 0.015 = 10, so the output can exceed -1..1.
  red = red * 0.985f + White() * 0.15f;
  return red;
}

// Low, Band and High each advance the two integrators, so call this once when several outputs of
// the same input are needed. The cutoff stops at 9922.5 Hz because tan grows without bound towards
// half the sample rate.
Filter::Output Filter::Process(float input, float cutoffHz, float resonance) {
  const double limited = std::clamp(static_cast<double>(cutoffHz), 10.0, SampleRate * 0.45);
  const auto g = static_cast<float>(std::tan(Pi * limited / SampleRate));
  const float k = 1.0f / std::max(0.05f, resonance);
  const float a1 = 1.0f / (1.0f + g * (g + k));
  const float a2 = g * a1;
  const float a3 = g * a2;
  const float v3 = input - ic2;
  const float v1 = a1 * ic1 + a2 * v3;
  const float v2 = ic2 + a2 * ic1 + a3 * v3;
  ic1 = 2.0f * v1 - ic1;
  ic2 = 2.0f * v2 - ic2;
  return {v2, v1, input - k * v1 - v2};
}

// Returns the phase before stepping, so a new oscillator starts at 0. Steps stay below half a
// cycle, which is why one subtraction is enough to wrap. 441 Hz advances 0.02 per sample.
double Oscillator::Advance(double hz) {
  lastIncrement = std::clamp(hz / SampleRate, 0.0, 0.49);
  const double current = phase;
  phase += lastIncrement;
  if (phase >= 1.0) phase -= 1.0;
  return current;
}

float Oscillator::Sine(double hz) { return static_cast<float>(std::sin(2.0 * Pi * Advance(hz))); }

namespace {
// The correction that rounds off a step at phase 0 over one sample either side.
double PolyBlep(double t, double dt) {
  if (dt <= 0.0) return 0.0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

float Oscillator::Saw(double hz) {
  const double t = Advance(hz);
  return static_cast<float>(2.0 * t - 1.0 - PolyBlep(t, lastIncrement));
}

float Oscillator::Square(double hz, double pulseWidth) {
  const double t = Advance(hz);
  double value = t < pulseWidth ? 1.0 : -1.0;
  value += PolyBlep(t, lastIncrement);
  // Moves the falling edge to phase 0, where PolyBlep expects a step: width 0.25 at phase 0.2
  // gives 0.95.
  double shifted = t - pulseWidth;
  if (shifted < 0.0) shifted += 1.0;
  value -= PolyBlep(shifted, lastIncrement);
  return static_cast<float>(value);
}

float Oscillator::Triangle(double hz) {
  // Its harmonics fall by 12 dB an octave, so the plain shape aliases little.
  const double t = Advance(hz);
  return static_cast<float>(4.0 * std::fabs(t - 0.5) - 1.0);
}

float Decay(double t, double tau) { return t < 0.0 ? 0.0f : static_cast<float>(std::exp(-t / tau)); }

float AttackDecay(double t, double attack, double tau) {
  if (t < 0.0) return 0.0f;
  // A zero attack skips this division and starts at the full level.
  if (t < attack) return static_cast<float>(t / attack);
  return Decay(t - attack, tau);
}

float Window(double t, double start, double length) {
  if (t < start || t > start + length || length <= 0.0) return 0.0f;
  const double x = (t - start) / length;
  return static_cast<float>(0.5 - 0.5 * std::cos(2.0 * Pi * x));
}

double Sweep(double t, double from, double to, double seconds) {
  const double x = std::clamp(t / seconds, 0.0, 1.0);
  // Equal times give equal ratios: 200 to 800 passes 400 halfway. Both ends must be nonzero and of
  // the same sign.
  return from * std::pow(to / from, x);
}

float Mode(double t, double hz, double tau) {
  if (t < 0.0) return 0.0f;
  return static_cast<float>(std::sin(2.0 * Pi * hz * t) * std::exp(-t / tau));
}

}  // namespace Synth
