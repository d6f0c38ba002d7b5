// Synthesises the game's sounds and music from a fixed seed: clicks and blips, thuds, explosions
// from shaped noise, zaps and chirps, a drill, screams, a parachute rustle, the traps' sounds,
// and two short music loops. Samples are 22.05 kHz mono WAV; variation files are numbered OGG
// (stem1.ogg ...); music is 44.1 kHz stereo OGG. Usage: MakeSounds <data folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/sound/SoundFile.h"

namespace {

// Each effect is a function of time that Make samples into a mono buffer; the generators differ in
// the function they hand it, and Mix layers two finished buffers. main pairs each recipe with a
// file name and passes it to Write, which creates the folder and saves the file. Music bypasses
// both Make and Write because it is stereo at its own rate. Phase, filter and noise state live in
// locals of each generator call, so changing one recipe leaves the other sounds as they were.
// Failures gather in one flag, and the stamp file is written last, only when every sound
// succeeded.
constexpr int kRate = 22050;
constexpr int kMusicRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// The generator's own numbers, so every build writes the same files.
class Noise {
 public:
  explicit Noise(uint32_t seed) : mState(seed) {}
  double Next() {
    // Relies on uint32_t wrapping at 2^32. The low bits of such a generator repeat with short
    // periods, so the result drops eight of them and scales the upper 24 to [-1, 1).
    mState = mState * 1664525u + 1013904223u;
    return double(mState >> 8) / double(1 << 24) * 2.0 - 1.0;
  }

 private:
  uint32_t mState;
};

using Samples = std::vector<float>;

// Calls f exactly once per sample in time order; several generators need this because their
// lambdas advance a phase, filter or noise state on each call. u runs from 0 to just under 1. The
// length is cut to whole samples: 0.35 s is 7717.5, so 7717.
Samples Make(double seconds, const std::function<double(double t, double u)>& f) {
  size_t n = size_t(seconds * kRate);
  Samples s(n);
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    // Lets recipes overshoot: ShapedNoise has a gain of up to 2.2, and peaks beyond full scale are
    // flattened here.
    s[i] = float(std::clamp(f(t, t / seconds), -1.0, 1.0));
  }
  return s;
}

// Drops to about 37% after 1 / rate seconds, so a rate of 20 has a time constant of 50 ms.
double Decay(double t, double rate) { return std::exp(-t * rate); }
// Rises over attack seconds, then falls linearly to 0 at u = 1.
double Envelope(double t, double u, double attack) { return std::min(1.0, t / attack) * (1.0 - u); }

// Noise through a one-pole low-pass whose cutoff follows cutoff(u).
Samples ShapedNoise(double seconds, uint32_t seed, const std::function<double(double)>& cutoff,
                    const std::function<double(double, double)>& envelope, bool brown = false) {
  Noise noise(seed);
  double y = 0, b = 0;
  return Make(seconds, [&](double t, double u) {
    double x = noise.Next();
    if (brown) {
      // A running sum of white noise favours low frequencies, which gives a rumble. The clamp
      // keeps this random walk from drifting away.
      b = std::clamp(b + x * 0.08, -1.0, 1.0);
      x = b;
    }
    // Turns the cutoff in Hz into the filter's step towards the input: 3000 Hz gives about 0.57,
    // 300 Hz about 0.08. The cutoff must not go negative, or a would too and y would grow instead
    // of settling.
    double a = 1.0 - std::exp(-2.0 * kPi * cutoff(u) / kRate);
    y += a * (x - y);
    return y * envelope(t, u) * (brown ? 1.6 : 2.2);
  });
}

Samples Tone(double seconds, double f0, double f1, double level, double decay) {
  double phase = 0;
  return Make(seconds, [&](double t, double u) {
    // The phase is summed sample by sample because the frequency changes; multiplying the current
    // frequency by t would bend the glide from f0 to f1.
    phase += 2 * kPi * (f0 + (f1 - f0) * u) / kRate;
    // The 3 ms ramp, about 66 samples, starts the tone from silence and avoids a click.
    return std::sin(phase) * level * Decay(t, decay) * std::min(1.0, t / 0.003);
  });
}

// The result is as long as the longer input, and the shorter one counts as silence after its end.
// Only b is scaled by gb.
Samples Mix(const Samples& a, const Samples& b, double gb = 1.0) {
  Samples out(std::max(a.size(), b.size()));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = float(std::clamp((i < a.size() ? a[i] : 0.0f) + (i < b.size() ? b[i] * gb : 0.0), -1.0, 1.0));
  return out;
}

// A squeal that wobbles and falls: the Zorblins' voices.
Samples Scream(double seconds, double pitch, double wobble, uint32_t seed) {
  Noise noise(seed);
  double phase = 0;
  return Make(seconds, [&](double t, double u) {
    // The wobble swings the pitch 35% either way while the whole drops to 55% by the end. With
    // pitch 790 it starts between about 514 and 1067 Hz.
    double f = pitch * (1.0 + 0.35 * std::sin(2 * kPi * wobble * t)) * (1.0 - 0.45 * u);
    phase += 2 * kPi * f / kRate;
    double v = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
    return (v * 0.4 + noise.Next() * 0.05) * Envelope(t, u, 0.02);
  });
}

// Sawtooth with amplitude modulation: the drill; whole cycles so it loops cleanly.
Samples Drill(double seconds) {
  // Seamless looping holds only when both 110 and 25 cycles per second fit the length, so seconds
  // must be a multiple of 0.2.
  return Make(seconds, [&](double t, double) {
    double saw = 2.0 * std::fmod(t * 110.0, 1.0) - 1.0;
    return saw * 0.35 * (0.6 + 0.4 * std::sin(2 * kPi * 25.0 * t));
  });
}

Samples Zap(double seconds, double f0, double f1, uint32_t seed) {
  Noise noise(seed);
  double phase = 0;
  return Make(seconds, [&](double t, double u) {
    phase += 2 * kPi * (f0 + (f1 - f0) * u) / kRate;
    // The sign of the sine gives a square wave that follows the same gliding phase.
    double square = std::sin(phase) > 0 ? 1.0 : -1.0;
    return (square * 0.25 + noise.Next() * 0.15) * Decay(t, 6.0) * std::min(1.0, t / 0.002);
  });
}

// A frequency-modulated chirp: springs and blips.
Samples Chirp(double seconds, double carrier, double mod, double index) {
  // Because u grows with t, the actual frequency climbs to three times the carrier, not two: the
  // slope of (1 + u) * t is 1 + 2u. A carrier of 220 therefore ends near 660 Hz, with the
  // modulation swinging it by index * mod, such as 6 * 7 = 42 Hz.
  return Make(seconds, [&](double t, double u) {
    return std::sin(2 * kPi * carrier * (1 + u) * t + index * std::sin(2 * kPi * mod * t)) * 0.5 * Decay(t, 5.0);
  });
}

bool Write(const std::string& folder, const std::string& name, const Samples& s,
           plat::SoundFileKind kind = plat::SoundFileKind::WAV16) {
  std::filesystem::path path = std::filesystem::path(folder) / name;
  // Names may carry a subfolder, as in "Zorblin/Hit1.ogg", so the folder is taken from the joined
  // path.
  std::filesystem::create_directories(path.parent_path());
  if (!plat::WriteSoundFile(path.string(), kind, 1, kRate, s)) {
    std::fprintf(stderr, "MakeSounds: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

// A chiptune loop: a square-wave melody over a triangle bass and a noise hat, in stereo.
Samples Music(const std::vector<int>& melody, const std::vector<int>& bass, double bpm, int bars, uint32_t seed) {
  Noise noise(seed);
  double step = 60.0 / bpm / 2.0;  // eighth notes
  // Eight eighth notes per bar: 8 bars make 64 steps, which at 132 bpm last about 14.5 s.
  size_t steps = size_t(bars) * 8;
  size_t n = size_t(step * double(steps) * kMusicRate);
  Samples out(n * 2);
  // Note 69 is 440 Hz and 12 steps double the frequency, so 45 is 110 Hz.
  auto hz = [](int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); };
  double pm = 0, pb = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = double(i) / kMusicRate;
    // The modulo keeps k in range should rounding push the last frames up to step 64.
    size_t k = size_t(t / step) % steps;
    double within = std::fmod(t, step) / step;
    // Each list repeats when it runs out. A bass note lasts two steps, so 8 bass notes span the
    // same 16 steps as 16 melody notes.
    int m = melody[k % melody.size()], b = bass[(k / 2) % bass.size()];
    pm += 2 * kPi * hz(m) / kMusicRate;
    pb += 2 * kPi * hz(b) / kMusicRate;
    // A melody note of 0 is a rest. Other notes fade to 40% over their step, which separates
    // repeated pitches.
    double lead = m > 0 ? (std::sin(pm) > 0 ? 0.18 : -0.18) * (1.0 - 0.6 * within) : 0.0;
    // asin(sin(x)) is a triangle wave; 2 / pi scales it to [-1, 1] before the level of 0.3.
    double tri = (2.0 / kPi) * std::asin(std::sin(pb)) * 0.3;
    double hat = (k % 2 == 1) ? noise.Next() * 0.08 * std::exp(-within * 12.0) : 0.0;
    // Frames are interleaved left, right. The lead leans left and the hat right; the levels add up
    // to under 0.5, so no clamp is needed.
    out[2 * i] = float(lead * 0.8 + tri + hat * 0.6);
    out[2 * i + 1] = float(lead * 0.5 + tri + hat);
  }
  // Short fades at both ends so the loop joins without a click.
  size_t edge = kMusicRate / 100;
  // Covers 441 frames, or 10 ms, at each end, with the very first and last frames at zero. The
  // loop must hold at least that many frames, or the indexes from the end would underflow.
  for (size_t i = 0; i < edge; ++i) {
    float g = float(i) / float(edge);
    for (int c = 0; c < 2; ++c) {
      out[2 * i + size_t(c)] *= g;
      out[2 * (n - 1 - i) + size_t(c)] *= g;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeSounds <data folder>\n");
    return 2;
  }
  const std::string data = argv[1];
  const std::string s = data + "/Sounds";
  // &= does not short-circuit, so one failed file does not stop the rest from being attempted.
  bool ok = true;
  auto flat = [](double) { return 3000.0; };

  // Interface.
  ok &= Write(
      s, "Click.wav",
      Mix(Tone(0.06, 1800, 1200, 0.5, 60), ShapedNoise(0.02, 1, flat, [](double t, double) { return Decay(t, 200); })));
  ok &= Write(s, "Blip.wav", Tone(0.12, 880, 1320, 0.45, 18));

  // Zorblins.
  const std::string z = "Zorblin/";
  // n shifts pitch, wobble and seed together: Hit1 is 790 Hz with seed 11, Hit3 970 Hz with seed
  // 13.
  for (int n = 1; n <= 3; ++n) {
    ok &= Write(s, z + "Hit" + std::to_string(n) + ".ogg", Scream(0.35, 700 + 90 * n, 9 + n, 10 + n),
                plat::SoundFileKind::OGG);
    ok &= Write(s, z + "Death" + std::to_string(n) + ".ogg", Scream(0.9, 560 + 70 * n, 5 + n, 20 + n),
                plat::SoundFileKind::OGG);
  }
  ok &= Write(s, z + "Attack.wav",
              Mix(Tone(0.25, 120, 50, 0.8, 14), ShapedNoise(
                                                    0.25, 2, [](double u) { return 900 * (1 - u) + 100; },
                                                    [](double t, double) { return Decay(t, 20); })));
  // The cutoff rises from 300 to 2800 Hz halfway and falls back, which makes a whoosh.
  ok &= Write(s, z + "Throw.wav",
              ShapedNoise(
                  0.45, 3, [](double u) { return 300 + 2500 * std::sin(kPi * u); },
                  [](double t, double u) { return Envelope(t, u, 0.15); }));
  // Two flutters overlap: the cutoff swings seven times over the clip while the loudness pulses at
  // 11 Hz.
  ok &= Write(s, z + "Parachute.wav",
              ShapedNoise(
                  0.8, 4, [](double u) { return 1200 + 800 * std::sin(14 * kPi * u); },
                  [](double t, double u) { return Envelope(t, u, 0.1) * (0.6 + 0.4 * std::sin(2 * kPi * 11 * t)); }));
  ok &= Write(s, z + "Drill.wav", Drill(1.0));
  ok &= Write(s, z + "Dig.wav",
              ShapedNoise(
                  0.6, 5, [](double u) { return 600 - 400 * u; },
                  [](double t, double u) { return Envelope(t, u, 0.05); }, true));
  // The tone stops halfway through the 0.6 s noise; Mix carries on with the noise alone.
  ok &= Write(s, z + "Emerge.wav",
              Mix(ShapedNoise(
                      0.6, 6, [](double u) { return 200 + 600 * u; },
                      [](double t, double u) { return Envelope(t, u, 0.05); }, true),
                  Tone(0.3, 90, 160, 0.4, 6)));
  ok &=
      Write(s, z + "Poof.wav",
            ShapedNoise(
                0.35, 7, [](double u) { return 5000 * (1 - u) + 300; }, [](double t, double) { return Decay(t, 12); }));

  // Explosions and dust.
  ok &= Write(s, "Explosion.wav",
              Mix(ShapedNoise(
                      1.4, 8, [](double u) { return 1500 * (1 - u) + 80; },
                      [](double t, double) { return Decay(t, 3.5); }, true),
                  Tone(0.6, 70, 35, 0.7, 5)));
  ok &= Write(
      s, "Dust.wav",
      ShapedNoise(
          0.4, 9, [](double u) { return 500 * (1 - u) + 100; }, [](double t, double) { return Decay(t, 10); }, true));

  // Traps: one activation sound each, and one shared power-down.
  const std::string t = "Traps/";
  // There is no envelope, so the ends meet only if f * seconds is whole; 180 Hz for 2 s is 360
  // cycles.
  auto hum = [](double f, double seconds) {
    return Make(seconds, [f](double tt, double) {
      return (std::sin(2 * kPi * f * tt) * 0.3 + std::sin(2 * kPi * 2 * f * tt) * 0.1);
    });
  };
  ok &= Write(s, t + "Fan.wav",
              ShapedNoise(
                  1.2, 30, [](double u) { return 700 + 300 * std::sin(2 * kPi * u); },
                  [](double tt, double u) { return Envelope(tt, u, 0.2); }));
  ok &= Write(
      s, t + "Axe.wav",
      ShapedNoise(
          0.4, 31, [](double u) { return 400 + 4000 * u; }, [](double tt, double u) { return Envelope(tt, u, 0.2); }));
  ok &= Write(s, t + "Pit.wav", Tone(0.5, 200, 60, 0.7, 6));
  ok &= Write(
      s, t + "Hammer.wav",
      Mix(Tone(0.3, 90, 45, 0.9, 12), ShapedNoise(0.1, 32, flat, [](double tt, double) { return Decay(tt, 40); })));
  ok &= Write(s, t + "Spring.wav", Chirp(0.6, 220, 7, 6));
  ok &= Write(s, t + "Satellite.wav", hum(180, 2.0));
  ok &= Write(s, t + "Missile.wav",
              Mix(ShapedNoise(
                      1.0, 33, [](double u) { return 300 + 3000 * u; },
                      [](double tt, double u) { return Envelope(tt, u, 0.3); }),
                  Tone(1.0, 300, 900, 0.2, 1)));
  ok &= Write(
      s, t + "PoisonMist.wav",
      ShapedNoise(
          1.0, 34, [](double) { return 6000.0; }, [](double tt, double u) { return Envelope(tt, u, 0.2) * 0.6; }));
  ok &= Write(s, t + "BugZapper.wav", Zap(0.4, 2000, 800, 35));
  ok &= Write(s, t + "LaserTurret.wav", Zap(0.3, 3000, 400, 36));
  ok &= Write(s, t + "LightBulb.wav", Tone(0.2, 1200, 1600, 0.4, 10));
  ok &= Write(s, t + "Flame.wav",
              ShapedNoise(
                  1.0, 37, [](double u) { return 800 + 400 * u; },
                  [](double tt, double u) { return Envelope(tt, u, 0.1); }, true));
  ok &= Write(s, t + "Vortex.wav", Chirp(1.2, 150, 3, 12));
  ok &= Write(s, t + "StatusEffect.wav", Chirp(0.5, 660, 12, 3));
  ok &= Write(s, t + "PowerDown.wav", Tone(0.4, 700, 150, 0.4, 4));

  // Music: two short loops.
  const std::string m = data + "/Music";
  // The music is saved without Write, so its folder has to be created here.
  std::filesystem::create_directories(m);
  const std::vector<int> themeLead = {72, 0, 76, 79, 77, 76, 74, 0, 71, 74, 77, 76, 74, 72, 67, 0};
  const std::vector<int> themeBass = {48, 48, 53, 55, 48, 45, 53, 55};
  const std::vector<int> nightLead = {69, 72, 76, 72, 69, 0, 67, 69, 64, 0, 67, 69, 72, 71, 69, 0};
  const std::vector<int> nightBass = {45, 45, 41, 43, 45, 45, 40, 43};
  ok &= plat::WriteSoundFile(m + "/Zorblin Theme.ogg", plat::SoundFileKind::OGG, 2, kMusicRate,
                             Music(themeLead, themeBass, 132, 8, 40));
  ok &= plat::WriteSoundFile(m + "/Night Patrol.ogg", plat::SoundFileKind::OGG, 2, kMusicRate,
                             Music(nightLead, nightBass, 112, 8, 41));

  if (!ok) return 1;
  // The Sounds folder exists by now because Write created it.
  std::FILE* stamp = std::fopen((s + "/generated.txt").c_str(), "w");
  if (!stamp) return 1;
  std::fputs("Made by MakeSounds\n", stamp);
  std::fclose(stamp);
  return 0;
}
