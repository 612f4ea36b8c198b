#include "Tools/harrowmark-synth/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Synth {

namespace {

template <class F>
Buffer Render(double seconds, F&& sample) {
  Buffer out(seconds);
  for (std::size_t i = 0; i < out.Size(); ++i) out[i] = sample(static_cast<double>(i) / SampleRate);
  return out;
}

// Sparse clicks whose density falls off with time: dirt, debris, sparks.
Buffer Crackle(double seconds, std::uint64_t seed, double perSecond, double tau, float brightnessHz) {
  Noise noise(seed);
  Filter first, second;
  return Render(seconds, [&](double t) {
    const double density = perSecond * Decay(t, tau) / SampleRate;
    float impulse = 0.0f;
    if (noise.Unit() < density) impulse = noise.White() * 4.0f;
    // Two band passes in a row keep each grain to its band instead of a full-range click.
    return second.Band(first.Band(impulse, brightnessHz, 1.5f), brightnessHz, 1.5f);
  });
}

// A struck metal body: inharmonic modes, the higher ones dying faster.
Buffer Metal(double seconds, std::span<const double> modes, double tau) {
  Buffer ring = Render(seconds, [&](double t) {
    float sum = 0.0f;
    for (std::size_t k = 0; k < modes.size(); ++k)
      sum += Mode(t, modes[k], tau / (1.0 + 0.6 * static_cast<double>(k))) / static_cast<float>(k + 1);
    return sum;
  });
  ring.FadeOut(seconds * 0.3);
  return ring;
}

// The rolling heart of every explosion: noise whose brightness and level fall together,
// a sub-bass drop and a sharp front.
Buffer Blast(double seconds, std::uint64_t seed, double size) {
  Noise noise(seed);
  Filter body, rumble, crack;
  Oscillator sub;
  Buffer boom = Render(seconds, [&](double t) {
    const float white = noise.White();
    const double cutoff = Sweep(t, 3200.0, 160.0, 0.5 * size);
    const float roar = body.Low(white, static_cast<float>(cutoff), 0.8f) * AttackDecay(t, 0.004, 0.28 * size);
    const float low = rumble.Low(noise.Red(), 140.0f, 0.9f) * AttackDecay(t, 0.02, 0.7 * size) * 0.6f;
    const float front = crack.High(white, 1500.0f) * Decay(t, 0.012);
    const float drop = sub.Sine(Sweep(t, 90.0, 32.0, 0.4 * size)) * AttackDecay(t, 0.003, 0.25 * size);
    return roar + low + front * 0.6f + drop * 0.7f;
  });
  boom.Mix(Crackle(seconds, seed + 7, 260.0, 0.35 * size, 2600.0f), 0.03, 0.12f);
  boom.Saturate(1.3f);
  return boom;
}

// 1 inside [0, length] with linear ramps of `ramp` at both ends, so tones start and stop
// without a click.
float Gate(double t, double length, double ramp) {
  if (t < 0.0 || t > length) return 0.0f;
  return static_cast<float>(std::min({1.0, t / ramp, (length - t) / ramp}));
}

Buffer Finish(Buffer b, float peak, double fadeOut = 0.01) {
  b.RemoveOffset();
  b.FadeOut(fadeOut);
  b.Normalize(peak);
  return b;
}

// Weapon ----------------------------------------------------------------------------------

Buffer MachineGunShot() {
  // A hard crack in the first 20 ms, the barrel's thump, then the valley's echo; the sound
  // event keeps only the front part so that rapid fire stays distinct.
  Noise noise(11);
  Filter crack, body, tail, thumpTone;
  Oscillator thump;
  Buffer shot = Render(0.34, [&](double t) {
    const float white = noise.White();
    const float front = crack.High(white, 1800.0f) * AttackDecay(t, 0.0004, 0.010);
    const float mid = body.Band(white, static_cast<float>(Sweep(t, 2400.0, 600.0, 0.06)), 0.8f) * AttackDecay(t, 0.0008, 0.032);
    const float low = thumpTone.Low(thump.Sine(Sweep(t, 160.0, 55.0, 0.05)), 400.0f) * AttackDecay(t, 0.001, 0.035);
    const float echo = tail.Low(white, 700.0f, 0.6f) * AttackDecay(t - 0.025, 0.02, 0.09) * 0.35f;
    return front * 1.2f + mid * 1.4f + low * 1.3f + echo;
  });
  shot.Saturate(2.2f);
  return Finish(shot, 0.95f, 0.04);
}

Buffer EmptyClick() {
  // The firing pin falling on nothing: two small clicks with a thin metallic ring.
  Noise noise(21);
  Filter tick;
  Buffer b = Render(0.09, [&](double t) {
    const float n = tick.High(noise.White(), 3000.0f);
    return n * (Decay(t, 0.0015) + 0.5f * Decay(t - 0.028, 0.0012)) + Mode(t, 2350.0, 0.012) * 0.35f +
           Mode(t - 0.028, 3100.0, 0.008) * 0.2f;
  });
  return Finish(b, 0.7f);
}

Buffer ReloadStart() {
  // Catch released, the magazine sliding out, and a dull drop.
  Noise noise(31);
  Filter slide, drop;
  constexpr std::array<double, 3> catchModes{1650.0, 2870.0, 4120.0};
  constexpr std::array<double, 3> dropModes{380.0, 910.0, 1480.0};
  Buffer b = Render(0.5, [&](double t) {
    const float scrape = slide.Band(noise.White(), static_cast<float>(Sweep(t, 2200.0, 3600.0, 0.2)), 1.5f) *
                         Window(t, 0.04, 0.2) * 0.6f;
    const float thud = drop.Low(noise.White(), 900.0f) * Decay(t - 0.3, 0.03) * (t >= 0.3 ? 1.0f : 0.0f);
    return scrape + thud;
  });
  b.Mix(Metal(0.12, catchModes, 0.02), 0.0, 0.7f);
  b.Mix(Metal(0.2, dropModes, 0.04), 0.3, 0.6f);
  return Finish(b, 0.75f);
}

Buffer ReloadFinish() {
  // The magazine seated, the bolt drawn back over its ratchet and slammed home.
  Noise noise(41);
  Filter ratchet;
  constexpr std::array<double, 4> seatModes{720.0, 1710.0, 3120.0, 4480.0};
  constexpr std::array<double, 4> boltModes{540.0, 1290.0, 2630.0, 3950.0};
  Buffer b = Render(0.48, [&](double t) {
    float pulses = 0.0f;
    if (t > 0.14 && t < 0.26) {
      const double local = std::fmod(t - 0.14, 0.02);
      pulses = ratchet.Band(noise.White(), 3300.0f, 2.0f) * Decay(local, 0.002);
    } else {
      ratchet.Band(0.0f, 3300.0f, 2.0f);
    }
    return pulses * 0.5f;
  });
  b.Mix(Metal(0.14, seatModes, 0.025), 0.0, 0.8f);
  b.Mix(Metal(0.18, boltModes, 0.035), 0.3, 1.0f);
  return Finish(b, 0.8f);
}

// Impacts ---------------------------------------------------------------------------------

Buffer ImpactGround() {
  // A dull thud in soil with a sprinkle of falling dirt.
  Noise noise(51);
  Filter thudFilter;
  Oscillator low;
  Buffer b = Render(0.3, [&](double t) {
    const float thud = thudFilter.Low(noise.White(), static_cast<float>(Sweep(t, 1400.0, 300.0, 0.08)), 0.9f) *
                       AttackDecay(t, 0.001, 0.035);
    return thud * 1.3f + low.Sine(Sweep(t, 120.0, 50.0, 0.08)) * AttackDecay(t, 0.001, 0.045) * 0.7f;
  });
  b.Mix(Crackle(0.28, 52, 900.0, 0.07, 2400.0f), 0.01, 0.25f);
  return Finish(b, 0.85f, 0.05);
}

Buffer ImpactWater() {
  // A plop as the bullet enters, the splash's hiss and a few rising bubbles.
  Noise noise(61);
  Filter splash;
  Oscillator plop;
  Buffer b = Render(0.5, [&](double t) {
    const float hiss = splash.Band(noise.White(), static_cast<float>(Sweep(t, 1100.0, 3800.0, 0.25)), 0.9f) *
                       AttackDecay(t, 0.006, 0.11);
    const float drop = plop.Sine(Sweep(t, 900.0, 260.0, 0.04)) * AttackDecay(t, 0.001, 0.03);
    return hiss + drop * 0.8f;
  });
  Noise place(62);
  for (int k = 0; k < 5; ++k) {
    const double start = 0.05 + place.Unit() * 0.3;
    const double base = 500.0 + place.Unit() * 600.0;
    Oscillator bubble;
    Buffer one = Render(0.05, [&](double t) { return bubble.Sine(base * (1.0 + 1.8 * t / 0.05)) * Decay(t, 0.015); });
    b.Mix(one, start, 0.25f);
  }
  return Finish(b, 0.8f, 0.06);
}

Buffer ImpactMetal() {
  // A hard spark of a tick, a bright ping, and the ricochet whining away.
  Noise noise(71);
  Filter tick;
  Oscillator whine;
  constexpr std::array<double, 5> modes{1870.0, 3020.0, 4410.0, 6150.0, 7930.0};
  Buffer b = Render(0.42, [&](double t) {
    const float spark = tick.High(noise.White(), 4000.0f) * Decay(t, 0.003);
    const float ricochet = whine.Sine(Sweep(t - 0.02, 3600.0, 1700.0, 0.32)) * Window(t, 0.02, 0.36) * 0.25f;
    return spark + ricochet;
  });
  b.Mix(Metal(0.4, modes, 0.12), 0.0, 0.8f);
  return Finish(b, 0.8f, 0.05);
}

// Enemies ---------------------------------------------------------------------------------

Buffer EnemyHit() {
  // A bullet on armour plate: a knock with a short metallic edge.
  Noise noise(81);
  Filter knock;
  constexpr std::array<double, 3> plate{310.0, 770.0, 1540.0};
  Buffer b = Render(0.18, [&](double t) { return knock.Band(noise.White(), 1200.0f, 0.8f) * Decay(t, 0.008); });
  b.Mix(Metal(0.18, plate, 0.035), 0.0, 1.0f);
  return Finish(b, 0.8f, 0.03);
}

Buffer EnemyDefeated() {
  // A small, close explosion with a falling whistle of the wreck.
  Buffer b = Blast(0.9, 91, 0.8);
  Oscillator whistle;
  b.Mix(Render(0.5, [&](double t) { return whistle.Sine(Sweep(t, 1400.0, 500.0, 0.5)) * Window(t, 0.0, 0.5) * 0.12f; }),
        0.02);
  return Finish(b, 0.9f, 0.15);
}

Buffer Explosion() { return Finish(Blast(1.6, 101, 1.3), 0.95f, 0.3); }

Buffer AircraftCrashLoop() {
  // A falling aircraft: the engine screaming with a wobble and the wind tearing past. Every
  // periodic part repeats a whole number of times in the loop, and the seam is crossfaded.
  constexpr double loop = 2.0;
  constexpr double fade = 0.25;
  Noise noise(111);
  Filter wind, roar;
  Oscillator scream, harmonic, engine;
  Buffer b = Render(loop + fade, [&](double t) {
    const double wobble = std::sin(2.0 * Pi * 3.0 * t);
    const double pitch = 980.0 + 45.0 * wobble;
    const float tone = scream.Sine(pitch) * 0.5f + harmonic.Sine(pitch * 2.01) * 0.18f;
    const float gusts = 0.7f + 0.3f * static_cast<float>(std::sin(2.0 * Pi * 1.5 * t));
    const float air = wind.Band(noise.White(), static_cast<float>(1300.0 + 400.0 * wobble), 0.7f) * gusts;
    const float motor = roar.Low(engine.Saw(92.0 + 4.0 * wobble), 600.0f) * 0.45f;
    return tone * 0.6f + air * 0.9f + motor;
  });
  b.MakeLoop(fade);
  b.RemoveOffset();
  b.Normalize(0.7f);
  return b;
}

Buffer AircraftCrashImpact() {
  // The wreck hitting the ground: the biggest explosion, torn metal and debris raining down.
  Buffer b = Blast(1.8, 121, 1.5);
  constexpr std::array<double, 5> wreck{187.0, 433.0, 691.0, 1033.0, 1618.0};
  b.Mix(Metal(0.8, wreck, 0.25), 0.0, 0.25f);
  b.Mix(Crackle(1.2, 122, 500.0, 0.4, 1800.0f), 0.25, 0.4f);
  return Finish(b, 0.95f, 0.35);
}

// Player base -----------------------------------------------------------------------------

Buffer AreaBlast() {
  // A rising charge, then a wide, long blast with a shimmering tail.
  Noise noise(131);
  Filter rise, shimmer;
  Buffer b = Render(0.4, [&](double t) {
    return rise.Band(noise.White(), static_cast<float>(Sweep(t, 300.0, 4500.0, 0.38)), 1.2f) *
           static_cast<float>(std::pow(t / 0.4, 2.0)) * 0.8f;
  });
  b.Mix(Blast(1.8, 132, 1.6), 0.36, 1.1f);
  b.Mix(Render(1.6, [&](double t) { return shimmer.High(noise.White(), 5000.0f) * AttackDecay(t, 0.02, 0.5) * 0.18f; }),
        0.38);
  return Finish(b, 0.95f, 0.35);
}

Buffer BaseHit() {
  // A heavy shell on the base: a deep hit and the structure ringing.
  Buffer b = Blast(0.7, 141, 0.6);
  constexpr std::array<double, 4> hull{240.0, 610.0, 1130.0, 1790.0};
  b.Mix(Metal(0.7, hull, 0.22), 0.0, 0.6f);
  Oscillator sub;
  b.Mix(Render(0.3, [&](double t) { return sub.Sine(Sweep(t, 70.0, 40.0, 0.3)) * AttackDecay(t, 0.002, 0.12); }), 0.0,
        0.8f);
  return Finish(b, 0.9f, 0.15);
}

Buffer ArmorBroken() {
  // Plating shattering: a crash of bright fragments and a falling alarm tone.
  Noise noise(151);
  Filter crash, toneFilter;
  Oscillator alarm;
  Buffer b = Render(0.9, [&](double t) {
    const float burst = crash.High(noise.White(), 2500.0f) * AttackDecay(t, 0.002, 0.08);
    const float drop = toneFilter.Low(alarm.Square(Sweep(t, 820.0, 190.0, 0.7)), 2200.0f) * Window(t, 0.05, 0.8) * 0.35f;
    return burst * 0.8f + drop;
  });
  Noise place(152);
  for (int k = 0; k < 14; ++k) {
    const double at = place.Unit() * 0.35 * place.Unit();
    const std::array<double, 2> shard{2200.0 + place.Unit() * 4500.0, 3100.0 + place.Unit() * 3800.0};
    b.Mix(Metal(0.12, shard, 0.025), at, 0.25f);
  }
  return Finish(b, 0.85f, 0.1);
}

// Objectives ------------------------------------------------------------------------------

// A brass-like note: saw through a filter that opens with the note and a slight vibrato.
Buffer Brass(double hz, double seconds, std::uint64_t seed) {
  Oscillator a, b;
  Filter tone;
  Noise breath(seed);
  return Render(seconds, [&](double t) {
    const double vibrato = 1.0 + 0.006 * std::sin(2.0 * Pi * 5.5 * t) * std::min(1.0, t / 0.2);
    const float saw = a.Saw(hz * vibrato) * 0.6f + b.Saw(hz * 1.004 * vibrato) * 0.4f;
    const float open = AttackDecay(t, 0.05, 0.6);
    const auto cutoff = static_cast<float>(400.0 + 2600.0 * open);
    const float level = std::min(1.0f, static_cast<float>(t / 0.03)) * Window(t, -seconds, 2.0 * seconds);
    return tone.Low(saw + breath.White() * 0.03f, cutoff, 0.9f) * level;
  });
}

Buffer WaveStart() {
  // A short call to arms: a rising fourth on a horn.
  Buffer b;
  b.Mix(Brass(196.0, 0.35, 161), 0.0, 0.8f);
  b.Mix(Brass(261.6, 0.65, 162), 0.3, 1.0f);
  return Finish(b, 0.8f, 0.1);
}

// A bell: a pure partial, its inharmonic overtone and a soft strike.
Buffer Bell(double hz, double seconds) {
  Buffer ring = Render(seconds, [&](double t) {
    return Mode(t, hz, 0.45) + Mode(t, hz * 2.76, 0.18) * 0.35f + Mode(t, hz * 5.4, 0.06) * 0.15f;
  });
  ring.FadeOut(seconds * 0.4);
  return ring;
}

Buffer WaveClear() {
  // Relief: a rising major arpeggio on bells.
  constexpr std::array<double, 4> notes{523.25, 659.25, 783.99, 1046.5};
  Buffer b;
  for (std::size_t k = 0; k < notes.size(); ++k) b.Mix(Bell(notes[k], 0.8), 0.11 * static_cast<double>(k), 0.6f);
  return Finish(b, 0.8f, 0.15);
}

Buffer GameOver() {
  // A falling minor line on the horn over a low drum.
  Buffer b;
  b.Mix(Brass(392.0, 0.45, 171), 0.0, 0.7f);
  b.Mix(Brass(311.1, 0.45, 172), 0.4, 0.7f);
  b.Mix(Brass(261.6, 1.2, 173), 0.8, 0.9f);
  Oscillator drum;
  b.Mix(Render(0.8, [&](double t) { return drum.Sine(Sweep(t, 110.0, 45.0, 0.3)) * AttackDecay(t, 0.002, 0.25); }), 0.8,
        0.9f);
  return Finish(b, 0.85f, 0.3);
}

// Incoming warnings: four different alerts, so the ear can tell the route without looking ---

Buffer WarningRoad() {
  // Two-tone beep, high then low, twice.
  Oscillator o;
  Filter soft;
  return Finish(Render(0.62, [&](double t) {
                  const double slot = std::fmod(t, 0.16);
                  const int index = static_cast<int>(t / 0.16);
                  const double hz = index % 2 == 0 ? 880.0 : 660.0;
                  const float gate = Gate(slot, 0.14, 0.004);
                  return soft.Low(o.Square(hz), 3000.0f) * gate * (index < 4 ? 1.0f : 0.0f);
                }),
                0.7f);
}

Buffer WarningSea() {
  // A ship's horn: low, wide and slow to speak.
  Oscillator a, b;
  Filter tone;
  return Finish(Render(0.8, [&](double t) {
                  const float level = std::min(1.0f, static_cast<float>(t / 0.08)) * (t > 0.62 ? Decay(t - 0.62, 0.05) : 1.0f);
                  return tone.Low(a.Saw(110.0) * 0.6f + b.Saw(165.2) * 0.4f, 900.0f, 1.1f) * level;
                }),
                0.8f);
}

Buffer WarningAir() {
  // A siren sweeping up and back down.
  Oscillator o, h;
  return Finish(Render(0.75, [&](double t) {
                  const double hz = 600.0 + 650.0 * std::sin(Pi * t / 0.75);
                  return (o.Sine(hz) * 0.8f + h.Triangle(hz * 2.0) * 0.3f) * Window(t, 0.0, 0.75) * 1.3f;
                }),
                0.7f);
}

Buffer WarningLowland() {
  // Three quick pulses on one note.
  Oscillator o;
  return Finish(Render(0.5, [&](double t) {
                  const double slot = std::fmod(t, 0.14);
                  const float level = t < 0.42 ? Gate(slot, 0.085, 0.004) * Decay(slot, 0.09) : 0.0f;
                  return o.Triangle(1046.5) * level;
                }),
                0.7f);
}

// Interface -------------------------------------------------------------------------------

Buffer ButtonClick() {
  // A soft, short tick.
  Noise noise(181);
  Filter tick;
  return Finish(Render(0.05, [&](double t) {
                  return Mode(t, 1900.0, 0.008) * 0.8f + tick.High(noise.White(), 3500.0f) * Decay(t, 0.001) * 0.6f;
                }),
                0.6f);
}

Buffer Blip(double from, double to) {
  Oscillator o;
  return Render(0.19, [&](double t) {
    const double hz = t < 0.08 ? from : to;
    return o.Sine(hz) * (AttackDecay(t, 0.003, 0.03) + AttackDecay(t - 0.08, 0.003, 0.05));
  });
}

Buffer MenuOpen() { return Finish(Blip(587.3, 880.0), 0.6f, 0.02); }
Buffer MenuClose() { return Finish(Blip(880.0, 587.3), 0.6f, 0.02); }

// Ambience --------------------------------------------------------------------------------

Buffer ValleyAmbience() {
  // Wind over the valley: low, slowly breathing noise with a faint rustle of grass; the
  // swells repeat whole times in the loop.
  constexpr double loop = 4.0;
  constexpr double fade = 0.5;
  Noise noise(191);
  Filter whistle, body, grass;
  Buffer b = Render(loop + fade, [&](double t) {
    const double swell = 0.5 + 0.3 * std::sin(2.0 * Pi * t / 4.0) + 0.2 * std::sin(2.0 * Pi * t / 1.333333 + 1.0);
    const float white = noise.White();
    const float tone = whistle.Band(white, static_cast<float>(280.0 + 320.0 * swell), 1.4f) * 0.5f;
    const float low = body.Low(noise.Red(), 220.0f, 0.7f) * 0.8f;
    const float rustle = grass.Band(white, 4200.0f, 0.5f) * static_cast<float>(0.008 + 0.012 * swell);
    return (tone + low) * static_cast<float>(0.5 + 0.5 * swell) + rustle;
  });
  b.MakeLoop(fade);
  b.RemoveOffset();
  b.Normalize(0.45f);
  return b;
}

constexpr std::array<Recipe, 26> Recipes{{
    {"MachineGunShot", "the turret's shot", MachineGunShot},
    {"EmptyClick", "trigger on an empty magazine", EmptyClick},
    {"ReloadStart", "magazine out", ReloadStart},
    {"ReloadFinish", "magazine in, bolt home", ReloadFinish},
    {"ImpactGround", "bullet into soil", ImpactGround},
    {"ImpactWater", "bullet into water", ImpactWater},
    {"ImpactMetal", "bullet on metal", ImpactMetal},
    {"EnemyHit", "bullet on an enemy's armour", EnemyHit},
    {"EnemyDefeated", "an enemy destroyed", EnemyDefeated},
    {"Explosion", "a vehicle exploding", Explosion},
    {"AircraftCrashLoop", "a falling aircraft (loops)", AircraftCrashLoop},
    {"AircraftCrashImpact", "a falling aircraft hitting the ground", AircraftCrashImpact},
    {"AreaBlast", "the area blast", AreaBlast},
    {"BaseHit", "a shot hitting the base", BaseHit},
    {"ArmorBroken", "the base's armour gone", ArmorBroken},
    {"WaveStart", "a wave begins", WaveStart},
    {"WaveClear", "a wave cleared", WaveClear},
    {"GameOver", "the base is lost", GameOver},
    {"WarningRoad", "fire from the road", WarningRoad},
    {"WarningSea", "fire from the sea", WarningSea},
    {"WarningAir", "fire from the air", WarningAir},
    {"WarningLowland", "fire from the lowland", WarningLowland},
    {"ButtonClick", "an interface button", ButtonClick},
    {"MenuOpen", "a menu opening", MenuOpen},
    {"MenuClose", "a menu closing", MenuClose},
    {"ValleyAmbience", "wind over the valley (loops)", ValleyAmbience},
}};

}  // namespace

std::span<const Recipe> GameSounds() { return Recipes; }

}  // namespace Synth
